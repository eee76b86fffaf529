// Converts and draws the page's drawings, one after another, off the page's
// own thread. Each drawing is read in pieces with FileReaderSync, which a
// worker may wait on, and what the programs write is gathered in pieces into
// Blobs: no file is held whole in memory, and nothing leaves the machine.
'use strict';

importScripts('polyxy_web.js');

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

const modulePromise = polyxy_web();

function convertAndDraw(module, id, file) {
  const started = performance.now();
  let lastProgress = 0;
  const progress = (phase, fraction) => {
    const now = Date.now();
    if (now - lastProgress >= PROGRESS_INTERVAL || fraction >= 1) {
      lastProgress = now;
      postMessage({ id, kind: 'progress', phase, fraction });
    }
  };
  const vertexFile = new BlobWriter('text/plain');
  const messages = new BlobWriter('text/plain');
  const picture = new BlobWriter('image/svg+xml');
  const sources = [];
  const sinks = [vertexFile, messages, picture];
  module.webRead = (source, target) => {
    try {
      return sources[source].read(target);
    } catch (failure) {
      return -1;  // the file could not be read: polyxy says so
    }
  };
  module.webWrite = (sink, bytes) => sinks[sink].write(bytes);

  sources[0] = new BlobReader(file, (fraction) => progress('converting', fraction));
  const status = module.ccall('polyxy_web_convert', 'number', ['string'], [file.name]);
  const vertexBlob = vertexFile.blob();
  // Each reading of the vertex file is half of the drawing.
  sources[1] = new BlobReader(vertexBlob, (fraction) => progress('drawing', fraction / 2));
  sources[2] = new BlobReader(vertexBlob, (fraction) => progress('drawing', 0.5 + fraction / 2));
  const drawn = module.ccall('polyxy_web_draw', 'number', [], []) === 0;
  const vertexName = module.ccall('polyxy_web_vertex_file_name', 'string', ['string'], [file.name]);
  return {
    id,
    kind: 'done',
    status,
    messages: messages.blob(),
    vertexFile: vertexBlob,
    vertexName,
    picture: drawn ? picture.blob() : null,
    pictureName: module.ccall('polyxy_web_picture_name', 'string', ['string'], [vertexName]),
    vertices: module.ccall('polyxy_web_vertices', 'number', [], []),
    strokes: module.ccall('polyxy_web_strokes', 'number', [], []),
    badLine: module.ccall('polyxy_web_bad_line', 'number', [], []),
    seconds: (performance.now() - started) / 1000,
  };
}

// Messages arrive in order and are handled in order: one drawing at a time.
let queue = Promise.resolve();
onmessage = (event) => {
  const { id, file } = event.data;
  queue = queue.then(async () => {
    const module = await modulePromise;
    try {
      postMessage(convertAndDraw(module, id, file));
    } catch (failure) {
      postMessage({ id, kind: 'failed', reason: String(failure) });
    }
  });
};
