// SPDX-License-Identifier: MIT

// The browser test of d88extract.html: Debian's chromium, headless, driven
// by playwright-core, opens the built page from file:// and is given images
// through the page's file input. Whatever the page shows and saves is held to
// what the native programs print and write for the same images in C.UTF-8.
//
// node page_test.mjs --page d88extract.html --modules NODE_MODULES
//   --tools NATIVE_BUILD --sample sample.d88 --make-images make_page_images
//   --out FOLDER_FOR_SCREENSHOTS

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

const { values: options } = parseArgs({
  options: {
    page: { type: 'string' },
    modules: { type: 'string' },
    tools: { type: 'string' },
    sample: { type: 'string' },
    'make-images': { type: 'string' },
    out: { type: 'string' },
    browser: { type: 'string', default: process.env.CHROMIUM || '/usr/bin/chromium' },
  },
});
for (const name of ['page', 'modules', 'tools', 'sample', 'make-images', 'out']) {
  if (options[name] === undefined) throw new Error(`--${name} is missing`);
  options[name] = resolve(options[name]);
}
const require = createRequire(join(options.modules, 'noop.js'));
const { chromium } = require('playwright-core');
const { unzipSync } = require('fflate');

const scratch = mkdtempSync(join(tmpdir(), 'd88page-'));
const images = {};
let browser;

// --- What the native programs say -------------------------------------------

const utf8 = { ...process.env, LC_ALL: 'C.UTF-8' };

function nativeReport(paths) {
  return JSON.parse(execFileSync(join(options.tools, 'd88info'), ['--json', ...paths],
                                 { env: utf8, encoding: 'utf8' }));
}

// d88extract's run in a fresh folder: {status, listing, messages, files}.
function nativeExtraction(paths) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  const run = spawnSync(join(options.tools, 'd88extract'), paths,
                        { cwd: folder, env: utf8, encoding: 'utf8' });
  const files = new Map();
  for (const name of readdirSync(folder)) files.set(name, readFileSync(join(folder, name)));
  return { status: run.status, listing: run.stdout, messages: run.stderr, files };
}

// --- The page -----------------------------------------------------------------

async function openPage(contextOptions = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.errors = errors;
  // Nothing but the page itself may be asked for, and what it makes.
  page.on('request', (request) => {
    if (!/^(file|blob|data):/.test(request.url())) errors.push(`fetched ${request.url()}`);
  });
  await page.goto(pathToFileURL(options.page).href);
  return page;
}

// Waits until the worker is idle and the page shows a result or an alert.
async function settled(page) {
  await page.waitForFunction(() =>
    document.body.getAttribute('aria-busy') === 'false' &&
    (!document.getElementById('listing-section').hidden ||
     !document.getElementById('alert').hidden), null, { timeout: 60000 });
}

// Keeps, in window.progressSeen, every [label, value, max] the progress bar
// shows, whether or not it is on screen yet.
async function watchProgress(page) {
  await page.evaluate(() => {
    window.progressSeen = [];
    const bar = document.getElementById('progress');
    new MutationObserver(() => window.progressSeen.push(
      [document.getElementById('progress-label').textContent, bar.value, bar.max]))
      .observe(document.getElementById('busy'),
               { subtree: true, childList: true, attributes: true, characterData: true });
  });
}

async function give(page, paths) {
  await page.setInputFiles('#file-input', paths);
  await settled(page);
}

async function download(page, click) {
  const [saved] = await Promise.all([page.waitForEvent('download'), click()]);
  const path = join(scratch, `download-${Date.now()}-${Math.random()}`);
  await saved.saveAs(path);
  return { name: saved.suggestedFilename(), bytes: readFileSync(path) };
}

// --- What the page must show -------------------------------------------------

const CONTROL_OR_BAD = /[\u0000-\u001f\u007f\ufffd]/;

function shownName(name, hex) {
  if (!CONTROL_OR_BAD.test(name)) return name;
  return `${hex.match(/../g).join(' ').toUpperCase()} (bytes)`;
}

