// The page in a real browser: headless Chromium, driven through its DevTools
// protocol by puppeteer-core, converts drawings put into the page's file
// input, and what it offers for download must be the bytes the native
// programs write, under the names they give. The page is served here, on
// 127.0.0.1, and no request may go anywhere else.
//
//     node page_test.mjs --page BUILD/web --polyxy PATH --xyt2svg PATH
//                        --generator PATH --artifacts FOLDER [--large SIZE]
//                        [--browser PATH]
//
// --large is the size of the generated drawing (generate_drawing's SIZE,
// 20M by default); the test says how long it took in the page and the
// renderer processes' peak resident memory. A screenshot of the page with
// examples/house.plt alone goes to FOLDER/house.png, and one with every
// drawing to FOLDER/page.png; the files downloaded go to FOLDER/downloads.
// Without puppeteer-core or the browser the test
// ends with status 77, skipped.
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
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
    large: { type: 'string', default: '20M' },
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
}

fs.rmSync(options.artifacts, { recursive: true, force: true });
const scratch = path.join(options.artifacts, 'drawings');
const downloads = path.resolve(options.artifacts, 'downloads');  // Chromium needs it whole
fs.mkdirSync(scratch, { recursive: true });
fs.mkdirSync(downloads);

// The drawings, each in the scratch folder under the name the page is given,
// so that the native programs see the same name in their messages.
const large = `generated-${options.large}.plt`;
fs.writeFileSync(path.join(scratch, large),
                 execFileSync(path.resolve(options.generator), [options.large, '31'],
                              { maxBuffer: 1 << 30 }));
// Its last pair is drawn only when the line feed at the very end is read.
fs.writeFileSync(path.join(scratch, 'last-pair.plt'), 'PD;PA10,20,30,40\n');
for (const [from, name] of [['examples/house.plt', 'house.plt'],
                            ['tests/e2e/fixtures/not_hpgl.plt', 'not_hpgl.plt'],
                            ['tests/e2e/fixtures/features.plt', 'features.plt']]) {
  fs.copyFileSync(path.join(repository, from), path.join(scratch, name));
}

