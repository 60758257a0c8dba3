// SPDX-License-Identifier: MIT

// The page's worker: runs d88info and d88extract, built for WASI, on the
// images the page hands it, and keeps what d88extract writes. It reads the
// images lazily, a block at a time, so a large image is never held whole.
// Every answer to the page is a message {type, ...}; see page.js.

import {
  Directory,
  Fd,
  File as MemoryFile,
  Inode,
  OpenFile,
  PreopenDirectory,
  WASI,
  wasi as defs,
} from '@bjorn3/browser_wasi_shim';
import { Gunzip, zipSync } from 'fflate';
import { EXTRACT_WASM, INFO_WASM } from 'd88-programs';

const BLOCK_SIZE = 1 << 20;
const KEPT_BLOCKS = 64;
const PROGRESS_INTERVAL_MS = 100;

// --- Progress -----------------------------------------------------------------

let lastProgress = 0;

function progress(what, done, total, force = false) {
  const now = performance.now();
  if (!force && now - lastProgress < PROGRESS_INTERVAL_MS) return;
  lastProgress = now;
  postMessage({ type: 'progress', what, done, total });
}

// --- Images -------------------------------------------------------------------

// An image file read on demand through FileReaderSync, in blocks of 1 MiB of
// which the last 64 used are kept, from one run of a program to the next.
// Each read costs about a millisecond, whatever its size up to 64 KiB, and
// a block of 1 MiB about five: reading headers one at a time would cost more
// than reading the blocks around them wherever they lie closer than 200 KiB.
class BlobSource {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
    this.reader = new FileReaderSync();
    this.blocks = new Map();
    this.fetched = 0;
  }

  block(index) {
    let bytes = this.blocks.get(index);
    if (bytes !== undefined) {
      // Most recently used last, so the first one is the one to drop.
      this.blocks.delete(index);
      this.blocks.set(index, bytes);
      return bytes;
    }
    const start = index * BLOCK_SIZE;
    const slice = this.blob.slice(start, Math.min(start + BLOCK_SIZE, this.size));
    bytes = new Uint8Array(this.reader.readAsArrayBuffer(slice));
    this.fetched += bytes.length;
    this.blocks.set(index, bytes);
    if (this.blocks.size > KEPT_BLOCKS) {
      this.blocks.delete(this.blocks.keys().next().value);
    }
    return bytes;
  }

  // Up to length bytes from offset; fewer at the end of the file.
  read(offset, length) {
    const end = Math.min(offset + length, this.size);
    if (offset >= end) return new Uint8Array(0);
    const out = new Uint8Array(end - offset);
    for (let at = offset; at < end; ) {
      const index = Math.floor(at / BLOCK_SIZE);
      const block = this.block(index);
      const from = at - index * BLOCK_SIZE;
      const take = Math.min(block.length - from, end - at);
      if (take <= 0) break;
      out.set(block.subarray(from, from + take), at - offset);
      at += take;
    }
    return out;
  }
}

// An image already in memory, in chunks (what a gzip file unpacks to).
class ChunkSource {
  constructor(chunks) {
    this.chunks = chunks;
    this.starts = [];
    let size = 0;
    for (const chunk of chunks) {
      this.starts.push(size);
      size += chunk.length;
    }
    this.size = size;
    this.fetched = 0;
  }

  read(offset, length) {
    const end = Math.min(offset + length, this.size);
    if (offset >= end) return new Uint8Array(0);
    const out = new Uint8Array(end - offset);
    let i = 0;
    while (i + 1 < this.starts.length && this.starts[i + 1] <= offset) ++i;
    for (let at = offset; at < end; ++i) {
      const chunk = this.chunks[i];
      const from = at - this.starts[i];
      const take = Math.min(chunk.length - from, end - at);
      out.set(chunk.subarray(from, from + take), at - offset);
      at += take;
    }
    this.fetched += out.length;
    return out;
  }
}

function startsWith(blob, bytes) {
  if (blob.size < bytes.length) return false;
  const head = new Uint8Array(
    new FileReaderSync().readAsArrayBuffer(blob.slice(0, bytes.length)));
  return bytes.every((byte, i) => head[i] === byte);
}

const GZIP_MAGIC = [0x1f, 0x8b];
const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04];

// Unpacks a gzip file, reading it a block at a time.
function gunzip(blob, name) {
  const chunks = [];
  let ended = false;
  const unpacker = new Gunzip((chunk, final) => {
    if (chunk.length > 0) chunks.push(chunk);
    if (final) ended = true;
  });
  const reader = new FileReaderSync();
  for (let at = 0; at < blob.size; at += BLOCK_SIZE) {
    const end = Math.min(at + BLOCK_SIZE, blob.size);
    const bytes = new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, end)));
    unpacker.push(bytes, end === blob.size);
    // The last step always shows, so the bar ends with every byte unpacked.
    progress(`Unpacking ${name}`, end, blob.size, end === blob.size);
  }
  if (!ended) throw new Error('the gzip data ends early');
  return new ChunkSource(chunks);
}

