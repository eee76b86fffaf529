// The page: takes drawings from the file input or a drop, hands each to the
// worker in turn, and shows what came back: the picture as a bitmap the
// worker drew, which zooms and pans, polyxy's messages, the counts and the
// files to download. The worker draws every picture; this thread only
// places bitmaps.
'use strict';

// The longest download name, in bytes, that Chromium saves on Linux: it
// writes the file first under the name with ".crdownload" after it, which a
// file system's 255 bytes must hold too.
const LONGEST_NAME = 244;
// How long the picture waits after a zoom or a move before it is redrawn.
const REDRAW_DELAY = 60;
const ZOOM_STEP = 1.25;
const LARGEST_ZOOM = 4096;

const results = document.getElementById('results');
const input = document.getElementById('drawings');
const clear = document.getElementById('clear');
const all = document.getElementById('all');
const drawings = new Map();  // by id: what an entry shows and holds
let nextId = 0;

// The worker does one job at a time; the page keeps the rest, so that a
// waiting drawing can be stopped and a zoom replaces an older one.
let worker = null;
let ready = false;
let brokenReason = null;
let busy = null;
const queue = [];

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function plural(count, one, many) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

function say(drawing, state, ...children) {
  drawing.entry.dataset.state = state;
  drawing.state.replaceChildren(...children);
}

function fail(drawing, text) {
  const alert = element('div', { className: 'failure' });
  alert.setAttribute('role', 'alert');
  alert.append(...text);
  drawing.entry.dataset.state = 'failed';
  drawing.state.replaceChildren();
  drawing.stop.remove();
  drawing.about.replaceChildren(alert);
}

function add(file) {
  const id = nextId++;
  const state = element('p', { className: 'state', textContent: 'waiting' });
  const stop = element('button', { type: 'button', textContent: 'Stop' });
  const remove = element('button', { type: 'button', textContent: 'Remove' });
  stop.setAttribute('aria-label', `stop ${file.name}`);
  remove.setAttribute('aria-label', `remove ${file.name}`);
  const about = element('div', { className: 'about' });
  const entry = element('li', { className: 'drawing' }, element('h2', { textContent: file.name }),
                        state, about, element('p', { className: 'actions' }, stop, remove));
  const drawing = { id, file, name: file.name, entry, state, about, stop, urls: [] };
  stop.addEventListener('click', () => stopDrawing(drawing));
  remove.addEventListener('click', () => removeDrawing(drawing));
  drawings.set(id, drawing);
  results.append(entry);
  clear.disabled = false;
  entry.dataset.state = 'waiting';
  if (brokenReason !== null) {
    fail(drawing, [`Not converted: ${brokenReason}`]);
    return;
  }
  queue.push({ kind: 'convert', id, file });
  pump();
}

// The bitmap's largest size: the entry's width, and most of the window's height.
function viewFor(drawing) {
  const pixelRatio = window.devicePixelRatio || 1;
  return { width: Math.round(drawing.entry.clientWidth * pixelRatio),
           height: Math.round(window.innerHeight * 0.7 * pixelRatio),
           pixelRatio, zoom: 1, shiftX: 0, shiftY: 0 };
}

function pump() {
  if (!ready || busy !== null || queue.length === 0) {
    return;
  }
  busy = queue.shift();
  const drawing = drawings.get(busy.id);
  if (busy.kind === 'zip') {
    busy.files = downloadable();
    all.textContent = 'Zipping…';
  } else if (busy.kind === 'convert') {
    busy.view = viewFor(drawing);
    say(drawing, 'converting', 'converting');
  } else if (busy.kind === 'redraw') {
    busy.view = { ...drawing.view };
    busy.vertexFile = drawing.vertexFile;
  }
  worker.postMessage(busy);
}

function finished() {
  busy = null;
  pump();
}

function stopDrawing(drawing) {
  const at = queue.findIndex((job) => job.id === drawing.id);
  if (at >= 0) {
    queue.splice(at, 1);
  } else if (busy?.id === drawing.id) {
    // A conversion cannot be told to stop: its worker is ended, and a new one
    // takes the jobs after it.
    startWorker();
  } else {
    return;
  }
  drawing.stop.remove();
  say(drawing, 'stopped', 'stopped');
  pump();
}

function removeDrawing(drawing) {
  if (busy?.id === drawing.id) {
    startWorker();
  }
  for (let at = queue.length - 1; at >= 0; at--) {
    if (queue[at].id === drawing.id) {
      queue.splice(at, 1);
    }
  }
  clearTimeout(drawing.redrawTimer);
  for (const url of drawing.urls) {
    URL.revokeObjectURL(url);
  }
  drawing.entry.remove();
  drawings.delete(drawing.id);
  if (worker !== null && ready) {
    worker.postMessage({ kind: 'forget', id: drawing.id });
  }
  clear.disabled = drawings.size === 0;
  all.disabled = downloadable().length === 0;
  pump();
}

