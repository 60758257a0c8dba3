// SPDX-License-Identifier: MIT

// The programs, built for WASI, and one run of one. The file system every
// run sees:
//   /images  the images, read only, under the names the page shows
//   /in      files handed to this run (empty unless the page gives some)
//   /out     a fresh folder for what the run writes
// A run starts in /images, so that messages name the images as shown.

import {
  Directory,
  File as MemoryFile,
  OpenFile,
  PreopenDirectory,
  WASI,
} from '@bjorn3/browser_wasi_shim';
import { PROGRAMS } from 'd88-programs';
import { BlobSource, FileGone } from './blob_source.js';
import { progress } from './progress.js';
import { CaptureFd, GrowingFile, ImageInode, RunRoot } from './wasi_fs.js';

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

class Programs {
  constructor() {
    this.modules = new Map();  // program -> its compiled module
  }

  has(program) {
    return program in PROGRAMS;
  }

  // The program compiled, the first time it is asked for.
  module(program) {
    if (!this.modules.has(program)) {
      this.modules.set(program, new WebAssembly.Module(decodeBase64(PROGRAMS[program])));
    }
    return this.modules.get(program);
  }

  // Runs program with args. Names UTF-8 and messages English: the shim
  // spells paths in UTF-8, so files are named as on a Linux host in a UTF-8
  // locale. images ({path, source}) are put in /images under their paths,
  // and the progress bar says reading while the run reads them; input (name
  // -> bytes, or a Blob read as the run asks) is put in /in; cwd is where
  // the run starts; a file the run makes starts with room for capacity
  // bytes. Returns {status, stdout, stderr, written, readError}: the
  // streams' bytes, what the run left in /out (name -> bytes), and why a
  // read of a file failed (or null). Throws when the program traps.
  run(program, args, { images = [], input = new Map(), cwd = '/images', onStdout = null,
                       capacity = 0, reading = 'Reading the image' } = {}) {
    let readError = null;
    const sources = images.map((image) => image.source);
    const reads = {
      read: () => progress.reading(reading, sources),
      failed: (message) => {
        readError = message;
      },
    };
    const folder = (entries) => new Directory(new Map(entries));
    const out = folder([]);
    const given = (data) => {
      if (!(data instanceof Blob)) return new MemoryFile(data, { readonly: true });
      // The browser may give a file that has gone as an empty one: a run
      // finds that it cannot read it, as it would natively.
      const source = new BlobSource(data);
      try {
        source.check();
      } catch (error) {
        if (!(error instanceof FileGone)) throw error;
        return new ImageInode(source, reads, error.errno);
      }
      return new ImageInode(source, reads);
    };
    const root = new RunRoot(new Map([
      ['images', folder(images.map((image) => [image.path, new ImageInode(image.source, reads)]))],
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
    const instance = new WebAssembly.Instance(this.module(program),
                                              { wasi_snapshot_preview1: shim.wasiImport });
    const status = shim.start(instance);
    const written = new Map();
    for (const [name, inode] of out.contents) {
      // A file's bytes alone: a message carries the whole buffer of a view.
      if (inode instanceof GrowingFile) {
        written.set(name, inode.buffer.length === inode.size ? inode.buffer : inode.bytes().slice());
      }
      else if (inode instanceof MemoryFile) written.set(name, inode.data);
    }
    return { status, stdout: stdout.bytes(), stderr: stderr.bytes(), written, readError };
  }
}

export const programs = new Programs();

// What a program wrote, as text: names are UTF-8 where the page runs them.
export const utf8 = (bytes) => new TextDecoder('utf-8').decode(bytes);