// The file system node of an image: read only, its bytes from source.
class ImageInode extends Inode {
  constructor(source) {
    super();
    this.source = source;
  }

  path_open(oflags) {
    if ((oflags & (defs.OFLAGS_CREAT | defs.OFLAGS_TRUNC)) !== 0) {
      return { ret: defs.ERRNO_ROFS, fd_obj: null };
    }
    return { ret: defs.ERRNO_SUCCESS, fd_obj: new ImageFd(this) };
  }

  stat() {
    return new defs.Filestat(this.ino, defs.FILETYPE_REGULAR_FILE,
                             BigInt(this.source.size));
  }
}

class ImageFd extends Fd {
  constructor(inode) {
    super();
    this.inode = inode;
    this.position = 0n;
  }

  fd_fdstat_get() {
    return { ret: 0, fdstat: new defs.Fdstat(defs.FILETYPE_REGULAR_FILE, 0) };
  }

  fd_filestat_get() {
    return { ret: 0, filestat: this.inode.stat() };
  }

  fd_pread(size, offset) {
    try {
      const data = this.inode.source.read(Number(offset), size);
      readProgress();
      return { ret: 0, data };
    } catch (error) {
      // A file the browser can no longer read (moved, changed, unplugged).
      readError = String(error.message || error);
      return { ret: defs.ERRNO_IO, data: new Uint8Array(0) };
    }
  }

  fd_read(size) {
    const { ret, data } = this.fd_pread(size, this.position);
    this.position += BigInt(data.length);
    return { ret, data };
  }

  fd_seek(offset, whence) {
    const base = whence === defs.WHENCE_CUR ? this.position
      : whence === defs.WHENCE_END ? BigInt(this.inode.source.size) : 0n;
    if (base + offset < 0n) return { ret: defs.ERRNO_INVAL, offset: 0n };
    this.position = base + offset;
    return { ret: 0, offset: this.position };
  }

  fd_tell() {
    return { ret: 0, offset: this.position };
  }
}

// A standard stream whose bytes are kept: not a terminal, as when the output
// of a command goes to a file.
class CaptureFd extends Fd {
  constructor() {
    super();
    this.chunks = [];
    this.size = 0;
    this.onWrite = null;
  }

  fd_fdstat_get() {
    return { ret: 0, fdstat: new defs.Fdstat(defs.FILETYPE_REGULAR_FILE, 0) };
  }

  fd_write(data) {
    this.chunks.push(data.slice());
    this.size += data.length;
    if (this.onWrite !== null) this.onWrite(data);
    return { ret: 0, nwritten: data.length };
  }

