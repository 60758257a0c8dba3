// SPDX-License-Identifier: MIT

// The images open in the worker and what is done with them: the reports the
// page shows, the files extracted, the edits with their history, the image
// saved. Every answer to the page is a message {type, ...}; see
// page/main.js.

import { zipSync } from 'fflate';
import { BlobSource } from './blob_source.js';
import { ChunkSource } from './chunk_source.js';
import { EditedSource } from './edited_source.js';
import { History } from './history.js';
import { openImages } from './opening.js';
import { programs, utf8 } from './programs.js';
import { progress } from './progress.js';

// The page holds every image it edits in memory, and d88put reads the whole
// of them twice for every edit (to copy them, then to check the copy) and
// writes the copy, which is held in memory until it is compared with them.
// Above this size in all, the page reads the images but does not edit
// them.
const EDIT_LIMIT = 256 << 20;

// A zip member made on Unix: unzip then takes its name as UTF-8 when
// flagged so, and a backslash as part of a name, not as a folder.
function unixMember() {
  return { os: 3, attrs: 0o100644 * 0x10000, mtime: new Date() };
}

// The session reads the images lazily, so a large image is never held whole,
// until the first edit or save: from then on it holds every image file whole,
// and never reads one again.
export class Session {
  constructor() {
    this.forget();
  }

  forget() {
    this.images = [];          // {name, path, source} as given, in any order
    this.order = [];           // indexes into images: the one at 0 is Disk A's file
    this.reports = new Map();  // d88info --json per order, keyed by order.join()
    this.extracted = null;     // the files of the last extraction: name -> bytes
    this.history = new History();
  }

  // Runs program with the images in /images; see programs.run.
  run(program, args, options = {}) {
    return programs.run(program, args, { images: this.images, ...options });
  }

  // The images' paths as arguments: "-" alone means standard input, even
  // after "--", so an image of that name is named by its folder too.
  imagePaths(indexes) {
    return indexes.map((i) => (this.images[i].path === '-' ? './-' : this.images[i].path));
  }

  readImageReport(candidate) {
    const key = candidate.join();
    if (this.reports.has(key)) return this.reports.get(key);
    progress.step('Reading the image');
    // d88info says an entry is refused when its file, in the folder it
    // starts in, would be one of the images. The page's files go to a folder
    // of their own, so d88info starts there: its verdicts are what the
    // extraction does.
    const result = this.run('d88info', ['--json', '--',
                                        ...candidate.map((i) => `/images/${this.images[i].path}`)],
                            { cwd: '/out' });
    let report = null;
    if (result.status === 0) report = JSON.parse(utf8(result.stdout));
    const entry = { result, report, readError: result.readError };
    this.reports.set(key, entry);
    return entry;
  }

  extract(report) {
    progress.step('Extracting');
    // Each catalogue entry has its listing line written before its file, and
    // nothing after the last entry in use takes time: the lines count the
    // way through.
    const total = report.entries.reduce((last, entry) => Math.max(last, entry.index + 1), 0);
    let lines = 0;
    const result = this.run('d88extract', ['-C', '/out', '--', ...this.imagePaths(this.order)], {
      onStdout: (data) => {
        for (const byte of data) lines += byte === 0x0a ? 1 : 0;
        if (total > 0) progress.report('Extracting', Math.min(lines, total), total);
      },
    });
    this.extracted = result.written;
    const files = [...this.extracted].map(([name, bytes]) => ({ name, size: bytes.length }));
    files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    return { status: result.status, listing: result.stdout, messages: utf8(result.stderr), files };
  }