// The files of every entry done, each name once in the zip.
function downloadable() {
  const taken = new Set();
  const files = [];
  for (const drawing of drawings.values()) {
    for (const { name, blob } of drawing.files ?? []) {
      const dot = name.lastIndexOf('.');
      let unique = name;
      for (let count = 2; taken.has(unique); count++) {
        unique = `${name.slice(0, dot)} (${count})${name.slice(dot)}`;
      }
      taken.add(unique);
      files.push({ name: unique, blob });
    }
  }
  return files;
}

let zipLink = null;

function dropZipLink() {
  if (zipLink !== null) {
    URL.revokeObjectURL(zipLink.href);
    zipLink.remove();
    zipLink = null;
  }
}

// Offers the zip the worker made, as a link that is clicked once at once.
function zipped(message) {
  all.textContent = 'Download all';
  dropZipLink();
  if (message.zip === undefined) {
    all.after(element('span', { className: 'failure', textContent: ` Not zipped: ${message.reason}` }));
    return;
  }
  zipLink = element('a', { href: URL.createObjectURL(message.zip), download: 'polyxy-drawings.zip',
                           textContent: 'polyxy-drawings.zip' });
  all.after(' ', zipLink);
  zipLink.click();
}

// A name the browser saves: its start and its extension, cut to LONGEST_NAME bytes.
function savedName(name) {
  const bytes = (text) => new TextEncoder().encode(text).length;
  if (bytes(name) <= LONGEST_NAME) {
    return name;
  }
  const dot = name.lastIndexOf('.');
  const extension = dot > 0 && bytes(name.slice(dot)) <= 16 ? name.slice(dot) : '';
  let start = '';
  for (const character of name.slice(0, name.length - extension.length)) {
    if (bytes(start + character) + bytes(extension) > LONGEST_NAME) {
      break;
    }
    start += character;
  }
  return start + extension;
}

function link(drawing, blob, name, text) {
  const url = URL.createObjectURL(blob);
  drawing.urls.push(url);
  const saved = savedName(name);
  const made = element('a', { href: url, download: saved, textContent: text });
  made.append(' ', element('code', { textContent: saved }));
  return { made, cut: saved !== name };
}

function scaleText(drawing) {
  const { zoom, pixelRatio } = drawing.view;
  const units = pixelRatio / (drawing.scale * zoom);
  return `zoom ${Math.round(zoom * 100)} %, a pixel ${Number(units.toPrecision(3))} ` +
         `${units === 1 ? 'unit' : 'units'}`;
}

// Shows the bitmap drawn for `view` and, until the one for the current view
// comes, moves and scales it as the current view has it.
function place(drawing, bitmap, view) {
  if (bitmap !== undefined) {
    const canvas = drawing.canvas;
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.style.width = `${bitmap.width / view.pixelRatio}px`;
    canvas.getContext('bitmaprenderer').transferFromImageBitmap(bitmap);
    drawing.drawn = view;
    Object.assign(drawing.entry.dataset,
                  { drawnZoom: view.zoom, drawnShift: `${view.shiftX},${view.shiftY}` });
  }
  const { drawn, view: now } = drawing;
  const scale = now.zoom / drawn.zoom;
  const x = (now.shiftX - scale * drawn.shiftX) / now.pixelRatio;
  const y = (now.shiftY - scale * drawn.shiftY) / now.pixelRatio;
  drawing.canvas.style.transform = scale === 1 && x === 0 && y === 0 ? ''
    : `translate(${x}px, ${y}px) scale(${scale})`;
  drawing.scaleShown.textContent = scaleText(drawing);
}

// Moves the view: zooms by `factor` about (x, y) in CSS pixels of the
// picture, then moves it by (dx, dy).
function moveView(drawing, factor, x, y, dx = 0, dy = 0) {
  const view = drawing.view;
  const ratio = view.pixelRatio;
  const zoom = factor === 0 ? 1 : Math.min(Math.max(view.zoom * factor, 1), LARGEST_ZOOM);
  const applied = zoom / view.zoom;
  if (factor === 0) {
    Object.assign(view, { zoom: 1, shiftX: 0, shiftY: 0 });
  } else {
    view.shiftX = x * ratio - (x * ratio - view.shiftX) * applied + dx * ratio;
    view.shiftY = y * ratio - (y * ratio - view.shiftY) * applied + dy * ratio;
    view.zoom = zoom;
  }
  place(drawing);
  redraw(drawing);
}