  bytes() {
    const out = new Uint8Array(this.size);
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  text() {
    return new TextDecoder('utf-8').decode(this.bytes());
  }
}

// --- Running the programs -----------------------------------------------------

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const modules = {
  d88extract: new WebAssembly.Module(decodeBase64(EXTRACT_WASM)),
  d88info: new WebAssembly.Module(decodeBase64(INFO_WASM)),
};

let images = [];     // {name, path, inode, source} as given, in any order
let order = [];      // indexes into images: the one at 0 is Disk A's file
let reports = null;  // d88info --json per order, keyed by order.join()
let outFolder = null;
let readError = null;

// How much of the images has been read so far; force sends it at once.
function readProgress(force = false) {
  let fetched = 0;
  let size = 0;
  for (const image of images) {
    fetched += image.source.fetched;
    size += image.source.size;
  }
  progress('Reading the image', Math.min(fetched, size), size, force);
}

// Runs program with args in the folder of the images, in C.UTF-8 (the
// shim spells paths in UTF-8, so names are written in UTF-8 as on a Linux
// host in that locale). Returns {status, out, err} with stdout and stderr
// as text, or throws when the program traps.
function run(program, args, { out = new CaptureFd() } = {}) {
  const imageFolder = new Directory(new Map(
    images.map((image) => [image.path, image.inode])));
  outFolder = new Directory(new Map());
  const root = new Map([['images', imageFolder], ['out', outFolder]]);
  const err = new CaptureFd();
  const fds = [
    new OpenFile(new MemoryFile(new Uint8Array(0), { readonly: true })),
    out,
    err,
    new PreopenDirectory('/', root),
  ];
  const argv = [program, ...args];
  const shim = new WASI(argv, ['LC_ALL=C.UTF-8', 'PWD=/images'], fds,
                        { debug: false });
  // The shim counts an argument's UTF-16 units where its UTF-8 bytes are
  // meant: count the bytes, or a name that is not ASCII overruns.
  shim.wasiImport.args_sizes_get = (argc, argvBufSize) => {
    const view = new DataView(shim.inst.exports.memory.buffer);
    const encoder = new TextEncoder();
    view.setUint32(argc, argv.length, true);
    view.setUint32(argvBufSize,
      argv.reduce((sum, arg) => sum + encoder.encode(arg).length + 1, 0), true);
    return 0;
  };
  const instance = new WebAssembly.Instance(modules[program],
                                            { wasi_snapshot_preview1: shim.wasiImport });
  readError = null;
  const status = shim.start(instance);
  return { status, out: out.text(), err: err.text() };
}

function readImageReport(candidate) {
  const key = candidate.join();
  if (reports.has(key)) return reports.get(key);
  const paths = candidate.map((i) => images[i].path);
  const result = run('d88info', ['--json', ...paths]);
  let report = null;
  if (result.status === 0) report = JSON.parse(result.out);
  const entry = { result, report, readError };
  reports.set(key, entry);
  return entry;
}

// How strongly an order's Disk A looks like one: a catalogue read whole,
// then read in part, then the entries that extract.
function catalogueScore(report) {
  if (report === null || report.catalogue === null) return [0, 0];
  const catalogue = report.catalogue;
  const level = catalogue.complete ? 2 : catalogue.bytes_read > 0 ? 1 : 0;
  const extracting = report.entries.filter(
    (entry) => entry.verdict === 'ok' || entry.verdict === 'partial').length;
  return [level, extracting];
}

function better(a, b) {
  return a[0] !== b[0] ? a[0] > b[0] : a[1] > b[1];
}

function extract() {
  const paths = order.map((i) => images[i].path);
  const out = new CaptureFd();
  // Each of the 118 catalogue entries has its listing line written before
  // its file: the lines count the way through.
  let lines = 0;
  out.onWrite = (data) => {
    for (const byte of data) lines += byte === 0x0a ? 1 : 0;
    progress('Extracting', Math.min(lines, 118), 118);
  };
  const result = run('d88extract', ['-C', '/out', ...paths], { out });
  const files = [];
  for (const [name, inode] of outFolder.contents) {
    if (inode instanceof MemoryFile) files.push({ name, size: inode.data.length });
  }
  files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return { status: result.status, listing: result.out, messages: result.err, files };
}

function report(reason) {
  const entry = reports.get(order.join());
  postMessage({
    type: 'report',
    order: order.map((i) => images[i].name),
    sizes: order.map((i) => images[i].source.size),
    reason,
    status: entry.result.status,
    error: entry.result.err,
    readError: entry.readError,
    report: entry.report,
  });
  if (entry.report !== null && entry.report.disk_count >= 2) {
    postMessage({ type: 'extracted', ...extract() });
  }
}

function open(files) {
  images = [];
  reports = new Map();
  const used = new Set();
  for (const file of files) {
    let name = file.name || 'image';
    let source;
    if (startsWith(file, ZIP_MAGIC)) {
      postMessage({ type: 'refused', kind: 'zip', name });
      return;
    }
    if (startsWith(file, GZIP_MAGIC)) {
      try {
        source = gunzip(file, name);
      } catch (error) {
        postMessage({ type: 'refused', kind: 'gzip', name,
                      detail: String(error.message || error) });
        return;
      }
      postMessage({ type: 'unpacked', name, size: source.size });
      name = name.replace(/\.gz$/i, '') || name;
    } else {
      source = new BlobSource(file);
    }
    // Paths are the names given; two files of one name get a number.
    let path = name.replace(/\//g, '_');
    for (let n = 2; used.has(path) || path === '.' || path === '..'; ++n) {
      path = `${name} (${n})`;
    }
    used.add(path);
    images.push({ name, path, source, inode: new ImageInode(source) });
  }
  let reason = 'only';
  order = images.map((_, i) => i);
  if (images.length === 2) {
    const given = readImageReport([0, 1]);
    const swapped = readImageReport([1, 0]);
    if (better(catalogueScore(swapped.report), catalogueScore(given.report))) {
      order = [1, 0];
      reason = 'catalogue';
    } else {
      reason = better(catalogueScore(given.report), catalogueScore(swapped.report))
        ? 'catalogue' : 'first';
    }
  } else {
    readImageReport(order);
  }
  readProgress(true);
  report(reason);
}

function fileBytes(name) {
  const inode = outFolder === null ? undefined : outFolder.contents.get(name);
  return inode instanceof MemoryFile ? inode.data : null;
}

onmessage = (event) => {
  const message = event.data;
  try {
    if (message.type === 'open') {
      open(message.files);
    } else if (message.type === 'swap') {
      order = order.slice().reverse();
      readImageReport(order);
      report('swapped');
    } else if (message.type === 'file') {
      const bytes = fileBytes(message.name);
      postMessage({ type: 'file', name: message.name, bytes });
    } else if (message.type === 'zip') {
      const entries = Object.create(null);
      for (const [name, inode] of outFolder.contents) {
        if (inode instanceof MemoryFile) entries[name] = inode.data;
      }
      const bytes = zipSync(entries, { level: 6, mtime: new Date() });
      postMessage({ type: 'zip', bytes }, [bytes.buffer]);
    }
  } catch (error) {
    postMessage({ type: 'failed', detail: String(error.stack || error) });
  }
  postMessage({ type: 'idle' });
};
