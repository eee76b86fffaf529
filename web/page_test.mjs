// The page in a real browser: headless Chromium, driven through its DevTools
// protocol by puppeteer-core, converts drawings put into the page's file
// input, and what it offers for download must be the bytes the native
// programs write, under the names they give; its picture must look as
// Chromium draws the native SVG picture. The site folder is served here, on
// 127.0.0.1, with the README's Content-Security-Policy header on every
// response, and no request may go anywhere else or fail.
//
//     node page_test.mjs --page BUILD/site --polyxy PATH --xyt2svg PATH
//                        --generator PATH --artifacts FOLDER [--part page|large]
//                        [--large SIZE] [--corpus FOLDER] [--browser PATH]
//
// --part page (the default) converts small drawings, failures, long names
// and a 20 MB drawing, and leaves screenshots in FOLDER (house.png, page.png,
// narrow.png); --part large converts a generated drawing of --large bytes
// (generate_drawing's SIZE), says how long it took against the worker's
// conversion alone, the main thread's longest pause and the renderer's peak
// memory, and stops a second conversion of it. Without puppeteer-core or the
// browser the test ends with status 77, skipped.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const repository = path.dirname(here);
const { values: options } = parseArgs({
  options: {
    page: { type: 'string' },
    polyxy: { type: 'string' },
    xyt2svg: { type: 'string' },
    generator: { type: 'string' },
    artifacts: { type: 'string' },
    part: { type: 'string', default: 'page' },
    large: { type: 'string', default: '100M' },
    corpus: { type: 'string', default: '' },
    browser: { type: 'string', default: '/usr/bin/chromium' },
  },
});
for (const name of ['page', 'polyxy', 'xyt2svg', 'generator', 'artifacts']) {
  if (!options[name]) {
    throw new Error(`--${name} is needed`);
  }
}

// 77: what the test needs is missing, and CTest reports it skipped.
const puppeteer = (await import('puppeteer-core').catch(() => ({}))).default;
if (!puppeteer) {
  console.log('skipped: no puppeteer-core (npm ci in web/)');
  process.exit(77);
}
if (!fs.existsSync(options.browser)) {
  console.log(`skipped: no browser at ${options.browser}`);
  process.exit(77);
}

const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
    console.log(`FAIL ${what}`);
  }
  return condition;
}
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

fs.rmSync(options.artifacts, { recursive: true, force: true });
const scratch = path.join(options.artifacts, 'drawings');
const downloads = path.resolve(options.artifacts, 'downloads');  // Chromium needs it whole
fs.mkdirSync(scratch, { recursive: true });
fs.mkdirSync(downloads);

// The policy that the README tells a server to send.
const readme = fs.readFileSync(path.join(repository, 'README.md'), 'utf8');
const policy = /^\s*Content-Security-Policy: (.+)$/m.exec(readme)?.[1];
check(policy?.includes("script-src 'self' 'wasm-unsafe-eval'"),
      `the README gives no Content-Security-Policy header for the page (${policy})`);

// The site folder holds the page's files and nothing else.
const served = path.resolve(options.page);
const siteFiles = ['icon.svg', 'index.html', 'page.css', 'page.js', 'polyxy_web.js',
                   'polyxy_web.wasm', 'worker.js'];
check(JSON.stringify(fs.existsSync(served) ? fs.readdirSync(served).sort() : []) ===
      JSON.stringify(siteFiles), `the site folder holds ${fs.existsSync(served) && fs.readdirSync(served)}`);

// The server: the site under /; under /no-wasm/ the same site without its
// .wasm file, and under /no-wasm-eval/ with a policy that forbids compiling
// WebAssembly.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };
const server = createServer((request, response) => {
  let name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1);
  const noWasm = name.startsWith('no-wasm/');
  const noEval = name.startsWith('no-wasm-eval/');
  name = name.replace(/^no-wasm(-eval)?\//, '') || 'index.html';
  const file = path.join(served, name);
  const headers = { 'Content-Security-Policy':
                      noEval ? (policy ?? '').replace(" 'wasm-unsafe-eval'", '') : policy ?? '' };
  if (!file.startsWith(served + path.sep) || !types[path.extname(file)] || !fs.existsSync(file) ||
      (noWasm && name.endsWith('.wasm'))) {
    response.writeHead(404, headers).end();
    return;
  }
  response.writeHead(200, { ...headers, 'Content-Type': types[path.extname(file)] });
  fs.createReadStream(file).pipe(response);
});
server.listen(0, '127.0.0.1');
await once(server, 'listening');
const origin = `http://127.0.0.1:${server.address().port}`;