function verdict(entry) {
  if (entry.verdict === 'partial') {
    return `partial ${entry.bytes_read}/${entry.size} (${entry.reason})`;
  }
  if (entry.verdict === 'replaced') return `replaced by entry ${entry.replaced_by}`;
  const word = { nothing: 'nothing', 'refused name': 'refused name', 'refused image': 'refused' };
  return entry.verdict in word ? `${word[entry.verdict]} (${entry.reason})` : entry.verdict;
}

const letter = (disk) => (disk === 0 ? 'A' : disk === 1 ? 'B' : String(disk));

// The catalogue table and the disks table hold what d88info --json says.
async function expectTables(page, report, fileNames) {
  const entries = await page.$$eval('#catalogue tbody tr', (rows) =>
    rows.map((row) => [...row.cells].slice(0, 7).map((cell) => cell.innerText.trim())));
  assert.deepEqual(entries, report.entries.map((entry) => [
    String(entry.index), shownName(entry.name, entry.name_hex), letter(entry.disk),
    String(entry.track), String(entry.sector), String(entry.size), verdict(entry)]));
  const disks = await page.$$eval('#disks tbody tr', (rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.innerText.trim())));
  assert.deepEqual(disks, report.disks.map((disk) => [
    letter(disk.index), fileNames[disk.file], shownName(disk.name, disk.name_hex),
    `${disk.media} (0x${disk.media_type.toString(16).padStart(2, '0').toUpperCase()})`,
    String(disk.tracks.length), String(disk.size)]));
}

// The general-purpose flags of every local header in a zip file, by name.
function zipFlags(bytes) {
  const flags = new Map();
  for (let at = 0; at + 30 <= bytes.length && bytes.readUInt32LE(at) === 0x04034b50;) {
    const nameLength = bytes.readUInt16LE(at + 26);
    const extraLength = bytes.readUInt16LE(at + 28);
    const name = bytes.subarray(at + 30, at + 30 + nameLength).toString('utf8');
    flags.set(name, bytes.readUInt16LE(at + 6));
    at += 30 + nameLength + extraLength + bytes.readUInt32LE(at + 18);
  }
  return flags;
}

// The zip holds exactly the files d88extract writes, byte for byte, with
// UTF-8 names flagged as such.
async function expectZip(page, native, zipName) {
  const zip = await download(page, () => page.click('#zip'));
  assert.equal(zip.name, zipName);
  const unpacked = unzipSync(new Uint8Array(zip.bytes));
  assert.deepEqual(Object.keys(unpacked).sort(), [...native.files.keys()].sort());
  for (const [name, bytes] of native.files) {
    assert.ok(Buffer.from(unpacked[name]).equals(bytes), `${name} differs`);
  }
  for (const [name, flag] of zipFlags(zip.bytes)) {
    // eslint-disable-next-line no-control-regex
    if (/[^\x00-\x7f]/.test(name)) assert.ok(flag & 0x800, `${name} has no UTF-8 flag`);
  }
}

// The listing and the messages are d88extract's own.
async function expectExtraction(page, native) {
  assert.equal(await page.inputValue('#listing'), native.listing);
  const messages = await page.$$eval('#messages li span[lang="ja"]',
                                     (items) => items.map((item) => item.textContent));
  assert.deepEqual(messages, native.messages.split('\n').filter((line) => line !== ''));
}

async function expectWholeRun(page, paths, fileNames, zipName) {
  assert.deepEqual(page.errors, []);
  await expectTables(page, nativeReport(paths), fileNames);
  const native = nativeExtraction(paths);
  await expectExtraction(page, native);
  await expectZip(page, native, zipName);
  return native;
}

// --- Cases --------------------------------------------------------------------

