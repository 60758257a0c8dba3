// SPDX-License-Identifier: MIT

// Times the page d88extract.html in Debian's chromium, headless, on images
// against the native programs on the same images, and prints the figures:
// for the page, from the moment the image is given until its catalogue
// shows (the page has run d88info) and until the whole run shows (it has
// run d88extract too); for the native programs, d88info --json and
// d88extract into a fresh folder. The page is warmed up first with another
// image, so that its figures are those after the first load; the first
// load is timed on its own. With --edit, one edit on that image too (a
// rename, which d88put plans, writes and checks): from the key that commits
// it until the catalogue shows it, and until the page has extracted the
// files again, beside native d88put making the same edit.
//
// node page_bench.mjs --page d88extract.html --modules NODE_MODULES
//   --tools NATIVE_BUILD --warm-up IMAGE [--runs 3] [--edit IMAGE] IMAGE...

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options, positionals: imagePaths } = parseArgs({
  allowPositionals: true,
  options: {
    page: { type: 'string' },
    modules: { type: 'string' },
    tools: { type: 'string' },
    'warm-up': { type: 'string' },
    edit: { type: 'string' },
    runs: { type: 'string', default: '3' },
    browser: { type: 'string', default: process.env.CHROMIUM || '/usr/bin/chromium' },
  },
});
for (const name of ['page', 'modules', 'tools', 'warm-up']) {
  if (options[name] === undefined) throw new Error(`--${name} is missing`);
}
const runs = Number(options.runs);
const require = createRequire(join(resolve(options.modules), 'noop.js'));
const { chromium } = require('playwright-core');
const scratch = mkdtempSync(join(tmpdir(), 'd88bench-'));
const environment = { ...process.env, LC_CTYPE: 'C.UTF-8', LC_MESSAGES: 'en' };
delete environment.LC_ALL;

// The fastest of runs runs of a native program, in milliseconds, each in a
// fresh folder.
function native(program, args) {
  let best = Infinity;
  for (let i = 0; i < runs; ++i) {
    const folder = mkdtempSync(join(scratch, 'out-'));
    const start = process.hrtime.bigint();
    spawnSync(join(options.tools, program), args, { cwd: folder, env: environment,
                                                   stdio: 'ignore' });
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
    rmSync(folder, { recursive: true, force: true });
  }
  return best;
}

// Gives the page an image and answers [catalogue, done] in milliseconds,
// measured in the page from its file input's change event.
async function pageRun(page, path) {
  await page.evaluate(() => {
    window.benchTimes = null;
    const input = document.getElementById('file-input');
    const times = {};
    input.addEventListener('change', () => {
      times.start = performance.now();
      const section = document.getElementById('catalogue-section');
      const watch = new MutationObserver(() => {
        if (times.catalogue === undefined && !section.hidden) times.catalogue = performance.now();
        if (document.body.getAttribute('aria-busy') === 'false') {
          times.done = performance.now();
          times.catalogue ??= times.done;
          watch.disconnect();
          window.benchTimes = [times.catalogue - times.start, times.done - times.start];
        }
      });
      watch.observe(document.body, { attributes: true, subtree: true,
                                     attributeFilter: ['hidden', 'aria-busy'] });
    }, { once: true });
  });
  await page.setInputFiles('#file-input', path);
  await page.waitForFunction(() => window.benchTimes !== null, null,
                             { timeout: 600000, polling: 50 });
  return page.evaluate(() => window.benchTimes);
}