// What the native programs write, their names derived as polyxy and
// xyt2svg derive them; `size` draws the picture at that size.
function native(name, size) {
  const vertexName = name.replace(/\..*$/, '') + '.xyt';
  let messages = '';
  try {
    execFileSync(path.resolve(options.polyxy), [name, vertexName],
                 { cwd: scratch, stdio: 'pipe', maxBuffer: 1 << 30 });
  } catch (run) {
    check(run.status === 1, `native polyxy ${name}: status ${run.status}`);
    messages = run.stderr.toString().split('\n').slice(2).join('\n');  // after the banner
  }
  const pictureName = vertexName.replace(/\.[^.]*$/, '') + '.svg';
  execFileSync(path.resolve(options.xyt2svg),
               [...(size ? ['-s', String(size)] : []), vertexName, pictureName],
               { cwd: scratch, stdio: 'pipe' });
  return { messages, vertexName, pictureName,
           vertexFile: fs.readFileSync(path.join(scratch, vertexName)),
           picture: fs.readFileSync(path.join(scratch, pictureName)) };
}

// The vertex file's line end and its break line, as this test reads what
// the native polyxy writes: they change with its writer, here alone.
const LINE_END = '\r\n';
const BREAK_LINE = '1e307 1e307';

// Vertices and strokes as the native vertex file of `name` holds them; null,
// and a failure that says so, where its lines are not those of LINE_END and
// BREAK_LINE: then this test's reading, not the page, is behind the writer.
function counts(vertexFile, name) {
  let vertices = 0;
  let strokes = 0;
  let inStroke = false;
  const lines = vertexFile.toString('latin1').split(LINE_END);
  for (const [index, line] of lines.entries()) {
    if (line === BREAK_LINE) {
      inStroke = false;
    } else if (/^-?[0-9]+ -?[0-9]+$/.test(line)) {
      vertices += 1;
      strokes += inStroke ? 0 : 1;
      inStroke = true;
    } else if (line !== '' || index !== lines.length - 1) {
      check(false, `${name}: line ${index + 1} of the native vertex file, ` +
                   `${JSON.stringify(line.slice(0, 40))}, is neither a vertex nor the break ` +
                   `line as LINE_END and BREAK_LINE in page_test.mjs read them`);
      return null;
    }
  }
  return `${vertices.toLocaleString('en')} ${vertices === 1 ? 'vertex' : 'vertices'}, ` +
         `${strokes.toLocaleString('en')} ${strokes === 1 ? 'stroke' : 'strokes'}`;
}

// The renderer processes' peak resident memory in KiB.
function rendererPeak(profile) {
  let peak = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (command.includes(profile) && command.includes('--type=renderer')) {
        const status = fs.readFileSync(`/proc/${pid}/status`, 'latin1');
        peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0));
      }
    } catch {
      // gone already
    }
  }
  return peak;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'polyxy-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) {
  args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
}
const browser = await puppeteer.launch({ executablePath: options.browser, args,
                                         headless: true, defaultViewport: null,
                                         protocolTimeout: 900000,
                                         downloadBehavior: { policy: 'allow', downloadPath: downloads } });

// A page of the site, every request and response of which is recorded, with
// URL.revokeObjectURL watched.
async function openPage(address = `${origin}/`) {
  const page = await browser.newPage();
  await page.setViewport({ width: 860, height: 640 });
  page.requests = [];
  page.failedResponses = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      page.failedResponses.push(`${response.status()} ${response.url()}`);
    }
  });
  page.on('pageerror', (error) => check(false, `the page threw: ${error.message}`));
  await page.evaluateOnNewDocument(() => {
    window.revoked = [];
    const revoke = URL.revokeObjectURL;
    URL.revokeObjectURL = (url) => {
      window.revoked.push(url);
      revoke(url);
    };
  });
  await page.goto(address);
  return page;
}

