// SPDX-License-Identifier: MIT

// What a read costs the page's worker: FileReaderSync reads of a file given
// through a file input, in Debian's chromium, headless, by size and by where
// they fall (spread over the file, each in its own stretch, or one after the
// other), and prints the figures. The file is sparse, so the disk costs
// nothing and what is measured is the browser's way to the bytes.
//
// node read_profile.mjs --modules NODE_MODULES [--size-mib 1024] [--reads 200]

import { mkdtempSync, rmSync, writeFileSync, openSync, ftruncateSync, closeSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
  options: {
    modules: { type: 'string' },
    'size-mib': { type: 'string', default: '1024' },
    reads: { type: 'string', default: '200' },
    browser: { type: 'string', default: process.env.CHROMIUM || '/usr/bin/chromium' },
  },
});
if (options.modules === undefined) throw new Error('--modules is missing');
const require = createRequire(join(resolve(options.modules), 'noop.js'));
const { chromium } = require('playwright-core');

const scratch = mkdtempSync(join(tmpdir(), 'd88profile-'));
const image = join(scratch, 'sparse.bin');
const fd = openSync(image, 'w');
ftruncateSync(fd, Number(options['size-mib']) * 2 ** 20);
closeSync(fd);

// The worker times each series and answers with the figures.
const workerSource = `
onmessage = ({ data: { file, reads } }) => {
  const reader = new FileReaderSync();
  const results = [];
  const read = (at, size) => reader.readAsArrayBuffer(file.slice(at, at + size));
  for (const size of [16, 4096, 65536, 1 << 20, 4 << 20, 16 << 20, 64 << 20]) {
    for (const where of ['spread', 'sequential', 'same']) {
      const count = size >= (4 << 20) ? Math.min(reads, 1 << 30 >> Math.log2(size) >> 1, 40) : reads;
      const stride = Math.floor((file.size - size) / count / 4096) * 4096;
      const times = [];
      for (let i = 0; i < count; ++i) {
        const at = where === 'spread' ? i * stride + ((i * 7919) % 16) * 4096
          : where === 'sequential' ? i * size : 0;
        const start = performance.now();
        read(at, size);
        times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      const total = times.reduce((sum, t) => sum + t, 0);
      results.push({ size, where, count, mean: total / count,
                     median: times[count >> 1], p90: times[Math.floor(count * 0.9)] });
    }
  }
  postMessage(results);
};`;
writeFileSync(join(scratch, 'profile.html'), `<!DOCTYPE html><meta charset="utf-8">
<input type="file" id="f"><script>
const url = URL.createObjectURL(new Blob([${JSON.stringify(workerSource)}]));
document.getElementById('f').addEventListener('change', (event) => {
  const worker = new Worker(url);
  worker.onmessage = ({ data }) => { window.results = data; };
  worker.postMessage({ file: event.target.files[0], reads: ${Number(options.reads)} });
});
</script>`);

const browser = await chromium.launch({ executablePath: options.browser,
                                        args: ['--disable-gpu', '--no-first-run'] });
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(scratch, 'profile.html')).href);
  await page.setInputFiles('#f', image);
  await page.waitForFunction(() => window.results !== undefined, null, { timeout: 600000 });
  const results = await page.evaluate(() => window.results);
  console.log(`FileReaderSync reads of a ${options['size-mib']} MiB file, in ms per read`);
  console.log(`${'size'.padStart(9)} ${'where'.padEnd(10)} ${'reads'.padStart(5)} ` +
              `${'mean'.padStart(8)} ${'median'.padStart(8)} ${'p90'.padStart(8)} ${'MB/s'.padStart(8)}`);
  for (const r of results) {
    const mbs = (r.size / 1e6) / (r.mean / 1000);
    console.log(`${String(r.size).padStart(9)} ${r.where.padEnd(10)} ${String(r.count).padStart(5)} ` +
                `${r.mean.toFixed(3).padStart(8)} ${r.median.toFixed(3).padStart(8)} ` +
                `${r.p90.toFixed(3).padStart(8)} ${mbs.toFixed(0).padStart(8)}`);
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