// Renames entry 0 of the image the page holds to name, and answers [shown,
// done] in milliseconds, measured in the page from the Enter that commits
// it: until the catalogue's row shows the new name, and until the page is
// idle again.
async function editRun(page, name) {
  await page.click('#catalogue tr[data-entry="0"] .rename');
  await page.fill('#catalogue input.rename-input', name);
  const times = await page.evaluate(() => new Promise((resolve) => {
    const input = document.querySelector('#catalogue input.rename-input');
    const start = performance.now();
    let shown;
    const watch = new MutationObserver(() => {
      const row = document.querySelector('#catalogue tr[data-entry="0"]');
      if (shown === undefined && row !== null && row.querySelector('input') === null &&
          row.dataset.change === 'changed') {
        shown = performance.now();
      }
      if (document.body.getAttribute('aria-busy') === 'false') {
        watch.disconnect();
        resolve([(shown ?? NaN) - start, performance.now() - start]);
      }
    });
    // Watching no more than that costs the page next to nothing.
    watch.observe(document.querySelector('#catalogue tbody'), { childList: true });
    watch.observe(document.body, { attributes: true, attributeFilter: ['aria-busy'] });
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  }));
  if (!(await page.textContent('#status')).startsWith('Renamed')) {
    throw new Error(`the edit failed: ${await page.textContent('#status')}`);
  }
  return times;
}

const browser = await chromium.launch({ executablePath: options.browser,
                                        args: ['--disable-gpu', '--no-first-run'] });
const fixed = (ms) => ms.toFixed(ms < 100 ? 1 : 0);
try {
  {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(resolve(options.page)).href);
    const [catalogue] = await pageRun(page, options['warm-up']);
    console.log(`first load (${basename(options['warm-up'])}): catalogue after ${fixed(catalogue)} ms`);
    await page.close();
  }
  console.log(`best of ${runs}, in ms; target: the page's catalogue within 10 x d88info + 300 ms`);
  const head = ['image', 'bytes', 'd88info', 'page: catalogue', 'target', 'd88extract', 'page: all'];
  console.log(`${head[0].padEnd(24)} ${head[1].padStart(11)} ${head[2].padStart(9)} ` +
              `${head[3].padStart(16)} ${head[4].padStart(8)} ${head[5].padStart(11)} ${head[6].padStart(10)}`);
  for (const path of imagePaths) {
    const info = native('d88info', ['--json', '--', resolve(path)]);
    const extract = native('d88extract', ['--', resolve(path)]);
    const page = await browser.newPage();
    await page.goto(pathToFileURL(resolve(options.page)).href);
    await pageRun(page, options['warm-up']);
    let catalogue = Infinity;
    let all = Infinity;
    for (let i = 0; i < runs; ++i) {
      const [shown, done] = await pageRun(page, path);
      catalogue = Math.min(catalogue, shown);
      all = Math.min(all, done);
    }
    await page.close();
    const target = 10 * info + 300;
    console.log(`${basename(path).replace(/\.d88$/, '').padEnd(24)} ` +
                `${String(statSync(path).size).padStart(11)} ${fixed(info).padStart(9)} ` +
                `${fixed(catalogue).padStart(16)} ${fixed(target).padStart(8)} ` +
                `${fixed(extract).padStart(11)} ${fixed(all).padStart(10)}` +
                `${catalogue <= target ? '' : '  over'}`);
  }
  if (options.edit !== undefined) {
    const path = resolve(options.edit);
    const folder = mkdtempSync(join(scratch, 'edit-'));
    const image = join(folder, basename(path));
    copyFileSync(path, image);
    const put = native('d88put', ['--rename=#0/EDITED', '-o', join(folder, 'out.d88'), '--', image]);
    const page = await browser.newPage();
    await page.goto(pathToFileURL(resolve(options.page)).href);
    await pageRun(page, options['warm-up']);
    await pageRun(page, path);
    let shown = Infinity;
    let done = Infinity;
    // A first edit warms up d88put; each edit renames entry 0 anew.
    await editRun(page, 'WARM');
    for (let i = 0; i < runs; ++i) {
      const [table, all] = await editRun(page, `EDIT${i}`);
      shown = Math.min(shown, table);
      done = Math.min(done, all);
    }
    await page.close();
    console.log(`one edit of ${basename(path)} (rename entry 0), best of ${runs}, in ms; ` +
                'target: shown within 300 ms');
    console.log(`  native d88put -o: ${fixed(put)}; page: catalogue shows it after ` +
                `${fixed(shown)}, files extracted again after ${fixed(done)}` +
                `${shown <= 300 ? '' : '  over'}`);
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