const entries = (page) => page.$$('li.drawing');
const settled = (state) => ['done', 'failed', 'stopped'].includes(state);

// Puts the drawings into the file input and waits until each is shown.
async function convert(page, names, timeout = 900000) {
  const before = (await entries(page)).length;
  const input = await page.$('input[type=file]');
  await input.uploadFile(...names.map((name) => path.join(scratch, name)));
  await page.waitForFunction(
    (count) => [...document.querySelectorAll('li.drawing')].length === count &&
               [...document.querySelectorAll('li.drawing')].every(
                 (entry) => ['done', 'failed', 'stopped'].includes(entry.dataset.state)),
    { timeout, polling: 100 }, before + names.length).catch(() => {});
  return (await entries(page)).slice(before);
}

// What an entry shows.
function shownIn(entry) {
  return entry.evaluate((item) => ({
    state: item.dataset.state,
    messages: item.querySelector('pre.messages')?.textContent ?? '',
    counts: item.querySelector('.counts')?.textContent.split(', zoom')[0],
    links: [...item.querySelectorAll('a[download]')].map((a) => a.download),
    urls: [...item.querySelectorAll('a[download]')].map((a) => a.href),
    alert: item.querySelector('[role=alert]')?.textContent ?? null,
    pictures: item.querySelectorAll('.picture, canvas, img').length,
    text: item.textContent,
  }));
}

// The page's bitmap of an entry, as PNG data.
const bitmapOf = (entry) => entry.$eval('canvas', (canvas) => ({
  width: canvas.width, height: canvas.height, data: canvas.toDataURL('image/png') }));

// Compares two pictures, each drawn on white: the share of pixels whose grey
// differs by more than a quarter, and the share of the first's pixels inked.
let comparer = null;
async function differ(first, second) {
  comparer ??= await browser.newPage();
  return comparer.evaluate(async (a, b) => {
    const pixels = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
      const context = canvas.getContext('2d');
      context.fillStyle = 'white';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0);
      return { width: canvas.width, height: canvas.height,
               data: context.getImageData(0, 0, canvas.width, canvas.height).data };
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) {
      return { size: `${x.width}x${x.height} against ${y.width}x${y.height}` };
    }
    let differing = 0;
    let inked = 0;
    for (let at = 0; at < x.data.length; at += 4) {
      const grey = (d) => (d[at] + d[at + 1] + d[at + 2]) / 3;
      differing += Math.abs(grey(x.data) - grey(y.data)) > 64 ? 1 : 0;
      inked += grey(x.data) < 192 ? 1 : 0;
    }
    const all = x.width * x.height;
    return { differing: differing / all, inked: inked / all };
  }, first, second);
}

// The widths of the inked runs that each row and column crosses, the most
// common first: a picture's line width in pixels.
async function lineWidth(bitmap) {
  comparer ??= await browser.newPage();
  return comparer.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, canvas.width, canvas.height);
    const runs = new Map();
    const scan = (count, length, at) => {
      for (let line = 0; line < count; line++) {
        let run = 0;
        for (let step = 0; step <= length; step++) {
          const inked = step < length && data[4 * at(line, step) + 3] >= 128;
          if (inked) {
            run += 1;
          } else if (run > 0) {
            runs.set(run, (runs.get(run) ?? 0) + 1);
            run = 0;
          }
        }
      }
    };
    scan(height, width, (row, column) => row * width + column);
    scan(width, height, (column, row) => row * width + column);
    return [...runs].sort((a, b) => b[1] - a[1])[0]?.[0] ?? 0;
  }, bitmap.data);
}