// What the native programs write, their names derived as the page's are.
function native(name) {
  const vertexName = name.replace(/\..*$/, '') + '.xyt';
  let messages;
  try {
    execFileSync(path.resolve(options.polyxy), [name, vertexName], { cwd: scratch, stdio: 'pipe' });
  } catch (run) {
    check(run.status === 1, `native polyxy ${name}: status ${run.status}`);
    messages = run.stderr.toString();
  }
  const pictureName = vertexName.replace(/\.xyt$/, '.svg');
  execFileSync(path.resolve(options.xyt2svg), [vertexName, pictureName],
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

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };
const served = path.resolve(options.page);
const server = createServer((request, response) => {
  const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
  const file = path.join(served, name);
  if (!file.startsWith(served + path.sep) || !types[path.extname(file)] || !fs.existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] });
  fs.createReadStream(file).pipe(response);
});
server.listen(0, '127.0.0.1');
await once(server, 'listening');
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'polyxy-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) {
  args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
}
const browser = await puppeteer.launch({ executablePath: options.browser, args,
                                         headless: true, defaultViewport: null,
                                         protocolTimeout: 600000,
                                         downloadBehavior: { policy: 'allow', downloadPath: downloads } });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 860, height: 640 });
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => check(false, `the page threw: ${error.message}`));
  await page.goto(`${origin}/`);
  const input = await page.$('input[type=file]');

  // Converts the drawings, waits until all are shown, and says how long it took.
  async function convert(names) {
    const before = await page.$$eval('li.drawing', (entries) => entries.length);
    const started = performance.now();
    await input.uploadFile(...names.map((name) => path.join(scratch, name)));
    await page.waitForFunction(
      (count) => [...document.querySelectorAll('li.drawing')].length === count &&
                 [...document.querySelectorAll('li.drawing')].every(
                   (entry) => entry.dataset.state === 'done' || entry.dataset.state === 'failed'),
      { timeout: 600000, polling: 100 }, before + names.length);
    return (performance.now() - started) / 1000;
  }

  // Downloads both files of the drawing's entry through its links, and
  // compares them and what is shown with the native programs.
  async function compare(index, name) {
    const expected = native(name);
    const entry = (await page.$$('li.drawing'))[index];
    const shown = await entry.evaluate((item) => ({
      state: item.dataset.state,
      messages: item.querySelector('pre.messages')?.textContent,
      counts: item.querySelector('.counts')?.textContent,
      links: [...item.querySelectorAll('a[download]')].map((a) => a.download),
    }));
    check(shown.state === 'done', `${name}: not done but ${shown.state}`);
    check(shown.messages === expected.messages,
          `${name}: the messages shown are ${JSON.stringify(shown.messages)}, ` +
          `polyxy writes ${JSON.stringify(expected.messages)}`);
    const held = counts(expected.vertexFile, name);
    check(held === null || shown.counts === held,
          `${name}: the counts shown are "${shown.counts}", the vertex file holds "${held}"`);
    const image = await entry.$('img');
    const drawn = image !== null && await image.evaluate((img) => img.decode().then(
      () => img.naturalWidth > 0, () => false));
    check(drawn, `${name}: no picture shown`);
    check(JSON.stringify(shown.links) === JSON.stringify([expected.vertexName, expected.pictureName]),
          `${name}: the downloads are named ${shown.links}`);
    // Each link downloaded as a click on it does, into the downloads folder.
    const links = await entry.$$('a[download]');
    for (const [link, file] of [[0, 'vertexFile'], [1, 'picture']]) {
      const target = path.join(downloads, shown.links[link] ?? 'missing');
      fs.rmSync(target, { force: true });
      await links[link]?.click();
      // Chromium writes a download under another name and gives it its own
      // when it is whole.
      for (let waited = 0; waited < 1200 && !fs.existsSync(target); waited += 1) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const got = fs.existsSync(target) ? fs.readFileSync(target) : null;
      check(got !== null && got.equals(expected[file]),
            `${name}: the downloaded ${shown.links[link]} (${got === null ? 'none' : `${got.length} bytes`}) ` +
            `differs from what the native programs write (${expected[file].length} bytes)`);
    }
    return expected;
  }

  await convert(['house.plt']);
  await compare(0, 'house.plt');
  await page.screenshot({ path: path.join(options.artifacts, 'house.png'), fullPage: true });

  await convert(['not_hpgl.plt', 'features.plt', 'last-pair.plt']);
  const notHpgl = await compare(1, 'not_hpgl.plt');
  check(notHpgl.messages.includes('is not HPGL'), 'not_hpgl.plt: polyxy does not say "is not HPGL"');
  const features = await compare(2, 'features.plt');
  check(features.messages.includes("Can't get numeric argument"),
        'features.plt: polyxy gives no parameter message');
  await compare(3, 'last-pair.plt');

  // The progress bar moves while the large drawing converts and is drawn.
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        if (change.target.matches('li.drawing')) {
          window.progressSeen.push(change.target.dataset.state);
        }
      }
    }).observe(document.getElementById('results'),
               { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  });
  const seconds = await convert([large]);
  const seen = await page.evaluate(() => window.progressSeen);
  check(seen.includes('converting') && seen.includes('drawing'),
        `${large}: no progress shown while converting and drawing, only ${[...new Set(seen)]}`);
  const inWorker = Number(await page.$eval('li.drawing:last-child', (entry) => entry.dataset.seconds));
  // The worker's memory is the renderer's; the browser's other processes
  // are left out. Taken before the test reads the files back.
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
  const size = fs.statSync(path.join(scratch, large)).size;
  console.log(`${large}: ${(size / 1048576).toFixed(1)} MiB converted and drawn in the page in ` +
              `${seconds.toFixed(1)} s (${inWorker.toFixed(1)} s of it in the worker); the renderer's peak ` +
              `resident memory ${(peak / 1024).toFixed(0)} MiB, the page's JavaScript heap ` +
              `${((await page.metrics()).JSHeapUsedSize / 1048576).toFixed(0)} MiB`);

  await compare(4, large);
  await page.screenshot({ path: path.join(options.artifacts, 'page.png'), fullPage: true });

  const elsewhere = requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('blob:'));
  check(elsewhere.length === 0, `requests beyond the page's own files: ${elsewhere.join(' ')}`);
  check(requests.length > 0, 'no request recorded');
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('the page converts and draws every drawing as the native programs do');
