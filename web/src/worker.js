// SPDX-License-Identifier: MIT

// The page's worker: runs the programs, built for WASI, on the images the
// page hands it and on files held in memory, and keeps what they write. It
// reads the images lazily, so a large image is never held whole, until the
// first edit or save: from then on it holds every image file whole, and
// never reads one again. Every answer to the page is a message {type, ...};
// see page.js.
//
// The file system every run sees:
//   /images  the images, read only, under the names the page shows
//   /in      files handed to this run (empty unless the page gives some)
//   /out     a fresh folder for what the run writes
// A run starts in /images, so that messages name the images as shown.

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
import { PROGRAMS } from 'd88-programs';

const PROGRESS_INTERVAL_MS = 100;
// No offset the programs read lies past 2 GiB: an unpacked image larger than
// that could never be read whole.
const UNPACKED_LIMIT = 2 ** 31;

// The shim writes a file's times at the wrong places of the stat it hands a
// program (atim at 38, mtim at 46, ctim at 52 instead of 40, 48 and 56), so
// that the top bytes of the change time are whatever the program's memory
// held there, and two stats of one unchanged file disagree. d88put tells a
// file edited during a run by that time: write the layout WASI defines.
defs.Filestat.prototype.write_bytes = function writeBytes(view, ptr) {
  view.setBigUint64(ptr, this.dev, true);
  view.setBigUint64(ptr + 8, this.ino, true);
  view.setUint8(ptr + 16, this.filetype);
  view.setBigUint64(ptr + 24, this.nlink, true);
  view.setBigUint64(ptr + 32, this.size, true);
  view.setBigUint64(ptr + 40, this.atim, true);
  view.setBigUint64(ptr + 48, this.mtim, true);
  view.setBigUint64(ptr + 56, this.ctim, true);
};

// --- Progress -----------------------------------------------------------------

let lastProgress = 0;

function progress(what, done, total, force = false) {
  const now = performance.now();
  if (!force && now - lastProgress < PROGRESS_INTERVAL_MS) return;
  lastProgress = now;
  postMessage({ type: 'progress', what, done, total });
}

// A step begins: the bar says so at once, with no figures yet, so that it
// never shows the last figures of the step before.
function step(what) {
  progress(what, 0, 0, true);
}

// --- Images -------------------------------------------------------------------

// Measured in chromium's worker (web/test/read_profile.mjs): a FileReaderSync
// read costs half a millisecond to a millisecond whatever its size up to
// 64 KiB, and each MiB beyond that 1 to 4 ms more, by how busy the machine
// is. The programs ask for single headers (16 bytes) far apart, or for
// 64 KiB blocks where headers lie close together, one after the other along
// a walk of up to 1 MiB. So a read from the file takes 64 KiB for a header
// and a walk's 1 MiB and a block for a block; and while the program goes on
// forward from where the last read ended, the next one reads half as far
// again as the run has come, up to 16 MiB: a walk through the whole file
// pays per byte, not per header, and a run that ends wastes at most a third
// of what was read. A small file is read whole at once. What the program
// asked for (up to 64 KiB a read) is kept apart, so that the next run, which
// asks for the same bytes, finds them even where the blocks around them are
// gone.
const UNIT = 64 << 10;
const MIN_READ_AHEAD = 256 << 10;
const BLOCK_READ_AHEAD = (1 << 20) + UNIT;
const MAX_READ_AHEAD = 16 << 20;
const SMALL_FILE = 4 << 20;
const BLOCK_BUDGET = 64 << 20;
const PIECE_LIMIT = 64 << 10;
const PIECE_BUDGET = 128 << 20;

// A file the browser no longer reads: changed on disk since it was given
// (the browser refuses every read of it then), or gone.
class FileGone extends Error {
  constructor(error) {
    super(error?.name === 'NotFoundError'
      ? 'the file is no longer where it was opened: open it again'
      : 'the file changed on disk since it was opened: open it again');
    this.errno = error?.name === 'NotFoundError' ? defs.ERRNO_NOENT : defs.ERRNO_IO;
  }
}