// Checks an entry against the native programs: the messages, the counts,
// the names and bytes that a click on each link downloads, and the picture
// against Chromium's rendering of xyt2svg's at the bitmap's size.
async function compare(entry, name, { picture = true } = {}) {
  const shown = await shownIn(entry);
  const bitmap = picture ? await bitmapOf(entry).catch(() => null) : null;
  const expected = native(name);
  check(shown.state === 'done', `${name}: not done but ${shown.state}`);
  check(shown.messages === expected.messages,
        `${name}: the messages shown are ${JSON.stringify(shown.messages)}, ` +
        `polyxy writes ${JSON.stringify(expected.messages)}`);
  const held = counts(expected.vertexFile, name);
  check(held === null || shown.counts === held,
        `${name}: the counts shown are "${shown.counts}", the vertex file holds "${held}"`);
  const savedName = (full) => {
    let start = '';
    const extension = full.slice(full.lastIndexOf('.'));
    for (const character of full.slice(0, -extension.length)) {
      if (Buffer.byteLength(start + character + extension) > 244) {
        break;
      }
      start += character;
    }
    return start + extension;
  };
  const names = [expected.vertexName, expected.pictureName].map(savedName);
  check(JSON.stringify(shown.links) === JSON.stringify(names),
        `${name}: the downloads are named ${shown.links}, not ${names}`);
  // Each link downloaded as a click on it does, into the downloads folder.
  const links = await entry.$$('a[download]');
  for (const [link, file] of [[0, 'vertexFile'], [1, 'picture']]) {
    const target = path.join(downloads, names[link]);
    fs.rmSync(target, { force: true });
    await links[link]?.click();
    // Chromium writes a download under another name and gives it its own
    // when it is whole.
    for (let waited = 0; waited < 1200 && !fs.existsSync(target); waited += 1) {
      await sleep(50);
    }
    const got = fs.existsSync(target) ? fs.readFileSync(target) : null;
    check(got !== null && got.equals(expected[file]),
          `${name}: the downloaded ${names[link]} (${got === null ? 'none' : `${got.length} bytes`}) ` +
          `differs from what the native programs write (${expected[file].length} bytes)`);
  }
  if (picture && check(bitmap !== null, `${name}: no picture shown`)) {
    const reference = native(name, Math.max(bitmap.width, bitmap.height)).picture;
    const result = await differ(bitmap.data,
                                `data:image/svg+xml;base64,${reference.toString('base64')}`);
    console.log(`${name}: ${bitmap.width}x${bitmap.height} pixels, ` +
                `${(100 * (result.differing ?? 1)).toFixed(2)} % differ from the SVG picture, ` +
                `${(100 * (result.inked ?? 0)).toFixed(2)} % inked`);
    check(result.differing <= 0.01 && result.inked > 0,
          `${name}: the bitmap is not the SVG picture: ${JSON.stringify(result)}`);
  }
  return { shown, bitmap };
}

// Whether every entry's failure reads as one: alone, marked as an alert, with
// no picture and no download.
async function failed(entry, name, words) {
  const shown = await shownIn(entry);
  check(shown.state === 'failed', `${name}: not failed but ${shown.state}`);
  check(shown.alert?.includes(words), `${name}: the failure says ${JSON.stringify(shown.alert)}, ` +
        `not ${JSON.stringify(words)}`);
  check(shown.pictures === 0 && shown.links.length === 0,
        `${name}: a failure shows ${shown.pictures} pictures and the downloads ${shown.links}`);
}