before(async () => {
  const folder = join(scratch, 'images');
  execFileSync('mkdir', [folder]);
  execFileSync(options['make-images'], [folder]);
  for (const name of readdirSync(folder)) images[name] = join(folder, name);
  images['sample.d88'] = options.sample;
  // The sample's two disks, each in a file of its own.
  const sample = readFileSync(options.sample);
  const split = nativeReport([options.sample]).disks[1].offset;
  images['sample-a.d88'] = join(folder, 'sample-a.d88');
  images['sample-b.d88'] = join(folder, 'sample-b.d88');
  writeFileSync(images['sample-a.d88'], sample.subarray(0, split));
  writeFileSync(images['sample-b.d88'], sample.subarray(split));
  images['sample.d88.gz'] = join(folder, 'sample.d88.gz');
  writeFileSync(images['sample.d88.gz'], gzipSync(sample));
  images['broken.d88.gz'] = join(folder, 'broken.d88.gz');
  writeFileSync(images['broken.d88.gz'], gzipSync(sample).subarray(0, 200));
  // Text long enough to be read as a disk header, and text too short for one.
  images['notes.txt'] = join(folder, 'notes.txt');
  writeFileSync(images['notes.txt'], 'These are not the disks you are looking for.\n'.repeat(40));
  images['tiny.txt'] = join(folder, 'tiny.txt');
  writeFileSync(images['tiny.txt'], 'Too short.\n');
  browser = await chromium.launch({
    executablePath: options.browser,
    // A closed network: nothing may try to reach one.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('the sample: table, listing, zip, one file, screenshot', async () => {
  const page = await openPage({ viewport: { width: 1100, height: 900 } });
  await give(page, [images['sample.d88']]);
  const native = await expectWholeRun(page, [images['sample.d88']], ['sample.d88'], 'sample.zip');
  assert.match(await page.textContent('#choice'), /sample\.d88 holds Disk A and Disk B/);
  const one = await download(page, () =>
    page.click('#catalogue tr[data-entry="2"] button.download'));
  assert.equal(one.name, 'データ');
  assert.ok(one.bytes.equals(native.files.get('データ')));
  await page.screenshot({ path: join(options.out, 'd88extract-sample.png'), fullPage: true });
  await page.context().close();
});

test('an image whose file name is not ASCII', async () => {
  const path = join(dirname(images['sample-a.d88']), 'サンプル.d88');
  writeFileSync(path, readFileSync(images['sample.d88']));
  const page = await openPage();
  await give(page, [path]);
  assert.equal(await page.textContent('#choice'), 'サンプル.d88 holds Disk A and Disk B.');
  await expectWholeRun(page, [path], ['サンプル.d88'], 'サンプル.zip');
  await page.context().close();
});

test('two files in both orders take Disk A by its catalogue, and swap', async () => {
  const a = images['sample-a.d88'];
  const b = images['sample-b.d88'];
  for (const given of [[a, b], [b, a]]) {
    const page = await openPage();
    await give(page, given);
    assert.match(await page.textContent('#choice'),
                 /^Disk A is sample-a\.d88 \(its track 1 holds the catalogue\); Disk B is sample-b\.d88\.$/);
    await expectWholeRun(page, [a, b], ['sample-a.d88', 'sample-b.d88'], 'sample-a.zip');
    await page.click('#swap');
    await settled(page);
    assert.match(await page.textContent('#choice'), /^Disk A is sample-b\.d88 \(swapped by hand\)/);
    await expectTables(page, nativeReport([b, a]), ['sample-b.d88', 'sample-a.d88']);
    assert.equal(await page.inputValue('#listing'), nativeExtraction([b, a]).listing);
    await page.context().close();
  }
});

test('names: hexadecimal for what does not decode, refusals left out and listed', async () => {
  const page = await openPage();
  await give(page, [images['names.d88']]);
  await expectWholeRun(page, [images['names.d88']], ['names.d88'], 'names.zip');
  assert.equal(await page.textContent('#left-out'),
               'Left out, as names d88extract refuses: entry 5 (83 FF 41 (bytes)), ' +
               'entry 7 (..), entry 8 (A/B).');
  assert.equal(await page.textContent('#catalogue tr[data-entry="9"] td.file'),
               'replaced by entry 10');
  await page.context().close();
});

test('a damaged image: verdicts, messages and what could be saved', async () => {
  const page = await openPage();
  await give(page, [images['damaged.d88']]);
  await expectWholeRun(page, [images['damaged.d88']], ['damaged.d88'], 'damaged.zip');
  assert.match(await page.textContent('#catalogue-summary'),
               /cannot be read whole \(sector not found; 1024 of 2048 bytes read\)/);
  assert.match(await page.textContent('#messages'), /The catalogue cannot be read whole/);
  await page.context().close();
});

test('a gzip file is unpacked first; one that is cut short is refused', async () => {
  const page = await openPage();
  await watchProgress(page);
  await give(page, [images['sample.d88.gz']]);
  const size = readFileSync(images['sample.d88.gz']).length;
  assert.ok((await page.evaluate(() => window.progressSeen)).some(
    ([label, value, max]) => label === 'Unpacking sample.d88.gz' && value === size && max === size));
  assert.match(await page.textContent('#status'),
               /^sample\.d88\.gz was packed with gzip: unpacked it to 27 KiB\. Extracted 4 files/);
  await expectWholeRun(page, [images['sample.d88']], ['sample.d88'], 'sample.zip');
  await give(page, [images['broken.d88.gz']]);
  assert.match(await page.textContent('#alert'),
               /^broken\.d88\.gz looks like a gzip file, but it cannot be unpacked/);
  assert.ok(await page.isHidden('#catalogue-section'));
  await page.context().close();
});

test('what is not a two-disk image says so', async () => {
  const page = await openPage();
  const cases = [
    [[images['tiny.txt']], /^tiny\.txt is not a D88 image: no disk was found in it\./],
    [[images['notes.txt']], new RegExp('^Only one disk was found, in notes\\.txt: .*' +
      'notes\\.txt is probably not a D88 image: its header says the disk holds ' +
      '543,519,329 bytes, but the file holds 1,800\\.')],
    [[images['sample-a.d88']], /^Only one disk was found, in sample-a\.d88: d88extract needs Disk A and Disk B/],
    [[images['sample-a.d88'], images['tiny.txt']],
     /^Only one disk was found, in sample-a\.d88: .*tiny\.txt is not a D88 image/],
    [[images['sample-a.d88'], images['sample-b.d88'], images['notes.txt']],
     /^3 files were given/],
  ];
  for (const [paths, message] of cases) {
    await give(page, paths);
    assert.match(await page.textContent('#alert'), message);
    assert.ok(await page.isHidden('#catalogue-section'));
  }
  assert.match(await page.textContent('#alert'), /Give one image file holding Disk A and Disk B/);
  await give(page, [images['notes.txt']]);
  assert.match(await page.textContent('#alert'), /Disk AとDisk Bが連結したイメージを使用してください\./);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a 600 MiB image is read lazily, as the progress bar shows', async () => {
  const page = await openPage();
  await watchProgress(page);
  await give(page, [images['large.d88']]);
  await expectWholeRun(page, [images['large.d88']], ['large.d88'], 'large.zip');
  const reading = (await page.evaluate(() => window.progressSeen))
    .filter(([label, , max]) => label === 'Reading the image' && max > 600 * 2 ** 20);
  assert.ok(reading.length > 0);
  // Its headers, catalogue and files lie in a few blocks of 1 MiB.
  const read = reading[reading.length - 1][1];
  assert.ok(read > 0 && read <= 8 * 2 ** 20, `${read} bytes read`);
  await page.context().close();
});

test('the keyboard alone: choose, then download the zip', async () => {
  const page = await openPage();
  // Listening first: the browser is told to hand file choosers over before
  // the key that opens one reaches the page.
  const chosen = page.waitForEvent('filechooser');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'choose');
  await page.keyboard.press('Enter');
  await (await chosen).setFiles([images['sample.d88']]);
  await settled(page);
  let focused = '';
  for (let i = 0; i < 20 && focused !== 'zip'; ++i) {
    await page.keyboard.press('Tab');
    focused = await page.evaluate(() => document.activeElement.id);
  }
  assert.equal(focused, 'zip');
  const zip = await download(page, () => page.keyboard.press('Enter'));
  assert.equal(Object.keys(unzipSync(new Uint8Array(zip.bytes))).length, 4);
  await page.context().close();
});

test('readable at 200 % zoom: nothing wider than the window', async () => {
  // A 1280-pixel window at 200 % lays the page out in 640 CSS pixels.
  const page = await openPage({ viewport: { width: 640, height: 800 }, deviceScaleFactor: 2 });
  await give(page, [images['names.d88']]);
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
  assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in ${widths[1]}`);
  await page.screenshot({ path: join(options.out, 'd88extract-200-percent.png') });
  await page.context().close();
});