  // What the page shows of the images in their order: d88info's report,
  // then d88extract's run. reason says why the order is what it is:
  // 'given', 'wrong-order' (the second file given is Disk A's, as d88info
  // says the order given was wrong: given holds what it said), 'swapped' by
  // hand, 'edited' or 'new'.
  report(reason, given = null) {
    const { images, order } = this;
    const entry = this.reports.get(order.join());
    postMessage({
      type: 'report',
      order: order.map((i) => images[i].name),
      paths: this.imagePaths(order),
      sizes: order.map((i) => images[i].source.size),
      reason,
      given,
      status: entry.result.status,
      error: utf8(entry.result.stderr),
      readError: entry.readError,
      report: entry.report,
      editing: this.editing(),
      history: this.history.state(),
    });
    this.extracted = null;
    if (entry.report !== null && entry.report.disk_count >= 2) {
      const result = this.extract(entry.report);
      progress.step('Showing the result');
      postMessage({ type: 'extracted', ...result });
    }
  }

  addImage(name, base) {
    this.images.push({ name, path: name, source: new EditedSource(base) });
  }

  // Throws a FileGone, naming the file, when an image file is no longer as
  // it was opened: before the first edit, the page reads the file as the
  // programs ask.
  checkImages() {
    for (const image of this.images) {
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
  holdImages() {
    const total = this.images.reduce((sum, image) => sum + image.source.size, 0);
    let done = 0;
    for (const image of this.images) {
      const base = image.source.base;
      if (!(base instanceof BlobSource)) continue;
      progress.step(`Reading ${image.name}`);
      let chunks;
      try {
        chunks = base.readAll((at) => progress.report(`Reading ${image.name}`, done + at, total));
      } catch (error) {
        error.message = `${image.name}: ${error.message}`;
        throw error;
      }
      image.source.base = new ChunkSource(chunks);
      done += image.source.size;
    }
  }

  async open(files, chosen = null) {
    this.forget();
    const opened = await openImages(files, chosen);
    if (opened === null) return;
    for (const { name, source } of opened) this.addImage(name, source);
    this.order = this.images.map((_, i) => i);
    // The order given stands unless d88info says the disks are in the wrong
    // order: then the other file's first disk holds the catalogue.
    const given = this.readImageReport(this.order).report?.disk_order ?? null;
    const swap = this.images.length === 2 && given?.verdict === 'wrong' &&
                 given.catalogue_file === 1;
    if (swap) {
      this.order = [1, 0];
      this.readImageReport(this.order);
    }
    progress.reading('Reading the image', this.images.map((image) => image.source), true);
    this.report(swap ? 'wrong-order' : 'given', given);
  }

  swap() {
    this.order = this.order.slice().reverse();
    this.readImageReport(this.order);
    this.report('swapped');
  }

  // An extracted file: {type: 'file', name, tag, bytes}, bytes null when
  // the last extraction wrote none of that name.
  file({ name, tag = null }) {
    const bytes = this.extracted?.get(name) ?? null;
    postMessage({ type: 'file', name, tag, bytes });
  }

  // Every extracted file in one zip file: {type: 'zip', bytes}.
  zip() {
    progress.step('Making the zip file');
    const entries = Object.create(null);
    const attributes = unixMember();
    for (const [name, bytes] of this.extracted ?? []) entries[name] = [bytes, attributes];
    const bytes = zipSync(entries, { level: 6 });
    postMessage({ type: 'zip', bytes }, [bytes.buffer]);
  }

  editing() {
    const size = this.images.reduce((sum, image) => sum + image.source.size, 0);
    return { allowed: size <= EDIT_LIMIT, size, limit: EDIT_LIMIT };
  }

  // Puts an edit's bytes before (undo) or after (redo) into the images.
  apply(edit, which) {
    const parts = which === 'before' ? edit.parts.slice().reverse() : edit.parts;
    for (const { image, ranges } of parts) {
      const source = this.images[image].source;
      for (const range of which === 'before' ? ranges.slice().reverse() : ranges) {
        source.write(range.offset, range[which]);
      }
    }
    // What the programs reported was of the bytes before.
    this.reports = new Map();
  }

  // One edit: one run of d88put --json with args on the images, writing
  // each image file's new bytes with -o into a file in memory, the files of
  // input ([name, file] pairs, in order) in the folder it takes files from.
  // What changed becomes the next step of the history, and the images are
  // reported again. Answers {type: 'edited', label, status, put, stderr,
  // changed, history}, put being d88put's report.
  edit({ args, input = [], label }) {
    if (!this.editing().allowed) throw new Error('the images are too large to edit');
    this.holdImages();
    progress.step('Editing the image');
    const { images, order } = this;
    const outputs = order.map((i) => `/out/${images[i].path}`);
    const capacity = Math.max(...images.map((image) => image.source.size));
    const result = this.run('d88put', ['--json', '-C', '/in',
                                       ...outputs.flatMap((output) => ['-o', output]),
                                       ...args, '--', ...this.imagePaths(order)],
                            { input: new Map(input), capacity, reading: 'Editing the image' });
    let changed = false;
    if (result.status === 0) {
      progress.step('Comparing the images');
      const parts = [];
      order.forEach((image) => {
        const copy = result.written.get(images[image].path);
        if (copy === undefined) throw new Error(`d88put wrote no ${images[image].path}`);
        const ranges = images[image].source.changes(copy);
        if (ranges.length > 0) parts.push({ image, ranges });
      });
      if (parts.length > 0) {
        const done = { label, parts };
        this.history.push(done);
        this.apply(done, 'after');
        changed = true;
      }
    }
    postMessage({ type: 'edited', label, status: result.status,
                  put: JSON.parse(utf8(result.stdout)), stderr: utf8(result.stderr), changed,
                  history: this.history.state() });
    if (changed) {
      this.readImageReport(order);
      this.report('edited');
    }
  }

  // Undo (by -1) or redo (by 1) the edit next to the position.
  move(by) {
    const edit = by < 0 ? this.history.back() : this.history.forward();
    if (edit === null) return;
    progress.step(by < 0 ? 'Undoing' : 'Redoing');
    this.apply(edit, by < 0 ? 'before' : 'after');
    this.readImageReport(this.order);
    this.report('edited');
  }

  // A blank image from d88new, in place of the images.
  makeNew(media) {
    this.forget();
    progress.step('Making a new image');
    const result = this.run('d88new', [`--media=${media}`, '--', '/out/new.d88']);
    const bytes = result.written.get('new.d88');
    if (result.status !== 0 || bytes === undefined) {
      postMessage({ type: 'refused', kind: 'new', name: 'new.d88', detail: utf8(result.stderr) });
      return;
    }
    this.addImage('new.d88', new ChunkSource([bytes]));
    this.order = [0];
    this.readImageReport(this.order);
    this.report('new');
  }

  // The images as they are now, from the page's own memory, under the names
  // the page shows: one image file as it is, two in one zip file (stored:
  // an image gains little from compressing, and costs time). Answers {type:
  // 'saved', name, blob, history} once the blob holds every byte.
  save() {
    this.holdImages();
    progress.step('Saving the image');
    const { images, order } = this;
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
    this.history.markSaved();
    postMessage({ type: 'saved', name, blob, history: this.history.state() });
  }

  // A run the page asks for: {program, args, input, withImages, tag}. With
  // images, the paths of the images in their order follow args after "--".
  // Answers with {type: 'ran', tag, program, args, status, stdout, stderr,
  // written}.
  runForPage({ program, args, input = [], withImages = false, tag = null }) {
    if (!programs.has(program)) throw new Error(`no program ${program}`);
    progress.step('Working');
    const fullArgs = withImages ? [...args, '--', ...this.imagePaths(this.order)] : args;
    const { status, stdout, stderr, written } = this.run(program, fullArgs,
                                                         { input: new Map(input) });
    postMessage({ type: 'ran', tag, program, args: fullArgs, status, stdout, stderr,
                  written: Object.fromEntries(written) });
  }
}