async function pagePart() {
  // Its last pair is drawn only when the line feed at the very end is read.
  fs.writeFileSync(path.join(scratch, 'last-pair.plt'), 'PD;PA10,20,30,40\n');
  fs.writeFileSync(path.join(scratch, 'empty.plt'), '');
  fs.copyFileSync('/bin/ls', path.join(scratch, 'ls.bin'));
  // polyxy cuts a name at its first '.', xyt2svg at its last.
  fs.copyFileSync(path.join(repository, 'examples/house.plt'), path.join(scratch, 'house.v1.plt'));
  // 254 bytes, the longest name a file system takes but for one byte, which
  // no browser saves whole.
  const longName = `${'é'.repeat(20)}${'n'.repeat(205)}.more.plt`;
  fs.copyFileSync(path.join(repository, 'examples/house.plt'), path.join(scratch, longName));
  for (const [from, name] of [['examples/house.plt', 'house.plt'],
                              ['tests/e2e/fixtures/not_hpgl.plt', 'not_hpgl.plt'],
                              ['tests/e2e/fixtures/features.plt', 'features.plt']]) {
    fs.copyFileSync(path.join(repository, from), path.join(scratch, name));
  }
  const generated = 'generated-20M.plt';
  fs.writeFileSync(path.join(scratch, generated),
                   execFileSync(path.resolve(options.generator), ['20M', '31'], { maxBuffer: 1 << 30 }));

  const page = await openPage();
  await page.waitForFunction(() => document.getElementById('version').textContent !== '',
                             { timeout: 10000 }).catch(() => {});
  const version = await page.$eval('footer', (foot) => foot.textContent).catch(() => '');
  check(/polyxy \d/.test(version), `the page's foot does not show polyxy's version: ${version}`);

  const [house] = await convert(page, ['house.plt']);
  const { shown: houseShown, bitmap: houseBitmap } = await compare(house, 'house.plt');
  check(!houseShown.text.includes('<polyxy'), 'the banner is among the entry\'s messages');
  await page.screenshot({ path: path.join(options.artifacts, 'house.png'), fullPage: true });
  // The same file chosen again is converted again.
  const [houseAgain] = await convert(page, ['house.plt'], 20000);
  check(houseAgain !== undefined, 'house.plt chosen again is not converted again');

  // Zoom by the keyboard: the bitmap is drawn again at the new scale, its
  // lines as wide in pixels as before.
  await page.bringToFront();  // the comparing page took the keyboard
  await house.$eval('.picture', (box) => box.focus()).catch(() => {});
  for (const key of ['+', '+', '+', '+']) {
    await page.keyboard.press(key);
  }
  const zoomed = await page.waitForFunction(
    (entry) => Number(entry.dataset.drawnZoom) > 2, { timeout: 30000 }, house).catch(() => null);
  if (check(zoomed !== null, 'house.plt: no bitmap drawn again after + + + +')) {
    const zoomedBitmap = await bitmapOf(house);
    const [before, after] = [await lineWidth(houseBitmap), await lineWidth(zoomedBitmap)];
    check(zoomedBitmap.data !== houseBitmap.data && before > 0 && after === before,
          `house.plt: after a zoom the lines are ${after} pixels wide, ${before} before`);
    const scale = await house.$eval('.scale', (shown) => shown.textContent).catch(() => '');
    check(scale.includes('zoom 244 %'), `house.plt: the scale shown after the zoom is "${scale}"`);
    await page.keyboard.press('0');
    await page.waitForFunction((entry) => Number(entry.dataset.drawnZoom) === 1, { timeout: 30000 },
                               house).catch(() => check(false, 'house.plt: 0 does not fit it again'));
  }
  // The wheel zooms about the pointer: the point under it stays where it
  // is, so the picture moves by its distance from the corner times the zoom
  // less one. A drag then moves it by as much as the pointer moved.
  const box = await house.$('.picture');
  const corner = await box?.boundingBox();
  if (check(corner, 'house.plt: no picture box')) {
    await page.mouse.move(corner.x + 100, corner.y + 150);
    await page.mouse.wheel({ deltaY: -300 });
    const wheeled = await page.waitForFunction((entry) => Number(entry.dataset.drawnZoom) > 1 &&
      entry.dataset.drawnShift, { timeout: 30000 }, house).catch(() => null);
    const [zoom, shift] = await house.evaluate((entry) => [Number(entry.dataset.drawnZoom),
      (entry.dataset.drawnShift ?? '').split(',').map(Number)]);
    check(wheeled !== null && Math.abs(shift[0] - 100 * (1 - zoom)) < 1.5 &&
          Math.abs(shift[1] - 150 * (1 - zoom)) < 1.5,
          `house.plt: the wheel zoomed to ${zoom}, the picture moved by ${shift}`);
    await page.mouse.down();
    await page.mouse.move(corner.x + 140, corner.y + 130, { steps: 4 });
    await page.mouse.up();
    const dragged = await page.waitForFunction((entry, x) => Number(entry.dataset.drawnShift.split(',')[0]) > x + 1,
      { timeout: 30000 }, house, shift[0]).then(() => true, () => false);
    const moved = await house.evaluate((entry) => entry.dataset.drawnShift.split(',').map(Number));
    check(dragged && Math.abs(moved[0] - shift[0] - 40) < 1.5 && Math.abs(moved[1] - shift[1] + 20) < 1.5,
          `house.plt: a drag of (40, -20) moved the picture from ${shift} to ${moved}`);
    await box.focus();
    await page.keyboard.press('0');
  }

  // Removed, an entry's URLs are revoked; "Clear" removes every entry.
  const againUrls = houseAgain === undefined ? [] : (await shownIn(houseAgain)).urls;
  await houseAgain?.$eval('button[aria-label^=remove]', (button) => button.click())
    .catch(() => check(false, 'no remove button'));
  const revoked = await page.evaluate(() => window.revoked);
  check(againUrls.length === 2 && againUrls.every((url) => revoked.includes(url)) &&
        (await entries(page)).length === 1, `a removed entry's URLs are not revoked: ${revoked}`);
  await page.click('#clear').catch(() => check(false, 'no Clear button'));
  check((await entries(page)).length === 0, '"Clear" leaves entries');
  check((await page.evaluate(() => window.revoked)).includes(houseShown.urls[0]),
        '"Clear" does not revoke the URLs');

  // Drawings that read as failures, and one whose read fails part way: the
  // browser refuses a file changed after it was chosen, here after the
  // first two megabytes of a drawing have been read.
  const failing = await convert(page, ['not_hpgl.plt', 'empty.plt', 'ls.bin']);
  await failed(failing[0], 'not_hpgl.plt', 'Input file not_hpgl.plt is not HPGL.');
  await failed(failing[1], 'empty.plt', 'empty');
  await failed(failing[2], 'ls.bin', 'Input file ls.bin is not HPGL.');
  const cutName = 'cut.plt';
  fs.copyFileSync(path.join(scratch, generated), path.join(scratch, cutName));
  await page.evaluate(() => {
    window.chosen = document.createElement('input');
    window.chosen.type = 'file';
    document.body.append(window.chosen);
  });
  await (await page.evaluateHandle(() => window.chosen)).uploadFile(path.join(scratch, cutName));
  await page.evaluate(async () => {
    window.start = await window.chosen.files[0].slice(0, 2 << 20).arrayBuffer();
  });
  fs.appendFileSync(path.join(scratch, cutName), 'PU;');
  await page.evaluate(async (name) => {
    const file = window.chosen.files[0];
    const drop = new DataTransfer();
    drop.items.add(new File([window.start, file.slice(2 << 20)], name));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: drop }));
    window.chosen.remove();
  }, cutName);
  await page.waitForFunction(() => ['done', 'failed'].includes(
    document.querySelector('li.drawing:last-child')?.dataset.state), { timeout: 60000 });
  await failed((await entries(page)).at(-1), cutName, 'Trouble in get_char reading hpglfile file');

  // Parameter messages, the last pair, and a name with two '.'.
  const more = await convert(page, ['features.plt', 'last-pair.plt', 'house.v1.plt']);
  const features = await compare(more[0], 'features.plt');
  check(features.shown.messages.includes("Can't get numeric argument"),
        'features.plt: polyxy gives no parameter message');
  await compare(more[1], 'last-pair.plt');
  await compare(more[2], 'house.v1.plt', { picture: false });

  // "Download all": one zip of every file of the entries done, which
  // Python's zipfile reads back, checking each file's CRC, as the same bytes.
  const zipped = path.join(downloads, 'polyxy-drawings.zip');
  await page.click('#all').catch(() => check(false, 'no "Download all" button'));
  for (let waited = 0; waited < 600 && !fs.existsSync(zipped); waited += 1) {
    await sleep(50);
  }
  if (check(fs.existsSync(zipped), '"Download all" saves no polyxy-drawings.zip')) {
    let read = {};
    try {
      read = JSON.parse(execFileSync('python3', ['-c', `
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({i.filename: hashlib.sha256(z.read(i)).hexdigest() for i in z.infolist()}))`,
      zipped], { stdio: 'pipe' }).toString());
    } catch (run) {
      check(false, `the zip does not read: ${run.stderr.toString().trim().split('\n').at(-1)}`);
    }
    const expected = {};
    for (const name of ['features.plt', 'last-pair.plt', 'house.v1.plt']) {
      const files = native(name);
      for (const [file, bytes] of [[files.vertexName, files.vertexFile], [files.pictureName, files.picture]]) {
        expected[file] = createHash('sha256').update(bytes).digest('hex');
      }
    }
    check(JSON.stringify(read) === JSON.stringify(expected),
          `the zip holds ${JSON.stringify(read)}, not ${JSON.stringify(expected)}`);
  }

  // Three real drawings, where the corpus is at hand.
  const corpus = ['arpruss_gcodeplot_star.plt', 'bblanchon_hpglviewer_gl-c-f.plt',
                  'adelrune_hpgl-to-svg_megablueprintv1.hpgl']
    .filter((name) => options.corpus !== '' && fs.existsSync(path.join(options.corpus, name)));
  console.log(corpus.length > 0 ? `the corpus: ${corpus.join(' ')}` : 'the corpus drawings: skipped, no corpus');
  for (const name of corpus) {
    fs.copyFileSync(path.join(options.corpus, name), path.join(scratch, name));
  }
  const real = await convert(page, corpus);
  for (const [at, name] of corpus.entries()) {
    await compare(real[at], name);
  }

  // One progress bar a drawing, its value never going back, named by stage;
  // a waiting drawing says "waiting" with no bar.
  await page.evaluate(() => {
    window.progressSeen = [];
    window.progressFaults = [];
    new MutationObserver(() => {
      for (const entry of document.querySelectorAll('li.drawing')) {
        const bars = entry.querySelectorAll('progress').length;
        const state = entry.dataset.state;
        if (bars > 1 || (state === 'waiting' && (bars > 0 || entry.querySelector('.state')?.textContent !== 'waiting'))) {
          window.progressFaults.push(`${state} with ${bars} bars`);
        }
        if (entry.dataset.progress !== undefined) {
          window.progressSeen.push([entry.querySelector('h2').textContent, state,
                                    Number(entry.dataset.progress)]);
        }
      }
    }).observe(document.getElementById('results'),
               { subtree: true, childList: true, attributes: true });
  });
  const started = performance.now();
  await convert(page, [generated, 'house.plt']);
  const seconds = (performance.now() - started) / 1000;
  const { seen, faults } = await page.evaluate(() => ({ seen: window.progressSeen,
                                                        faults: window.progressFaults }));
  const ofLarge = seen.filter(([name]) => name === generated);
  check(ofLarge.some(([, state]) => state === 'converting') &&
        ofLarge.some(([, state]) => state === 'drawing'),
        `${generated}: no progress named while converting and drawing: ${[...new Set(ofLarge.map((s) => s[1]))]}`);
  check(ofLarge.every(([, , value], at) => at === 0 || value >= ofLarge[at - 1][2]) &&
        ofLarge.at(-1)?.[2] === 1,
        `${generated}: the progress goes back or stops short: ${ofLarge.map((s) => s[2].toFixed(2))}`);
  check(faults.length === 0, `progress shown wrongly: ${[...new Set(faults)]}`);
  console.log(`${generated}: converted and drawn in the page in ${seconds.toFixed(1)} s`);
  const last = await entries(page);
  await compare(last.at(-2), generated);
  await page.screenshot({ path: path.join(options.artifacts, 'page.png'), fullPage: true });

  // A name of 254 bytes: it wraps, and its downloads save under a cut name.
  await page.setViewport({ width: 390, height: 700 });
  const [long] = await convert(page, [longName]);
  await compare(long, longName);
  check((await shownIn(long)).text.includes('longer than a browser saves'),
        'a long name: the entry does not say its downloads are cut');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check(wide <= 390, `with a 254-byte name the page is ${wide} pixels wide in a 390-pixel window`);
  await long.screenshot({ path: path.join(options.artifacts, 'narrow.png') });

  const elsewhere = page.requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('blob:'));
  check(elsewhere.length === 0, `requests beyond the page's own files: ${elsewhere.join(' ')}`);
  check(page.requests.length > 0, 'no request recorded');
  check(page.failedResponses.length === 0, `requests that failed: ${page.failedResponses}`);

  // A converter that cannot load says so at once, in every entry and at the top.
  for (const [folder, how] of [['no-wasm', 'without its .wasm file'],
                               ['no-wasm-eval', 'under a policy that forbids compiling WebAssembly']]) {
    const broken = await openPage(`${origin}/${folder}/`);
    const told = performance.now();
    await (await broken.$('input[type=file]')).uploadFile(path.join(scratch, 'house.plt'));
    const said = await broken.waitForFunction(() => {
      const entry = document.querySelector('li.drawing');
      return !document.getElementById('unavailable').hidden && entry?.dataset.state === 'failed' &&
             entry.querySelector('[role=alert]')?.textContent.includes('Not converted');
    }, { timeout: 5000, polling: 50 }).then(() => true, () => false);
    check(said, `${how} the page does not say within 5 s, at the top and in the entry, that the converter did not start`);
    console.log(`${how}: told in ${((performance.now() - told) / 1000).toFixed(1)} s: ` +
                await broken.$eval('#unavailable', (top) => top.textContent));
    await broken.close();
  }
  // Opened from a file, the page cannot convert, and its input is off.
  const local = await browser.newPage();
  await local.goto(pathToFileURL(path.join(served, 'index.html')).href);
  check(await local.$eval('input[type=file]', (chosen) => chosen.disabled),
        'opened from a file, the file input is still active');
}

