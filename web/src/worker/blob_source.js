// SPDX-License-Identifier: MIT

// A file the page was given, read as the programs ask: a large image is
// never held whole.

import { wasi as defs } from '@bjorn3/browser_wasi_shim';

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
export class FileGone extends Error {
  constructor(error) {
    super(error?.name === 'NotFoundError'
      ? 'the file is no longer where it was opened: open it again'
      : 'the file changed on disk since it was opened: open it again');
    this.errno = error?.name === 'NotFoundError' ? defs.ERRNO_NOENT : defs.ERRNO_IO;
  }
}

export class BlobSource {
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