class BlobSource {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
    this.reader = new FileReaderSync();
    this.blocks = [];          // {start, end, bytes}, the most recent last
    this.blockBytes = 0;
    this.pieces = new Map();   // "offset,length" -> bytes, the most recent last
    this.pieceBytes = 0;
    this.runStart = -1;
    this.lastStart = -1;
    this.lastEnd = -1;
    this.fetched = 0;
  }

  // Up to length bytes from offset; fewer at the end of the file.
  read(offset, length) {
    const end = Math.min(offset + length, this.size);
    if (offset >= end) return new Uint8Array(0);
    const key = `${offset},${end - offset}`;
    const kept = this.pieces.get(key);
    if (kept !== undefined) {
      this.pieces.delete(key);
      this.pieces.set(key, kept);
      return kept;
    }
    const out = new Uint8Array(end - offset);
    for (let at = offset; at < end;) {
      const block = this.blockAt(at) ?? this.fetch(at, end);
      const take = Math.min(block.end, end) - at;
      out.set(block.bytes.subarray(at - block.start, at - block.start + take), at - offset);
      at += take;
    }
    if (out.length <= PIECE_LIMIT) {
      this.pieces.set(key, out);
      this.pieceBytes += out.length;
      for (const [oldest, bytes] of this.pieces) {
        if (this.pieceBytes <= PIECE_BUDGET) break;
        this.pieces.delete(oldest);
        this.pieceBytes -= bytes.length;
      }
    }
    return out;
  }

  // Throws a FileGone when the file is no longer as it was opened: the
  // browser refuses every read of it then, even of a byte read before.
  check() {
    const probe = this.size === 0 ? this.blob : this.blob.slice(0, 1);
    try {
      this.reader.readAsArrayBuffer(probe);
    } catch (error) {
      throw new FileGone(error);
    }
  }

  // The whole file, read now, in chunks of at most 8 MiB.
  readAll(onProgress) {
    const chunks = [];
    try {
      for (let at = 0; at < this.size; at += 8 << 20) {
        const stop = Math.min(at + (8 << 20), this.size);
        const chunk = new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(at, stop)));
        if (chunk.length !== stop - at) throw new Error('the file changed while it was read');
        chunks.push(chunk);
        onProgress(stop);
      }
    } catch (error) {
      throw new FileGone(error);
    }
    return chunks;
  }

  blockAt(at) {
    for (let i = this.blocks.length - 1; i >= 0; --i) {
      const block = this.blocks[i];
      if (block.start <= at && at < block.end) return block;
    }
    return undefined;
  }

  fetch(at, end) {
    let start = Math.floor(at / UNIT) * UNIT;
    let stop;
    if (this.size <= SMALL_FILE) {
      start = 0;
      stop = this.size;
    } else {
      const onward = this.lastEnd >= 0 && start >= this.lastStart &&
                     start <= this.lastEnd + (this.lastEnd - this.lastStart);
      if (!onward) this.runStart = start;
      const ahead = onward
        ? Math.min(Math.max(Math.ceil((start - this.runStart) / 2 / UNIT) * UNIT, MIN_READ_AHEAD),
                   MAX_READ_AHEAD)
        : end - at >= UNIT ? BLOCK_READ_AHEAD : UNIT;
      stop = Math.min(Math.max(start + ahead, Math.ceil(end / UNIT) * UNIT), this.size);
    }
    let bytes;
    try {
      bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(start, stop)));
    } catch (error) {
      throw new FileGone(error);
    }
    if (bytes.length !== stop - start) throw new FileGone(null);
    this.fetched += bytes.length;
    this.lastStart = start;
    this.lastEnd = stop;
    const block = { start, end: stop, bytes };
    this.blocks.push(block);
    this.blockBytes += bytes.length;
    while (this.blockBytes > BLOCK_BUDGET && this.blocks.length > 1) {
      this.blockBytes -= this.blocks.shift().bytes.length;
    }
    return block;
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
    // The last chunk that starts at or before offset.
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    for (let at = offset, i = low; at < end; ++i) {
      const chunk = this.chunks[i];
      const from = at - this.starts[i];
      const take = Math.min(chunk.length - from, end - at);
      out.set(chunk.subarray(from, from + take), at - offset);
      at += take;
    }
    this.fetched += out.length;
    return out;
  }

  parts(start, end) {
    return [this.read(start, end - start)];
  }
}

// The first index from i on where a and b differ, or their length: four
// bytes at a time where both lie at a multiple of four, as a copy of an
// image is mostly the same as the image.
function sameUntil(a, b, i) {
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >> 2;
    const wa = new Uint32Array(a.buffer, a.byteOffset, words);
    const wb = new Uint32Array(b.buffer, b.byteOffset, words);
    let w = (i + 3) >> 2;
    while (i < w << 2 && i < a.length && a[i] === b[i]) ++i;
    if (i === w << 2) {
      while (w < words && wa[w] === wb[w]) ++w;
      i = w << 2;
    }
  }
  while (i < a.length && a[i] === b[i]) ++i;
  return i;
}

// An image as edited: the bytes of its file (base) where no edit changed
// them, and pages of its current bytes where one did. Undo and redo write
// an edit's bytes before or after into the pages, so an edit costs what it
// changed, whatever the size of the image.
const PAGE = 4096;

class EditedSource {
  constructor(base) {
    this.base = base;
    this.size = base.size;
    this.pages = new Map();  // page index -> its bytes now
  }

  get fetched() {
    return this.base.fetched;
  }

  // The indexes of the pages kept from first to last, in order.
  pagesWithin(first, last) {
    if (last - first < this.pages.size) {
      const found = [];
      for (let page = first; page <= last; ++page) if (this.pages.has(page)) found.push(page);
      return found;
    }
    return [...this.pages.keys()].filter((page) => page >= first && page <= last)
      .sort((a, b) => a - b);
  }