async function largePart() {
  const large = `generated-${options.large}.plt`;
  fs.writeFileSync(path.join(scratch, large),
                   execFileSync(path.resolve(options.generator), [options.large, '31'],
                                { maxBuffer: 1 << 30 }));
  const page = await openPage();
  // The main thread's longest pause: the largest gap between the runs of a
  // 20 ms timer, from the upload until the picture is placed.
  await page.evaluate(() => {
    window.longestPause = 0;
    let last = performance.now();
    window.pauses = setInterval(() => {
      const now = performance.now();
      window.longestPause = Math.max(window.longestPause, now - last);
      last = now;
    }, 20);
  });
  const started = performance.now();
  const [entry] = await convert(page, [large]);
  const seconds = (performance.now() - started) / 1000;
  const pause = await page.evaluate(() => {
    clearInterval(window.pauses);
    return window.longestPause;
  });
  const peak = rendererPeak(profile);
  const times = await entry.evaluate((item) => [Number(item.dataset.seconds),
                                                Number(item.dataset.convertSeconds)]);
  const size = fs.statSync(path.join(scratch, large)).size;
  console.log(`${large}: ${(size / 1048576).toFixed(1)} MiB to a picture on screen in ` +
              `${seconds.toFixed(1)} s, ${(seconds / times[0]).toFixed(2)} times the worker's ` +
              `${times[0].toFixed(1)} s (${times[1].toFixed(1)} s of them converting, the rest drawing); ` +
              `the main thread's longest pause ${pause.toFixed(0)} ms; the renderer's peak ` +
              `resident memory ${(peak / 1024).toFixed(0)} MiB`);
  check(pause < 1000, `${large}: the main thread paused for ${pause.toFixed(0)} ms`);
  check(peak > 0 && peak < 1.5 * 1048576, `${large}: the renderer's peak is ${(peak / 1024).toFixed(0)} MiB`);
  // Its SVG picture is too large to hand to the browser for a comparison:
  // the 20 MB drawing of the other part is compared.
  check(await entry.$('canvas') !== null, `${large}: no picture shown`);
  await compare(entry, large, { picture: false });

  // Stopped, a conversion's worker is ended at once and a new one converts
  // what comes next.
  const input = await page.$('input[type=file]');
  await input.uploadFile(path.join(scratch, large));
  await page.waitForFunction(() => Number(document.querySelector('li.drawing:last-child')
    .dataset.progress) > 0.05, { timeout: 60000, polling: 20 });
  const workerGone = new Promise((resolve) => page.once('workerdestroyed', resolve));
  await page.$eval('li.drawing:last-child button[aria-label^=stop]', (button) => button.click())
    .catch(() => check(false, 'no stop button'));
  const ended = await Promise.race([workerGone.then(() => true), sleep(5000).then(() => false)]);
  check(ended, 'a stopped conversion leaves its worker running');
  const stopped = (await entries(page)).at(-1);
  check((await shownIn(stopped)).state === 'stopped' && (await shownIn(stopped)).text.includes('stopped'),
        'a stopped conversion does not say "stopped"');
  fs.copyFileSync(path.join(repository, 'examples/house.plt'), path.join(scratch, 'house.plt'));
  const [house] = await convert(page, ['house.plt']);
  await compare(house, 'house.plt');
  check(page.workers().length === 1, `after a stop the page has ${page.workers().length} workers`);
}

try {
  await (options.part === 'large' ? largePart() : pagePart());
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log(options.part === 'large' ? 'the page converts and draws a large drawing, and stops one'
  : 'the page converts and draws every drawing as the native programs do');
