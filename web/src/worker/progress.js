// SPDX-License-Identifier: MIT

// The progress bar's figures, sent to the page as {type: 'progress', what,
// done, total}: at most one message every 100 ms, unless forced.

const PROGRESS_INTERVAL_MS = 100;

class Progress {
  constructor() {
    this.last = 0;
  }

  report(what, done, total, force = false) {
    const now = performance.now();
    if (!force && now - this.last < PROGRESS_INTERVAL_MS) return;
    this.last = now;
    postMessage({ type: 'progress', what, done, total });
  }

  // A step begins: the bar says so at once, with no figures yet, so that it
  // never shows the last figures of the step before.
  step(what) {
    this.report(what, 0, 0, true);
  }

  // How much of sources has been read so far; force sends it at once.
  reading(what, sources, force = false) {
    let fetched = 0;
    let size = 0;
    for (const source of sources) {
      fetched += source.fetched;
      size += source.size;
    }
    this.report(what, Math.min(fetched, size), size, force);
  }
}

export const progress = new Progress();