  read(offset, length) {
    const end = Math.min(offset + length, this.size);
    if (this.pages.size === 0 || offset >= end) return this.base.read(offset, length);
    const kept = this.pagesWithin(Math.floor(offset / PAGE), Math.floor((end - 1) / PAGE));
    if (kept.length === 0) return this.base.read(offset, length);
    // The base may hand out bytes it keeps: the pages go into a copy.
    const out = this.base.read(offset, end - offset).slice();
    for (const page of kept) {
      const start = page * PAGE;
      const from = Math.max(start, offset);
      const to = Math.min(start + PAGE, end);
      out.set(this.pages.get(page).subarray(from - start, to - start), from - offset);
    }
    return out;
  }

  write(offset, bytes) {
    for (let at = offset; at < offset + bytes.length;) {
      const index = Math.floor(at / PAGE);
      const start = index * PAGE;
      let page = this.pages.get(index);
      if (page === undefined) {
        page = this.base.read(start, PAGE).slice();
        this.pages.set(index, page);
      }
      const to = Math.min(start + page.length, offset + bytes.length);
      page.set(bytes.subarray(at - offset, to - offset), at - start);
      at = to;
    }
  }

  // Where copy differs from the bytes now: [{offset, before, after}], runs
  // of changed bytes less than a header apart taken as one.
  changes(copy) {
    if (copy.length !== this.size) throw new Error('the edited image has another size');
    const STEP = 1 << 20;
    const GAP = 16;
    const runs = [];
    let start = -1;
    let last = -1;
    for (let at = 0; at < this.size; at += STEP) {
      const now = this.read(at, STEP);
      const then = copy.subarray(at, at + now.length);
      for (let i = sameUntil(now, then, 0); i < now.length; i = sameUntil(now, then, i + 1)) {
        const offset = at + i;
        if (start >= 0 && offset - last > GAP) {
          runs.push([start, last + 1]);
          start = -1;
        }
        if (start < 0) start = offset;
        last = offset;
      }
    }
    if (start >= 0) runs.push([start, last + 1]);
    return runs.map(([from, to]) => ({
      offset: from, before: this.read(from, to - from).slice(), after: copy.slice(from, to),
    }));
  }

  // The bytes now as parts of a Blob: the file's own where nothing changed.
  parts() {
    const parts = [];
    let at = 0;
    for (const page of [...this.pages.keys()].sort((a, b) => a - b)) {
      const start = page * PAGE;
      if (start > at) parts.push(...this.base.parts(at, start));
      parts.push(this.pages.get(page));
      at = start + this.pages.get(page).length;
    }
    if (at < this.size) parts.push(...this.base.parts(at, this.size));
    return parts;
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

// Why a gzip file was refused: detail says it in words for the page.
class Refusal extends Error {
  constructor(detail) {
    super(detail);
    this.detail = detail;
  }
}

const TOO_LARGE = 'it unpacks to more than 2 GiB, and no image the programs can read is ' +
                  'larger: unpacking stopped there';
const BAD_CRC = 'its CRC-32 does not match the unpacked data: the file is damaged';
const BAD_LENGTH = 'its length field does not match the unpacked data: the file is damaged';
const CUT_SHORT = 'the gzip data ends early';

// The browser's own decompressor checks the CRC-32 and the length at the end
// of the data; its words for what failed, in the page's words.
const GZIP_FAULTS = [
  [/incorrect data check/, BAD_CRC],
  [/incorrect length check/, BAD_LENGTH],
  [/truncated/, CUT_SHORT],
];

// What a gzip file unpacks to, gathered into chunks of about 8 MiB.
class Unpacked {
  constructor() {
    this.chunks = [];
    this.pending = [];
    this.pendingSize = 0;
    this.size = 0;
  }

  // False, keeping nothing more, once it would hold more than any image.
  add(part) {
    this.size += part.length;
    if (this.size > UNPACKED_LIMIT) return false;
    this.pending.push(part);
    this.pendingSize += part.length;
    if (this.pendingSize >= 8 << 20) this.settle();
    return true;
  }

  settle() {
    if (this.pendingSize === 0) return;
    const chunk = new Uint8Array(this.pendingSize);
    let at = 0;
    for (const part of this.pending) {
      chunk.set(part, at);
      at += part.length;
    }
    this.chunks.push(chunk);
    this.pending = [];
    this.pendingSize = 0;
  }

  source() {
    this.settle();
    return new ChunkSource(this.chunks);
  }
}

// Unpacks a gzip file into memory, reading it as a stream. A file of several
// gzip members one after the other unpacks to all of theirs, as gunzip
// reads it.
async function gunzip(blob, name) {
  const what = `Unpacking ${name}`;
  step(what);
  const source = await gunzipOneMember(blob, what) ?? await gunzipMembers(blob, what);
  progress(what, blob.size, blob.size, true);
  return source;
}

// The browser's decompressor, which reads one member; null when more
// follow it.
async function gunzipOneMember(blob, what) {
  let consumed = 0;
  const counted = blob.stream().pipeThrough(new TransformStream({
    transform(chunk, controller) {
      consumed += chunk.length;
      controller.enqueue(chunk);
    },
  }));
  const reader = counted.pipeThrough(new DecompressionStream('gzip')).getReader();
  const unpacked = new Unpacked();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (!unpacked.add(value)) {
        await reader.cancel();
        throw new Refusal(TOO_LARGE);
      }
      progress(what, consumed, blob.size);
    }
  } catch (error) {
    if (error instanceof Refusal) throw error;
    const message = String(error.message || error);
    if (/[Jj]unk found after end/.test(message)) return null;
    const fault = GZIP_FAULTS.find(([pattern]) => pattern.test(message));
    throw new Refusal(fault ? fault[1] : message.replace(/\.$/, ''));
  }
  return unpacked.source();
}

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

