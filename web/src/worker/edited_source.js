// SPDX-License-Identifier: MIT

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

export class EditedSource {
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
