// Converts and draws the page's drawings, one job at a time, off the page's
// own thread. Each file is read in pieces with FileReaderSync, which a worker
// may wait on, and what the programs write is gathered in pieces into Blobs:
// no file is held whole in memory, and nothing leaves the machine. The
// picture shown is a bitmap drawn here on an OffscreenCanvas from the strokes
// in pixels that xyt2svg's code hands over; the SVG picture is only made for
// download.
'use strict';

// How much of a file is read at a time; the core takes it in smaller blocks.
const READ_PIECE = 1 << 20;
// Gathered pieces are folded into a Blob whenever this much is waiting.
const BLOB_PIECE = 16 << 20;
// At most one progress message in this many milliseconds.
const PROGRESS_INTERVAL = 100;

// Reads a Blob from its start in pieces into the core's buffers, saying how
// far it has come.
class BlobReader {
  constructor(blob, onProgress) {
    this.blob = blob;
    this.offset = 0;
    this.piece = new Uint8Array(0);
    this.used = 0;
    this.reader = new FileReaderSync();
    this.onProgress = onProgress;
  }

  read(target) {
    if (this.used === this.piece.length) {
      if (this.offset >= this.blob.size) {
        return 0;
      }
      const end = Math.min(this.offset + READ_PIECE, this.blob.size);
      this.piece = new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(this.offset, end)));
      this.used = 0;
      this.offset = end;
      this.onProgress(this.offset / this.blob.size);
    }
    const count = Math.min(target.length, this.piece.length - this.used);
    target.set(this.piece.subarray(this.used, this.used + count));
    this.used += count;
    return count;
  }
}

// Gathers pieces into one Blob.
class BlobWriter {
  constructor(type) {
    this.type = type;
    this.blobs = [];
    this.pieces = [];
    this.waiting = 0;
  }

  write(bytes) {
    this.pieces.push(bytes);
    this.waiting += bytes.length;
    if (this.waiting >= BLOB_PIECE) {
      this.blobs.push(new Blob(this.pieces));
      this.pieces = [];
      this.waiting = 0;
    }
    return true;
  }

  blob() {
    return new Blob(this.blobs.concat(this.pieces), { type: this.type });
  }
}

let module = null;
const sources = [];
const sinks = [];
let canvas = null;
let context = null;
let dotRadius = 0;

function setUp(loaded) {
  module = loaded;
  module.webRead = (source, target) => {
    try {
      return sources[source].read(target);
    } catch (failure) {
      return -1;  // the file could not be read: polyxy says so
    }
  };
  module.webWrite = (sink, bytes) => sinks[sink].write(bytes);
  module.webBitmap = (width, height, lineWidth, dotWidth, colour) => {
    canvas = new OffscreenCanvas(width, height);
    context = canvas.getContext('2d');
    Object.assign(context, { lineWidth, lineCap: 'round', lineJoin: 'round',
                             strokeStyle: colour, fillStyle: colour });
    dotRadius = dotWidth / 2;
  };
  // A path a stroke, as the SVG picture has a polyline a stroke: a path of
  // many strokes that cross costs the canvas far more to fill.
  module.webLines = (points, lengths) => {
    let at = 0;
    for (const length of lengths) {
      const end = at + 2 * length;
      context.beginPath();
      context.moveTo(points[at], points[at + 1]);
      for (at += 2; at < end; at += 2) {
        context.lineTo(points[at], points[at + 1]);
      }
      context.stroke();
    }
  };
  module.webDots = (points) => {
    context.beginPath();
    for (let at = 0; at < points.length; at += 2) {
      context.moveTo(points[at] + dotRadius, points[at + 1]);
      context.arc(points[at], points[at + 1], dotRadius, 0, 2 * Math.PI);
    }
    context.fill();
  };
}

function call(name, ...values) {
  const types = values.map((value) => typeof value === 'string' ? 'string' : 'number');
  const returned = /^(banner|.*_name|.*_note)$/.test(name) ? 'string' : 'number';
  return module.ccall(`polyxy_web_${name}`, returned, types, values);
}

// One progress bar for the whole of a drawing: the conversion is its first
// half, and each of the two readings of the vertex file a quarter.
function progressOf(id) {
  let last = 0;
  return (stage, fraction) => {
    const now = Date.now();
    if (now - last >= PROGRESS_INTERVAL || fraction >= 1) {
      last = now;
      postMessage({ id, kind: 'progress', stage, fraction });
    }
  };
}

// Draws the vertex file into a new bitmap; the result of polyxy_web_draw and
// the bitmap.
function draw(id, vertexFile, view, withPicture, progress) {
  sources[1] = new BlobReader(vertexFile, (fraction) => progress('drawing', 0.5 + fraction / 4));
  sources[2] = new BlobReader(vertexFile, (fraction) => progress('drawing', 0.75 + fraction / 4));
  const status = call('draw', id, view.width, view.height, view.pixelRatio, view.zoom,
                      view.shiftX, view.shiftY, withPicture ? 1 : 0);
  const bitmap = canvas.transferToImageBitmap();
  canvas = context = null;
  return { status, bitmap };
}