// The CRC-32 of gzip over bytes, carried on from state (-1 to begin with;
// the CRC is the state's complement).
function crc32(state, bytes) {
  let c = state;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return c;
}

// fflate's decompressor, which reads member after member but checks
// neither CRC-32 nor length: done here for each, against its trailer, the 8
// bytes before the next member or the end of the file. The browser's has
// read the first whole, so what follows a member and is no gzip header is
// other data.
async function gunzipMembers(blob, what) {
  const unpacked = new Unpacked();
  const members = [];  // {end, crc, length}, end the offset after its trailer
  let crc = -1;
  let length = 0;
  let tooLarge = false;
  const inflater = new Gunzip((data) => {
    crc = crc32(crc, data);
    length = (length + data.length) % 2 ** 32;
    if (!unpacked.add(data)) tooLarge = true;
  });
  inflater.onmember = (offset) => {
    members.push({ end: offset, crc, length });
    crc = -1;
    length = 0;
  };
  const reader = blob.stream().getReader();
  let consumed = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      consumed += value.length;
      inflater.push(value, false);
      if (tooLarge) {
        await reader.cancel();
        throw new Refusal(TOO_LARGE);
      }
      progress(what, consumed, blob.size);
    }
    inflater.push(new Uint8Array(0), true);
  } catch (error) {
    if (error instanceof Refusal) throw error;
    const message = String(error.message || error);
    // What follows the last member whole is no gzip header.
    throw new Refusal(/invalid gzip data/.test(message) ? 'other bytes follow the end of the gzip data'
      : /unexpected EOF/.test(message) ? CUT_SHORT : message.replace(/\.$/, ''));
  }
  if (tooLarge) throw new Refusal(TOO_LARGE);
  members.push({ end: blob.size, crc, length });
  const file = new FileReaderSync();
  for (const member of members) {
    const trailer = new DataView(file.readAsArrayBuffer(blob.slice(member.end - 8, member.end)));
    if (trailer.getUint32(0, true) !== (member.crc ^ -1) >>> 0) throw new Refusal(BAD_CRC);
    if (trailer.getUint32(4, true) !== member.length) throw new Refusal(BAD_LENGTH);
  }
  return unpacked.source();
}

// A file opened by a run: reads and writes at a position go through the
// positioned reads and writes of each kind of file below.
class PositionedFd extends Fd {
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

  fd_read(size) {
    const { ret, data } = this.fd_pread(size, this.position);
    this.position += BigInt(data.length);
    return { ret, data };
  }

  fd_write(data) {
    const { ret, nwritten } = this.fd_pwrite(data, this.position);
    this.position += BigInt(nwritten);
    return { ret, nwritten };
  }

  fd_seek(offset, whence) {
    const base = whence === defs.WHENCE_CUR ? this.position
      : whence === defs.WHENCE_END ? BigInt(this.inode.size) : 0n;
    if (base + offset < 0n) return { ret: defs.ERRNO_INVAL, offset: 0n };
    this.position = base + offset;
    return { ret: 0, offset: this.position };
  }

  fd_tell() {
    return { ret: 0, offset: this.position };
  }
}

// The file system node of an image, or of a file handed to a run: read
// only, its bytes from source. One made with an errno cannot be opened,
// failing so: a file handed over that the browser no longer reads.
class ImageInode extends Inode {
  constructor(source, errno = 0) {
    super();
    this.source = source;
    this.errno = errno;
  }

  get size() {
    return this.source.size;
  }

  path_open(oflags) {
    if ((oflags & (defs.OFLAGS_CREAT | defs.OFLAGS_TRUNC)) !== 0) {
      return { ret: defs.ERRNO_ROFS, fd_obj: null };
    }
    if (this.errno !== 0) return { ret: this.errno, fd_obj: null };
    return { ret: defs.ERRNO_SUCCESS, fd_obj: new ImageFd(this) };
  }

  stat() {
    return new defs.Filestat(this.ino, defs.FILETYPE_REGULAR_FILE, BigInt(this.size));
  }
}

class ImageFd extends PositionedFd {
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

  fd_pwrite() {
    return { ret: defs.ERRNO_BADF, nwritten: 0 };
  }
}

// A file a run makes. The shim's own file copies all its bytes into a new
// buffer whenever a write extends it, so that a copy of an image written
// in 256 KiB pieces would cost the square of its size. This one starts as
// large as capacity says (the size of the images, which is what d88put's
// copies come to) and doubles when a write goes past its end.
class GrowingFile extends Inode {
  constructor(capacity) {
    super();
    this.capacity = capacity;
    this.buffer = new Uint8Array(0);
    this.size = 0;
  }

