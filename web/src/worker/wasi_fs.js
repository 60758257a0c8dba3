// SPDX-License-Identifier: MIT

// The file nodes of the file system a run sees: the images and the files
// handed to it, read only, as sources of bytes; the files it makes, grown in
// memory; its standard streams, kept.

import { Directory, Fd, File as MemoryFile, Inode, wasi as defs } from '@bjorn3/browser_wasi_shim';

// No offset the programs read lies past 2 GiB, and no file they write is
// larger.
export const FILE_LIMIT = 2 ** 31;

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
// only, its bytes from source. reads hears of each read, done
// (reads.read()) or failed (reads.failed(message)). One made with an errno
// cannot be opened, failing so: a file handed over that the browser no
// longer reads.
export class ImageInode extends Inode {
  constructor(source, reads, errno = 0) {
    super();
    this.source = source;
    this.reads = reads;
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
      this.inode.reads.read();
      return { ret: 0, data };
    } catch (error) {
      // A file the browser can no longer read (moved, changed, unplugged).
      this.inode.reads.failed(String(error.message || error));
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
export class GrowingFile extends Inode {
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
    if (size > FILE_LIMIT) return false;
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
export class RunRoot extends Directory {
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
export class CaptureFd extends Fd {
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