// Draws the picture again for its current view, soon: a zoom of a large
// drawing takes as long as its first drawing, and one still being drawn for
// an older view is given up.
function redraw(drawing) {
  clearTimeout(drawing.redrawTimer);
  drawing.redrawTimer = setTimeout(() => {
    if (busy?.kind === 'redraw' && busy.id === drawing.id) {
      startWorker();
    }
    if (!queue.some((job) => job.id === drawing.id && job.kind === 'redraw')) {
      queue.push({ kind: 'redraw', id: drawing.id });
    }
    pump();
  }, REDRAW_DELAY);
}

// A window of another width fits every picture to it again.
let shownWidth = window.innerWidth;
window.addEventListener('resize', () => {
  if (window.innerWidth === shownWidth) {
    return;
  }
  shownWidth = window.innerWidth;
  for (const drawing of drawings.values()) {
    if (drawing.canvas !== undefined) {
      drawing.view = viewFor(drawing);
      drawing.drawn = { ...drawing.drawn, zoom: 1, shiftX: 0, shiftY: 0 };
      place(drawing);
      redraw(drawing);
    }
  }
});

// Zoom and pan: the wheel or a pinch zooms about the pointer, a drag pans,
// and the keys + - 0 and the arrows do the same from the keyboard.
function steer(drawing, box) {
  const pointers = new Map();
  // Where the pointer is, from the box's top left corner, where the
  // bitmap's is.
  const at = (event) => {
    const corner = box.getBoundingClientRect();
    return { x: event.clientX - corner.left, y: event.clientY - corner.top };
  };
  box.addEventListener('wheel', (event) => {
    event.preventDefault();
    const { x, y } = at(event);
    moveView(drawing, Math.exp(-event.deltaY * (event.deltaMode === 1 ? 0.05 : 0.002)), x, y);
  }, { passive: false });
  box.addEventListener('pointerdown', (event) => {
    box.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, at(event));
  });
  box.addEventListener('pointermove', (event) => {
    const before = pointers.get(event.pointerId);
    if (before === undefined) {
      return;
    }
    const now = at(event);
    if (pointers.size === 1) {
      moveView(drawing, 1, 0, 0, now.x - before.x, now.y - before.y);
    } else {
      const other = [...pointers].find(([id]) => id !== event.pointerId)[1];
      const span = (a) => Math.hypot(a.x - other.x, a.y - other.y) || 1;
      const middle = (a) => ({ x: (a.x + other.x) / 2, y: (a.y + other.y) / 2 });
      const from = middle(before);
      const to = middle(now);
      moveView(drawing, span(now) / span(before), from.x, from.y, to.x - from.x, to.y - from.y);
    }
    pointers.set(event.pointerId, now);
  });
  for (const name of ['pointerup', 'pointercancel']) {
    box.addEventListener(name, (event) => pointers.delete(event.pointerId));
  }
  box.addEventListener('keydown', (event) => {
    const width = box.clientWidth;
    const height = box.clientHeight;
    const step = { ArrowLeft: [width / 10, 0], ArrowRight: [-width / 10, 0],
                   ArrowUp: [0, height / 10], ArrowDown: [0, -height / 10] }[event.key];
    if (event.key === '+' || event.key === '=') {
      moveView(drawing, ZOOM_STEP, width / 2, height / 2);
    } else if (event.key === '-') {
      moveView(drawing, 1 / ZOOM_STEP, width / 2, height / 2);
    } else if (event.key === '0') {
      moveView(drawing, 0);
    } else if (step !== undefined) {
      moveView(drawing, 1, 0, 0, ...step);
    } else {
      return;
    }
    event.preventDefault();
  });
}

function showPicture(drawing, message) {
  const canvas = element('canvas');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', `${drawing.name} as drawn by xyt2svg`);
  const box = element('div', { className: 'picture', tabIndex: 0 }, canvas);
  box.setAttribute('aria-label', `${drawing.name}: + and - zoom, the arrows move, 0 fits`);
  drawing.canvas = canvas;
  drawing.view = { ...message.view };
  drawing.scale = message.scale;
  drawing.vertexFile = message.vertexFile;
  drawing.scaleShown = element('span', { className: 'scale' });
  place(drawing, message.bitmap, message.view);
  steer(drawing, box);
  return box;
}