  path_open(oflags) {
    if ((oflags & defs.OFLAGS_TRUNC) !== 0) this.resize(0);
    return { ret: defs.ERRNO_SUCCESS, fd_obj: new GrowingFd(this) };
  }

  stat() {
    return new defs.Filestat(this.ino, defs.FILETYPE_REGULAR_FILE, BigInt(this.size));
  }

  // Past size the buffer holds zeros, which is what a file reads where
  // nothing was written. False when the file would grow past what any run
  // writes.
  resize(size) {
    if (size > UNPACKED_LIMIT) return false;
    if (size > this.buffer.length) {
      const grown = new Uint8Array(Math.max(size, this.capacity, 2 * this.buffer.length));
      grown.set(this.buffer.subarray(0, this.size));
      this.buffer = grown;
    } else if (size < this.size) {
      this.buffer.fill(0, size, this.size);
    }
    this.size = size;
    return true;
  }

  bytes() {
    return this.buffer.subarray(0, this.size);
  }
}

class GrowingFd extends PositionedFd {
  fd_pread(size, offset) {
    const file = this.inode;
    const from = Math.min(Number(offset), file.size);
    return { ret: 0, data: file.buffer.slice(from, Math.min(from + size, file.size)) };
  }

  fd_pwrite(data, offset) {
    const file = this.inode;
    const end = Number(offset) + data.length;
    if (end > file.size && !file.resize(end)) return { ret: defs.ERRNO_FBIG, nwritten: 0 };
    file.buffer.set(data, Number(offset));
    return { ret: 0, nwritten: data.length };
  }

  fd_filestat_set_size(size) {
    return this.inode.resize(Number(size)) ? 0 : defs.ERRNO_FBIG;
  }

  fd_allocate(offset, length) {
    const end = Number(offset + length);
    if (end <= this.inode.size) return 0;
    return this.inode.resize(end) ? 0 : defs.ERRNO_FBIG;
  }
}

// The root folder of a run: a file made anywhere in it is a GrowingFile.
class RunRoot extends Directory {
  constructor(contents, capacity) {
    super(contents);
    this.capacity = capacity;
  }

  create_entry_for_path(path, isDirectory) {
    const made = super.create_entry_for_path(path, isDirectory);
    if (!(made.entry instanceof MemoryFile)) return made;
    // The shim has just put its own empty file there: the page's takes its
    // place in whichever folder that is.
    const file = new GrowingFile(this.capacity);
    const swap = (folder) => {
      for (const [name, node] of folder.contents) {
        if (node === made.entry) {
          folder.contents.set(name, file);
          return true;
        }
        if (node instanceof Directory && swap(node)) return true;
      }
      return false;
    };
    return swap(this) ? { ret: made.ret, entry: file } : made;
  }
}

