// The page: takes drawings from the file input or a drop, hands each to the
// worker, and shows what came back: the picture, polyxy's messages, the
// counts and the two files to download.
'use strict';

const results = document.getElementById('results');
const drawings = new Map();  // by id: the elements of a drawing's entry
let nextId = 0;

function element(tag, properties = {}, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function plural(count, one, many) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

function add(file) {
  const id = nextId++;
  const heading = element('h2', { textContent: file.name });
  const progress = element('progress', { max: 1, value: 0 });
  progress.setAttribute('aria-label', `converting ${file.name}`);
  const status = element('p', { className: 'status', textContent: 'waiting' });
  const entry = element('li', { className: 'drawing' }, heading,
                        element('div', { className: 'picture' }, progress),
                        element('div', { className: 'about' }, status));
  entry.dataset.state = 'waiting';
  results.append(entry);
  drawings.set(id, { entry, progress, status, name: file.name });
  worker?.postMessage({ id, file });
}

function link(blob, name, text) {
  const made = element('a', { href: URL.createObjectURL(blob), download: name, textContent: text });
  made.append(' ', element('code', { textContent: name }));
  return made;
}

async function show(drawing, result) {
  const { entry, status } = drawing;
  const picture = entry.querySelector('.picture');
  const about = entry.querySelector('.about');
  const messages = element('pre', { className: 'messages', textContent: await result.messages.text() });
  messages.setAttribute('aria-label', 'what polyxy wrote to its error stream');
  status.textContent = `${plural(result.vertices, 'vertex', 'vertices')}, ` +
                       plural(result.strokes, 'stroke', 'strokes');
  status.className = 'counts';
  const downloads = element('p', { className: 'downloads' },
                            link(result.vertexFile, result.vertexName, 'Vertex file'));
  if (result.picture) {
    const image = element('img', { src: URL.createObjectURL(result.picture),
                                   alt: `${drawing.name} as drawn by xyt2svg` });
    picture.replaceChildren(image);
    downloads.append(link(result.picture, result.pictureName, 'Picture'));
  } else {
    picture.replaceChildren(element('p', { className: 'failure',
      textContent: `${result.vertexName}:${result.badLine}: the vertex file does not read` }));
  }
  about.replaceChildren(status, messages, downloads);
  entry.dataset.seconds = result.seconds;
  entry.dataset.state = 'done';
}

function answered(event) {
  const message = event.data;
  const drawing = drawings.get(message.id);
  if (message.kind === 'progress') {
    drawing.progress.value = message.fraction;
    drawing.status.textContent = `${message.phase}: ${Math.floor(message.fraction * 100)} %`;
    drawing.entry.dataset.state = message.phase;
  } else if (message.kind === 'done') {
    show(drawing, message);
  } else {
    drawing.status.textContent = `failed: ${message.reason}`;
    drawing.status.className = 'failure';
    drawing.entry.dataset.state = 'failed';
  }
}

function unavailable(reason) {
  const said = document.getElementById('unavailable');
  said.textContent = `The converter did not start: ${reason}`;
  said.hidden = false;
}

// Chromium refuses a worker to a page opened from a file:// address.
let worker;
try {
  worker = new Worker('worker.js');
  worker.onmessage = answered;
  worker.onerror = (event) => unavailable(event.message || 'the worker failed.');
} catch (failure) {
  unavailable(`${failure.message} Open the page from a web server, ` +
              'such as python3 -m http.server in its folder.');
}

const input = document.getElementById('drawings');
input.addEventListener('change', () => {
  for (const file of input.files) {
    add(file);
  }
  input.value = '';  // the same file chosen again is converted again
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
  for (const file of event.dataTransfer.files) {
    add(file);
  }
});
// A drop beside the target would open the file in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