async function show(drawing, message) {
  drawing.entry.dataset.seconds = message.seconds;
  drawing.entry.dataset.convertSeconds = message.convertSeconds;
  const messages = await message.messages.text();
  const said = messages === '' ? [] : [element('pre', { className: 'messages', textContent: messages })];
  if (message.outcome === 2) {
    fail(drawing, [`${drawing.name} could not be read to its end, and is not converted.`, ...said]);
  } else if (message.outcome === 1) {
    fail(drawing, drawing.file.size === 0 ? [`${drawing.name} is empty.`]
      : said.length > 0 ? said : [`polyxy found nothing to draw in ${drawing.name}. ${message.note}`]);
  } else if (message.drawn !== 0) {
    fail(drawing, [`${message.vertexName}:${message.badLine}: the vertex file does not read.`, ...said]);
  } else {
    drawing.stop.remove();
    const counts = element('p', { className: 'counts', textContent:
      `${plural(message.vertices, 'vertex', 'vertices')}, ${plural(message.strokes, 'stroke', 'strokes')}` });
    const links = [link(drawing, message.vertexFile, message.vertexName, 'Vertex file'),
                   link(drawing, message.picture, message.pictureName, 'Picture')];
    const shown = [];
    if (message.vertices > 0) {
      shown.push(showPicture(drawing, message));
      counts.append(', ', drawing.scaleShown);
    } else {
      message.bitmap.close();
      said.push(element('p', { className: 'note', textContent: message.note }));
    }
    shown.push(counts, ...said, element('p', { className: 'downloads' }, ...links.map((l) => l.made)));
    if (links.some((l) => l.cut)) {
      shown.push(element('p', { className: 'note', textContent:
        `The names are longer than a browser saves: the files download under the ${LONGEST_NAME} ` +
        'bytes that begin them, with their extension.' }));
    }
    drawing.about.replaceChildren(...shown);
    drawing.files = [{ name: message.vertexName, blob: message.vertexFile },
                     { name: message.pictureName, blob: message.picture }];
    all.disabled = false;
    say(drawing, 'done');
  }
}

function answered(event) {
  const message = event.data;
  if (message.kind === 'ready') {
    ready = true;
    document.getElementById('version').textContent = message.banner.replace(/^<|>$/g, '');
    pump();
    return;
  }
  if (message.kind === 'unavailable') {
    broken(message.reason);
    return;
  }
  if (message.kind === 'zipped') {
    finished();
    zipped(message);
    return;
  }
  const drawing = drawings.get(message.id);
  if (message.kind === 'progress') {
    if (drawing !== undefined) {
      const bar = element('progress', { max: 1, value: message.fraction });
      bar.setAttribute('aria-label', `${message.stage} ${drawing.name}`);
      say(drawing, message.stage, `${message.stage} `, bar);
      drawing.entry.dataset.progress = message.fraction;
    }
    return;
  }
  finished();
  if (drawing === undefined) {
    message.bitmap?.close();
  } else if (message.kind === 'done') {
    show(drawing, message);
  } else if (message.kind === 'drawn') {
    place(drawing, message.bitmap, message.view);
  } else {
    fail(drawing, [`failed: ${message.reason}`]);
  }
}

// The converter cannot run: every entry and the top of the page say why.
function broken(reason) {
  brokenReason = reason;
  const said = document.getElementById('unavailable');
  said.textContent = `The converter did not start: ${reason}`;
  said.hidden = false;
  input.disabled = true;
  busy = null;
  for (const job of queue.splice(0)) {
    fail(drawings.get(job.id), [`Not converted: ${reason}`]);
  }
  for (const drawing of drawings.values()) {
    if (!['done', 'failed', 'stopped'].includes(drawing.entry.dataset.state)) {
      fail(drawing, [`Not converted: ${reason}`]);
    }
  }
}

function startWorker() {
  worker?.terminate();
  ready = false;
  busy = null;
  worker = new Worker('worker.js');
  worker.onmessage = answered;
  worker.onerror = (event) => {
    event.preventDefault();
    broken(event.message || 'its script could not be loaded.');
  };
}

if (location.protocol === 'file:') {
  // Chromium refuses a worker to a page opened from a file:// address.
  broken('the page is opened from a file. Open it from a web server, such as ' +
         'python3 -m http.server in its folder.');
} else {
  startWorker();
}

input.addEventListener('change', () => {
  for (const file of input.files) {
    add(file);
  }
  input.value = '';  // the same file chosen again is converted again
});

all.addEventListener('click', () => {
  if (!queue.some((job) => job.kind === 'zip')) {
    queue.push({ kind: 'zip', id: -1 });
    pump();
  }
});

clear.addEventListener('click', () => {
  dropZipLink();
  for (const drawing of [...drawings.values()]) {
    removeDrawing(drawing);
  }
});

const drop = document.getElementById('drop');
for (const name of ['dragenter', 'dragover']) {
  drop.addEventListener(name, (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
}
for (const name of ['dragleave', 'drop']) {
  drop.addEventListener(name, () => drop.classList.remove('over'));
}
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  if (!input.disabled) {
    for (const file of event.dataTransfer.files) {
      add(file);
    }
  }
});
// A drop beside the target would open the file in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