// A standard stream whose bytes are kept: not a terminal, as when the output
// of a command goes to a file.
class CaptureFd extends Fd {
  constructor(onWrite = null) {
    super();
    this.chunks = [];
    this.size = 0;
    this.onWrite = onWrite;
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
}

// --- Running the programs -----------------------------------------------------

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The programs that read an image are compiled as the worker starts, while
// one is being chosen; those that edit, when they first run.
const modules = new Map();

function moduleOf(program) {
  if (!modules.has(program)) {
    modules.set(program, new WebAssembly.Module(decodeBase64(PROGRAMS[program])));
  }
  return modules.get(program);
}

moduleOf('d88info');
moduleOf('d88extract');

let images = [];     // {name, path, inode, source} as given, in any order
let order = [];      // indexes into images: the one at 0 is Disk A's file
let reports = null;  // d88info --json per order, keyed by order.join()
let extracted = null;  // the files of the last extraction: name -> bytes
let readError = null;
// Every edit since the images were opened: each {label, parts}, a part
// {image, ranges} holding the bytes of each range before and after.
// position edits are in force; saved is the position last saved.
let history = { edits: [], position: 0, saved: 0 };
// What the progress bar says while the images are read.
let reading = 'Reading the image';

// How much of the images has been read so far; force sends it at once.
function readProgress(force = false) {
  let fetched = 0;
  let size = 0;
  for (const image of images) {
    fetched += image.source.fetched;
    size += image.source.size;
  }
  progress(reading, Math.min(fetched, size), size, force);
}

// The images' paths as arguments: "-" alone means standard input, even
// after "--", so an image of that name is named by its folder too.
const imagePaths = (indexes) => indexes.map((i) => (images[i].path === '-' ? './-' : images[i].path));

// Runs program with args. Names UTF-8 and messages English: the shim spells
// paths in UTF-8, so files are named as on a Linux host in a UTF-8 locale.
// input (name -> bytes, or a Blob read as the run asks) is put in /in; cwd
// is where the run starts; a file the run makes starts with room for
// capacity bytes. Returns {status, stdout, stderr, written}: the streams'
// bytes, and what the run left in /out (name -> bytes). Throws when the
// program traps.
function run(program, args,
             { input = new Map(), cwd = '/images', onStdout = null, capacity = 0 } = {}) {
  const folder = (entries) => new Directory(new Map(entries));
  const out = folder([]);
  const given = (data) => {
    if (!(data instanceof Blob)) return new MemoryFile(data, { readonly: true });
    // The browser may give a file that has gone as an empty one: a run finds
    // that it cannot read it, as it would natively.
    const source = new BlobSource(data);
    try {
      source.check();
    } catch (error) {
      if (!(error instanceof FileGone)) throw error;
      return new ImageInode(source, error.errno);
    }
    return new ImageInode(source);
  };
  const root = new RunRoot(new Map([
    ['images', folder(images.map((image) => [image.path, image.inode]))],
    ['in', folder([...input].map(([name, data]) => [name, given(data)]))],
    ['out', out],
  ]), capacity);
  const stdout = new CaptureFd(onStdout);
  const stderr = new CaptureFd();
  const preopen = new PreopenDirectory('/', new Map());
  preopen.dir = root;
  const fds = [
    new OpenFile(new MemoryFile(new Uint8Array(0), { readonly: true })),
    stdout,
    stderr,
    preopen,
  ];
  const argv = [program, ...args];
  const shim = new WASI(argv, ['LC_CTYPE=C.UTF-8', 'LC_MESSAGES=en', `PWD=${cwd}`], fds,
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
  const instance = new WebAssembly.Instance(moduleOf(program),
                                            { wasi_snapshot_preview1: shim.wasiImport });
  readError = null;
  const status = shim.start(instance);
  const written = new Map();
  for (const [name, inode] of out.contents) {
    // A file's bytes alone: a message carries the whole buffer of a view.
    if (inode instanceof GrowingFile) {
      written.set(name, inode.buffer.length === inode.size ? inode.buffer : inode.bytes().slice());
    }
    else if (inode instanceof MemoryFile) written.set(name, inode.data);
  }
  return { status, stdout: stdout.bytes(), stderr: stderr.bytes(), written };
}

const utf8 = (bytes) => new TextDecoder('utf-8').decode(bytes);

function readImageReport(candidate) {
  const key = candidate.join();
  if (reports.has(key)) return reports.get(key);
  step('Reading the image');
  // d88info says an entry is refused when its file, in the folder it starts
  // in, would be one of the images. The page's files go to a folder of their
  // own, so d88info starts there: its verdicts are what the extraction does.
  const result = run('d88info', ['--json', '--',
                                 ...candidate.map((i) => `/images/${images[i].path}`)],
                     { cwd: '/out' });
  let report = null;
  if (result.status === 0) report = JSON.parse(utf8(result.stdout));
  const entry = { result, report, readError };
  reports.set(key, entry);
  return entry;
}

function extract(report) {
  step('Extracting');
  // Each catalogue entry has its listing line written before its file, and
  // nothing after the last entry in use takes time: the lines count the way
  // through.
  const total = report.entries.reduce((last, entry) => Math.max(last, entry.index + 1), 0);
  let lines = 0;
  const result = run('d88extract', ['-C', '/out', '--', ...imagePaths(order)], {
    onStdout: (data) => {
      for (const byte of data) lines += byte === 0x0a ? 1 : 0;
      if (total > 0) progress('Extracting', Math.min(lines, total), total);
    },
  });
  extracted = result.written;
  const files = [...extracted].map(([name, bytes]) => ({ name, size: bytes.length }));
  files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return { status: result.status, listing: result.stdout, messages: utf8(result.stderr), files };
}

// What the page shows of the images in their order: d88info's report, then
// d88extract's run. reason says why the order is what it is: 'given',
// 'wrong-order' (the second file given is Disk A's, as d88info says the
// order given was wrong: given holds what it said), 'swapped' by hand,
// 'edited' or 'new'.
function report(reason, given = null) {
  const entry = reports.get(order.join());
  postMessage({
    type: 'report',
    order: order.map((i) => images[i].name),
    paths: imagePaths(order),
    sizes: order.map((i) => images[i].source.size),
    reason,
    given,
    status: entry.result.status,
    error: utf8(entry.result.stderr),
    readError: entry.readError,
    report: entry.report,
    editing: editing(),
    history: historyState(),
  });
  extracted = null;
  if (entry.report !== null && entry.report.disk_count >= 2) {
    const result = extract(entry.report);
    step('Showing the result');
    postMessage({ type: 'extracted', ...result });
  }
}

// Whether a file that begins as packed data does reads as a D88 image: a
// disk header whose size field fits the file.
function readsAsImage(source, name) {
  const saved = images;
  images = [{ name, path: 'probe', source, inode: new ImageInode(source) }];
  const result = run('d88info', ['--json', '--', 'probe']);
  images = saved;
  if (result.status !== 0) return false;
  const disk = JSON.parse(utf8(result.stdout)).disks[0];
  return disk !== undefined && disk.readable && disk.size_problem === null;
}

// The name an image is shown, run and saved under: its own, or, where an
// image of that name is open already, with a number before its extension,
// as "disk (2).d88". Names a folder has for itself are taken too.
function uniqueName(name, used) {
  const dot = name.lastIndexOf('.');
  const base = dot > 0 ? name.slice(0, dot) : name;
  const extension = dot > 0 ? name.slice(dot) : '';
  let unique = name;
  for (let n = 2; used.has(unique); ++n) unique = `${base} (${n})${extension}`;
  used.add(unique);
  return unique;
}

function addImage(name, base) {
  const source = new EditedSource(base);
  images.push({ name, path: name, source, inode: new ImageInode(source) });
}

function forget() {
  images = [];
  reports = new Map();
  extracted = null;
  history = { edits: [], position: 0, saved: 0 };
}

// Throws a FileGone, naming the file, when an image file is no longer as it
// was opened: before the first edit, the page reads the file as the
// programs ask.
function checkImages() {
  for (const image of images) {
    if (!(image.source.base instanceof BlobSource)) continue;
    try {
      image.source.base.check();
    } catch (error) {
      error.message = `${image.name}: ${error.message}`;
      throw error;
    }
  }
}

// Reads every image file whole into memory, once: from the first edit or
// save on, the page keeps the bytes of what it edits, and never reads a
// file again.
function holdImages() {
  const total = images.reduce((sum, image) => sum + image.source.size, 0);
  let done = 0;
  for (const image of images) {
    const base = image.source.base;
    if (!(base instanceof BlobSource)) continue;
    step(`Reading ${image.name}`);
    let chunks;
    try {
      chunks = base.readAll((at) => progress(`Reading ${image.name}`, done + at, total));
    } catch (error) {
      error.message = `${image.name}: ${error.message}`;
      throw error;
    }
    image.source.base = new ChunkSource(chunks);
    done += image.source.size;
  }
}

async function open(files) {
  forget();
  const used = new Set(['.', '..', 'probe']);
  for (const file of files) {
    let name = file.name || 'image';
    let source = new BlobSource(file);
    if (startsWith(file, ZIP_MAGIC)) {
      if (!readsAsImage(source, name)) {
        postMessage({ type: 'refused', kind: 'zip', name });
        return;
      }
      postMessage({ type: 'not-packed', name });
    }
    if (startsWith(file, GZIP_MAGIC)) {
      try {
        source = await gunzip(file, name);
        postMessage({ type: 'unpacked', name, size: source.size });
        name = name.replace(/\.gz$/i, '') || name;
      } catch (error) {
        if (!(error instanceof Refusal)) throw error;
        if (!readsAsImage(source, name)) {
          postMessage({ type: 'refused', kind: 'gzip', name, detail: error.detail });
          return;
        }
        postMessage({ type: 'not-packed', name });
      }
    }
    addImage(uniqueName(name, used), source);
  }
  order = images.map((_, i) => i);
  // The order given stands unless d88info says the disks are in the wrong
  // order: then the other file's first disk holds the catalogue.
  const given = readImageReport(order).report?.disk_order ?? null;
  const swap = images.length === 2 && given?.verdict === 'wrong' && given.catalogue_file === 1;
  if (swap) {
    order = [1, 0];
    readImageReport(order);
  }
  readProgress(true);
  report(swap ? 'wrong-order' : 'given', given);
}

// --- Editing ------------------------------------------------------------------

// The page holds every image it edits in memory, and d88put reads the whole
// of them twice for every edit (to copy them, then to check the copy) and
// writes the copy, which is held in memory until it is compared with them.
// Above this size in all, the page reads the images but does not edit
// them.
const EDIT_LIMIT = 256 << 20;

function editing() {
  const size = images.reduce((sum, image) => sum + image.source.size, 0);
  return { allowed: size <= EDIT_LIMIT, size, limit: EDIT_LIMIT };
}

function historyState() {
  return { position: history.position, saved: history.saved,
           labels: history.edits.map((edit) => edit.label) };
}

// Puts an edit's bytes before (undo) or after (redo) into the images.
function apply(edit, which) {
  const parts = which === 'before' ? edit.parts.slice().reverse() : edit.parts;
  for (const { image, ranges } of parts) {
    const source = images[image].source;
    for (const range of which === 'before' ? ranges.slice().reverse() : ranges) {
      source.write(range.offset, range[which]);
    }
  }
  // What the programs reported was of the bytes before.
  reports = new Map();
}

// One edit: one run of d88put --json with args on the images, writing each
// image file's new bytes with -o into a file in memory, the files of input
// ([name, file] pairs, in order) in the folder it takes files from. What
// changed becomes the next step of the history, and the images are
// reported again. Answers {type: 'edited', label, status, put, stderr,
// changed, history}, put being d88put's report.
function edit({ args, input = [], label }) {
  if (!editing().allowed) throw new Error('the images are too large to edit');
  holdImages();
  step('Editing the image');
  const outputs = order.map((i) => `/out/${images[i].path}`);
  const capacity = Math.max(...images.map((image) => image.source.size));
  reading = 'Editing the image';
  let result;
  try {
    result = run('d88put', ['--json', '-C', '/in',
                            ...outputs.flatMap((output) => ['-o', output]),
                            ...args, '--', ...imagePaths(order)],
                 { input: new Map(input), capacity });
  } finally {
    reading = 'Reading the image';
  }
  let changed = false;
  if (result.status === 0) {
    step('Comparing the images');
    const parts = [];
    order.forEach((image) => {
      const copy = result.written.get(images[image].path);
      if (copy === undefined) throw new Error(`d88put wrote no ${images[image].path}`);
      const ranges = images[image].source.changes(copy);
      if (ranges.length > 0) parts.push({ image, ranges });
    });
    if (parts.length > 0) {
      const done = { label, parts };
      if (history.saved > history.position) history.saved = -1;
      history.edits.splice(history.position, history.edits.length, done);
      apply(done, 'after');
      ++history.position;
      changed = true;
    }
  }
  postMessage({ type: 'edited', label, status: result.status,
                put: JSON.parse(utf8(result.stdout)), stderr: utf8(result.stderr), changed,
                history: historyState() });
  if (changed) {
    readImageReport(order);
    report('edited');
  }
}

// Undo (by -1) or redo (by 1) the edit next to the position.
function move(by) {
  if (by < 0 && history.position > 0) {
    step('Undoing');
    apply(history.edits[--history.position], 'before');
  } else if (by > 0 && history.position < history.edits.length) {
    step('Redoing');
    apply(history.edits[history.position++], 'after');
  } else {
    return;
  }
  readImageReport(order);
  report('edited');
}

// A blank image from d88new, in place of the images.
function makeNew(media) {
  forget();
  step('Making a new image');
  const result = run('d88new', [`--media=${media}`, '--', '/out/new.d88']);
  const bytes = result.written.get('new.d88');
  if (result.status !== 0 || bytes === undefined) {
    postMessage({ type: 'refused', kind: 'new', name: 'new.d88', detail: utf8(result.stderr) });
    return;
  }
  addImage('new.d88', new ChunkSource([bytes]));
  order = [0];
  readImageReport(order);
  report('new');
}

// The images as they are now, from the page's own memory, under the names
// the page shows: one image file as it is, two in one zip file (stored: an
// image gains little from compressing, and costs time). Answers {type:
// 'saved', name, blob, history} once the blob holds every byte.
function save() {
  holdImages();
  step('Saving the image');
  let name;
  let blob;
  if (order.length === 1) {
    name = images[order[0]].name;
    blob = new Blob(images[order[0]].source.parts(), { type: 'application/octet-stream' });
  } else {
    const entries = Object.create(null);
    for (const i of order) {
      const whole = new Blob(images[i].source.parts());
      entries[images[i].name] = [new Uint8Array(new FileReaderSync().readAsArrayBuffer(whole)),
                                 { ...unixMember(), level: 0 }];
    }
    name = `${images[order[0]].name.replace(/\.[^.]*$/, '') || 'images'}-images.zip`;
    blob = new Blob([zipSync(entries)], { type: 'application/zip' });
  }
  history.saved = history.position;
  postMessage({ type: 'saved', name, blob, history: historyState() });
}

// A zip member made on Unix: unzip then takes its name as UTF-8 when
// flagged so, and a backslash as part of a name, not as a folder.
function unixMember() {
  return { os: 3, attrs: 0o100644 * 0x10000, mtime: new Date() };
}

// A run the page asks for: {program, args, input, images}. With images, the
// paths of the images in their order follow args after "--". Answers with
// {type: 'ran', tag, status, stdout, stderr, written}.
function runForPage({ program, args, input = [], withImages = false, tag = null }) {
  if (!(program in PROGRAMS)) throw new Error(`no program ${program}`);
  step(`Running ${program}`);
  const fullArgs = withImages ? [...args, '--', ...imagePaths(order)] : args;
  const result = run(program, fullArgs, { input: new Map(input) });
  postMessage({ type: 'ran', tag, program, args: fullArgs, ...result,
                written: Object.fromEntries(result.written) });
}

onmessage = async (event) => {
  const message = event.data;
  try {
    // What reads the images finds first whether they are still there.
    if (['swap', 'run', 'edit', 'save'].includes(message.type)) checkImages();
    if (message.type === 'open') {
      await open(message.files);
    } else if (message.type === 'swap') {
      order = order.slice().reverse();
      readImageReport(order);
      report('swapped');
    } else if (message.type === 'file') {
      const bytes = extracted?.get(message.name) ?? null;
      postMessage({ type: 'file', name: message.name, tag: message.tag ?? null, bytes });
    } else if (message.type === 'zip') {
      step('Making the zip file');
      const entries = Object.create(null);
      const attributes = unixMember();
      for (const [name, bytes] of extracted ?? []) entries[name] = [bytes, attributes];
      const bytes = zipSync(entries, { level: 6 });
      postMessage({ type: 'zip', bytes }, [bytes.buffer]);
    } else if (message.type === 'run') {
      runForPage(message);
    } else if (message.type === 'edit') {
      edit(message);
    } else if (message.type === 'undo' || message.type === 'redo') {
      move(message.type === 'undo' ? -1 : 1);
    } else if (message.type === 'new') {
      makeNew(message.media);
    } else if (message.type === 'save') {
      save();
    }
  } catch (error) {
    if (error instanceof FileGone) {
      postMessage({ type: 'gone', detail: error.message, during: message.type });
    } else {
      postMessage({ type: 'failed', detail: String(error.stack || error) });
    }
  }
  postMessage({ type: 'idle' });
};