function convert({ id, file, view }) {
  const started = performance.now();
  const progress = progressOf(id);
  const vertexWriter = new BlobWriter('text/plain');
  const messages = new BlobWriter('text/plain');
  const picture = new BlobWriter('image/svg+xml');
  sinks.splice(0, 3, vertexWriter, messages, picture);
  sources[0] = new BlobReader(file, (fraction) => progress('converting', fraction / 2));
  const outcome = call('convert', file.name);
  const converted = performance.now();
  const vertexFile = vertexWriter.blob();
  const vertexName = call('vertex_file_name', file.name);
  const result = {
    id, kind: 'done', outcome, messages: messages.blob(), vertexName,
    pictureName: call('picture_name', vertexName), note: call('blank_note', vertexName),
    vertexFile: null, picture: null, drawn: 1,
  };
  let transfer = [];
  if (outcome === 0) {
    const { status, bitmap } = draw(id, vertexFile, view, true, progress);
    Object.assign(result, {
      vertexFile, drawn: status, bitmap, view,
      picture: status === 0 ? picture.blob() : null,
      vertices: call('vertices'), strokes: call('strokes'), badLine: call('bad_line'),
      scale: call('scale'),
    });
    transfer = [bitmap];
  }
  result.convertSeconds = (converted - started) / 1000;
  result.seconds = (performance.now() - started) / 1000;
  postMessage(result, transfer);
}

function redraw({ id, vertexFile, view }) {
  const { status, bitmap } = draw(id, vertexFile, view, false, () => {});
  postMessage({ id, kind: 'drawn', status, bitmap, view, scale: call('scale') }, [bitmap]);
}

// CRC-32 as zip has it, read through a Blob in pieces.
const CRC_TABLE = Uint32Array.from({ length: 256 }, (_, byte) => {
  let value = byte;
  for (let bit = 0; bit < 8; bit++) {
    value = value & 1 ? 0xEDB88320 ^ (value >>> 1) : value >>> 1;
  }
  return value;
});

function crc32(blob) {
  const reader = new FileReaderSync();
  let crc = 0xFFFFFFFF;
  for (let offset = 0; offset < blob.size; offset += READ_PIECE) {
    const bytes = new Uint8Array(reader.readAsArrayBuffer(blob.slice(offset, offset + READ_PIECE)));
    for (const byte of bytes) {
      crc = CRC_TABLE[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    }
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// The files as one zip that stores them as they are, their names in UTF-8.
// Its plain form holds no more than 4 GiB.
function zip({ id, files }) {
  const parts = [];
  const directory = [];
  let offset = 0;
  const record = (size, fields) => {
    const bytes = new DataView(new ArrayBuffer(size));
    let at = 0;
    for (const [width, value] of fields) {
      bytes[width === 2 ? 'setUint16' : 'setUint32'](at, value, true);
      at += width;
    }
    return bytes;
  };
  for (const { name, blob } of files) {
    const nameBytes = new TextEncoder().encode(name);
    if (offset + blob.size + 30 + nameBytes.length >= 2 ** 32) {
      postMessage({ id, kind: 'zipped', reason: 'the files are more than a zip holds (4 GiB)' });
      return;
    }
    // Version 2.0, UTF-8 names, stored, dated 1 January 1980.
    const common = [[2, 20], [2, 0x0800], [2, 0], [2, 0], [2, 0x21], [4, crc32(blob)],
                    [4, blob.size], [4, blob.size], [2, nameBytes.length], [2, 0]];
    parts.push(record(30, [[4, 0x04034B50], ...common]), nameBytes, blob);
    directory.push(record(46, [[4, 0x02014B50], [2, 20], ...common, [2, 0], [2, 0], [2, 0],
                               [4, 0], [4, offset]]), nameBytes);
    offset += 30 + nameBytes.length + blob.size;
  }
  const directorySize = directory.reduce((size, part) => size + part.byteLength, 0);
  const end = record(22, [[4, 0x06054B50], [2, 0], [2, 0], [2, files.length], [2, files.length],
                          [4, directorySize], [4, offset], [2, 0]]);
  postMessage({ id, kind: 'zipped',
                zip: new Blob([...parts, ...directory, end], { type: 'application/zip' }) });
}

const jobs = { convert, redraw, zip, forget: ({ id }) => call('forget', id) };
const waiting = [];

function run() {
  while (module !== null && waiting.length > 0) {
    const job = waiting.shift();
    try {
      jobs[job.kind](job);
    } catch (failure) {
      postMessage({ id: job.id, kind: 'failed', reason: String(failure) });
    }
  }
}

onmessage = (event) => {
  waiting.push(event.data);
  run();
};

function unavailable(failure) {
  // emscripten's advice to its own developers is no reason for a user.
  const reason = String(failure?.message ?? failure).replace(/ Build with -s ASSERTIONS=1.*$/, '');
  postMessage({ kind: 'unavailable', reason });
}

try {
  importScripts('polyxy_web.js');
  const failed = (failure) => unavailable(`polyxy_web.wasm did not load or compile: ${failure}`);
  polyxy_web({ onAbort: failed }).then((loaded) => {
    setUp(loaded);
    postMessage({ kind: 'ready', banner: call('banner') });
    run();
  }, failed);
} catch (failure) {
  unavailable(failure);
}
