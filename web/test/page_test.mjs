// SPDX-License-Identifier: MIT

// The browser test of d88extract.html: Debian's chromium, headless, driven
// by playwright-core, opens the built page from file:// and is given images
// through the page's file input. Whatever the page shows and saves is held to
// what the native programs print and write for the same images, with names
// in UTF-8 and messages in English (LC_CTYPE=C.UTF-8, LC_MESSAGES=en); every
// image the page saves after an edit, to what the native d88put makes with
// the same runs.
//
// node page_test.mjs --page d88extract.html --modules NODE_MODULES
//   --tools NATIVE_BUILD --sample sample.d88 --make-images make_page_images
//   --make-bench-images make_bench_images --out FOLDER_FOR_SCREENSHOTS
//   [--real-images FOLDER]

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync,
  unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { constants as zlibConstants, deflateRawSync, gzipSync } from 'node:zlib';

const { values: options } = parseArgs({
  options: {
    page: { type: 'string' },
    modules: { type: 'string' },
    tools: { type: 'string' },
    sample: { type: 'string' },
    'make-images': { type: 'string' },
    'make-bench-images': { type: 'string' },
    out: { type: 'string' },
    'real-images': { type: 'string', default: '' },
    browser: { type: 'string', default: process.env.CHROMIUM || '/usr/bin/chromium' },
  },
});
for (const name of ['page', 'modules', 'tools', 'sample', 'make-images', 'make-bench-images',
                    'out']) {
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

// Names in UTF-8, messages in English, as the page runs the programs.
const environment = { ...process.env, LC_CTYPE: 'C.UTF-8', LC_MESSAGES: 'en' };
delete environment.LC_ALL;
delete environment.LANG;

// d88info's report, from a folder of its own as the page's files have: no
// entry's file there can be an image.
function nativeReport(paths) {
  const folder = mkdtempSync(join(scratch, 'report-'));
  return JSON.parse(execFileSync(join(options.tools, 'd88info'), ['--json', '--', ...paths],
                                 { cwd: folder, env: environment, encoding: 'utf8' }));
}

// d88extract's run in a fresh folder: {status, listing, listingBytes,
// messages, files}.
function nativeExtraction(paths, args = []) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  const run = spawnSync(join(options.tools, 'd88extract'), [...args, '--', ...paths],
                        { cwd: folder, env: environment });
  const files = new Map();
  for (const name of readdirSync(folder)) files.set(name, readFileSync(join(folder, name)));
  return { status: run.status, listing: run.stdout.toString('utf8'), listingBytes: run.stdout,
           messages: run.stderr.toString('utf8'), files };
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

// Waits until no action is under way.
async function idle(page) {
  await page.waitForFunction(() => document.body.getAttribute('aria-busy') === 'false',
                             null, { timeout: 60000 });
}

// Drops files ([name, text] pairs) on the element selector names, as a
// file manager does.
async function dropFiles(page, selector, files) {
  const transfer = await page.evaluateHandle((given) => {
    const data = new DataTransfer();
    for (const [name, text] of given) data.items.add(new File([text], name));
    return data;
  }, files);
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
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
    String(disk.tracks.length), String(disk.size), disk.write_protected ? 'yes' : 'no',
    String(disk.free_sectors ?? ''), String(disk.longest_free_run ?? '')]));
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
// UTF-8 names flagged as such, both to a zip library and to Debian's unzip,
// which reads the flag only from members made on Unix and takes a backslash
// in any other member's name for a folder.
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
  const folder = mkdtempSync(join(scratch, 'unzip-'));
  const zipPath = join(folder, 'files.zip');
  writeFileSync(zipPath, zip.bytes);
  const into = join(folder, 'files');
  execFileSync('unzip', ['-q', zipPath, '-d', into],
               { env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  // unzip leaves control characters out of the names it writes.
  // eslint-disable-next-line no-control-regex
  const unzipped = (name) => name.replace(/[\x00-\x1f]/g, '');
  const found = readdirSync(into);
  assert.deepEqual(found.sort(), [...native.files.keys()].map(unzipped).sort());
  for (const [name, bytes] of native.files) {
    const path = join(into, unzipped(name));
    assert.ok(statSync(path).isFile(), `unzip made ${name} a folder`);
    assert.ok(readFileSync(path).equals(bytes), `${name} differs`);
  }
}

// The listing and the messages are d88extract's own, names shown as the
// table shows them (for names that hold no line end).
async function expectExtraction(page, native, report, paths, fileNames) {
  assert.equal(await page.inputValue('#listing'), native.listing);
  const messages = await page.$$eval('#messages li', (items) => items.map((item) => item.textContent));
  const shown = (line) => {
    for (const entry of report.entries) {
      const named = `d88extract: ${entry.name}: `;
      if (line.startsWith(named)) {
        return `d88extract: ${shownName(entry.name, entry.name_hex)}: ${line.slice(named.length)}`;
      }
    }
    return line;
  };
  // The page names the images as they were given, without their folders.
  let said = native.messages;
  paths.forEach((path, i) => { said = said.replaceAll(`${path}: `, `${fileNames[i]}: `); });
  assert.deepEqual(messages, said.split('\n').filter((line) => line !== '').map(shown));
}

// The whole run held to the native programs' run; first, the status the
// run left, for saving the zip changes it.
async function expectWholeRun(page, paths, fileNames, zipName) {
  assert.deepEqual(page.errors, []);
  const status = await page.textContent('#status');
  const report = nativeReport(paths);
  await expectTables(page, report, fileNames);
  const native = nativeExtraction(paths);
  await expectExtraction(page, native, report, paths, fileNames);
  if (native.files.size > 0) {
    await expectZip(page, native, zipName);
  } else {
    assert.equal(await page.getAttribute('#zip', 'disabled'), '');
  }
  native.status = status;
  return native;
}

// --- Cases --------------------------------------------------------------------

// A gzip file whose data unpacks to more than 2 GiB of zeros: the same
// compressed stretch again and again, each ending in a full flush so that
// it stands alone. Its trailer is never reached.
function gzipBomb() {
  const stretch = deflateRawSync(Buffer.alloc(64 << 20),
                                 { finishFlush: zlibConstants.Z_FULL_FLUSH });
  const header = Buffer.from([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3]);
  const parts = [header];
  for (let i = 0; i < 33; ++i) parts.push(stretch);
  parts.push(deflateRawSync(Buffer.alloc(0)), Buffer.alloc(8));
  return Buffer.concat(parts);
}

// A copy of bytes with one byte changed.
function changed(bytes, at) {
  const copy = Buffer.from(bytes);
  copy[at] ^= 0x01;
  return copy;
}

before(async () => {
  const folder = join(scratch, 'images');
  mkdirSync(folder);
  execFileSync(options['make-images'], [folder]);
  execFileSync(options['make-bench-images'], [folder, 'full', 'dense']);
  for (const name of readdirSync(folder)) images[name] = join(folder, name);
  images['sample.d88'] = options.sample;
  const add = (name, bytes) => {
    images[name] = join(folder, name);
    writeFileSync(images[name], bytes);
  };
  // The sample's two disks, each in a file of its own.
  const sample = readFileSync(options.sample);
  const split = nativeReport([options.sample]).disks[1].offset;
  add('sample-a.d88', sample.subarray(0, split));
  add('sample-b.d88', sample.subarray(split));
  const packed = gzipSync(sample);
  add('sample.d88.gz', packed);
  add('broken.d88.gz', packed.subarray(0, 200));
  add('crc.d88.gz', changed(packed, packed.length - 8));
  add('length.d88.gz', changed(packed, packed.length - 4));
  // Stored, not compressed: a changed byte of data changes nothing else.
  const stored = gzipSync(sample, { level: 0 });
  add('altered.d88.gz', changed(stored, 4000));
  add('bomb.d88.gz', gzipBomb());
  // Members one after the other, as gzip reads them; after them, what is no
  // member; and a second member whose CRC-32 is wrong.
  const members = [sample.subarray(0, 5000), sample.subarray(5000, 9000), sample.subarray(9000)]
    .map((part) => gzipSync(part));
  add('members.d88.gz', Buffer.concat(members));
  add('trailing.d88.gz', Buffer.concat([...members, Buffer.from('not a gzip member')]));
  add('member-crc.d88.gz', Buffer.concat([members[0], changed(members[1], members[1].length - 8)]));
  // Text long enough to be read as a disk header, and text too short for one.
  add('notes.txt', 'These are not the disks you are looking for.\n'.repeat(40));
  add('tiny.txt', 'Too short.\n');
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

// The preview's text, and what it says of the entry.
async function preview(page, entry) {
  await page.click(`#catalogue tr[data-entry="${entry}"] .preview`);
  await idle(page);
  return {
    about: await page.textContent('#preview p'),
    kind: await page.$eval('#preview', (box) => box.querySelector('pre')?.className ?? null),
    text: await page.$eval('#preview', (box) => box.querySelector('pre')?.textContent ?? null),
  };
}

function hexLine(bytes, at) {
  const row = bytes.subarray(at, at + 16);
  const hex = [...row].map((byte) => byte.toString(16).padStart(2, '0')).join(' ');
  const chars = [...row].map((byte) => (byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '.')).join('');
  return `${at.toString(16).padStart(8, '0')}  ${hex.padEnd(47)}  ${chars}`;
}

test('the sample: table, listing, zip, one file, preview, screenshot', async () => {
  const page = await openPage({ viewport: { width: 1100, height: 900 } });
  // Listening after the page: the page's own handler has run by then.
  await page.evaluate(() => document.getElementById('file-input').addEventListener('change',
    () => { window.busyAtChange = document.body.getAttribute('aria-busy'); }));
  assert.equal(await page.getAttribute('body', 'aria-busy'), 'false');
  await give(page, [images['sample.d88']]);
  assert.equal(await page.evaluate(() => window.busyAtChange), 'true');
  const native = await expectWholeRun(page, [images['sample.d88']], ['sample.d88'], 'sample.zip');
  assert.match(await page.textContent('#choice'), /sample\.d88 holds Disk A and Disk B/);
  assert.equal(native.status, 'Extracted 4 files, every one whole.');
  const one = await download(page, () =>
    page.click('#catalogue tr[data-entry="2"] button.download'));
  assert.equal(one.name, 'データ');
  assert.ok(one.bytes.equals(native.files.get('データ')));
  assert.equal(await page.textContent('#status'), 'Saved データ.');
  // Every row of an entry in use has its preview; a text file shows as text.
  assert.equal(await page.$$eval('#catalogue tbody tr', (rows) =>
    rows.filter((row) => row.querySelector('.preview') === null).length), 0);
  const hello = native.files.get('HELLO.TXT');
  const shown = await preview(page, 0);
  assert.equal(shown.kind, 'text');
  assert.equal(shown.text, new TextDecoder('shift_jis').decode(hello).replace(/\0+$/, ''));
  assert.equal(shown.about, `Entry 0, HELLO.TXT: text, decoded from Shift_JIS, ${hello.length} bytes.`);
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

test('image file names that look like options are names', async () => {
  const folder = join(scratch, 'dashes');
  mkdirSync(folder);
  const page = await openPage();
  for (const name of ['-t', '--only=Z', '-', '--help']) {
    const path = join(folder, name);
    writeFileSync(path, readFileSync(images['sample.d88']));
    await give(page, [path]);
    assert.equal(await page.textContent('#choice'), `${name} holds Disk A and Disk B.`);
    const native = await expectWholeRun(page, [path], [name], `${name}.zip`);
    assert.equal(native.status, 'Extracted 4 files, every one whole.');
  }
  await page.context().close();
});

test('two files keep the order given unless d88info says it is wrong, and swap', async () => {
  const a = images['sample-a.d88'];
  const b = images['sample-b.d88'];
  const right = 'track 1 of Disk A holds a catalogue that can be right';
  const wrong = 'track 1 of Disk A holds no catalogue that can be right, track 1 of disk 1 does';
  for (const [given, choice] of [
    [[a, b], `Disk A is sample-a.d88, the first file given (${right}); ` +
             'Disk B is sample-b.d88.'],
    [[b, a], 'Disk A is sample-a.d88, the second file given: the disks were ' +
             `given in the wrong order (${wrong}); Disk B is sample-b.d88.`],
  ]) {
    const page = await openPage();
    await give(page, given);
    assert.equal(await page.textContent('#choice'), choice);
    await expectWholeRun(page, [a, b], ['sample-a.d88', 'sample-b.d88'], 'sample-a.zip');
    await page.click('#swap');
    await settled(page);
    assert.equal(await page.textContent('#choice'),
                 `Disk A is sample-b.d88 (swapped by hand: ${wrong}); Disk B is sample-a.d88.`);
    await expectTables(page, nativeReport([b, a]), ['sample-b.d88', 'sample-a.d88']);
    assert.equal(await page.inputValue('#listing'), nativeExtraction([b, a]).listing);
    await page.context().close();
  }
  // A fresh image's empty catalogue is no sign of one elsewhere: Disk A is
  // the first file given, as d88extract takes it, though the second's track
  // 1 holds a catalogue.
  const fresh = join(scratch, 'fresh-a.d88');
  execFileSync(join(options.tools, 'd88new'), [fresh, join(scratch, 'fresh-b.d88')]);
  const page = await openPage();
  await give(page, [fresh, a]);
  assert.equal(await page.textContent('#choice'),
               'Disk A is fresh-a.d88, the first file given (track 1 of Disk A holds ' +
               'an empty catalogue); Disk B is sample-a.d88.');
  await expectWholeRun(page, [fresh, a], ['fresh-a.d88', 'sample-a.d88'], 'fresh-a.zip');
  assert.equal(await page.textContent('#catalogue-summary'), '0 entries in use, 118 free.');
  await page.context().close();
});

test('names: hexadecimal for what does not decode, refusals left out and listed', async () => {
  const page = await openPage();
  const path = images['names.d88'];
  await give(page, [path]);
  await expectWholeRun(page, [path], ['names.d88'], 'names.zip');
  assert.equal(await page.textContent('#left-out'),
               'Left out, as their names cannot be the names of files: entry 5 (83 FF 41 (bytes)), ' +
               'entry 7 (..), entry 8 (A/B).');
  assert.equal(await page.textContent('#catalogue tr[data-entry="9"] .file'),
               'replaced by entry 10');
  // Entries that have no file of their own still show their bytes: the one
  // replaced, a refused name; and one with nothing to read says so.
  const first = nativeExtraction([path], ['-O', '--only=SAME']).listingBytes.subarray(0, 1024);
  const replaced = await preview(page, 9);
  assert.equal(replaced.kind, 'dump');
  assert.equal(replaced.text.split('\n')[0], hexLine(first, 0));
  assert.equal(replaced.text.split('\n').length, 64);
  const dots = nativeExtraction([path], ['-O', '--only=..']).listingBytes;
  assert.equal((await preview(page, 7)).text.split('\n')[1], hexLine(dots, 16));
  const empty = await preview(page, 12);
  assert.equal(empty.kind, null);
  assert.equal(empty.about, 'Entry 12, FAR: Nothing of entry 12 can be read (disk out of range).');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('hostile names: messages, downloads, the zip and the listing keep them apart', async () => {
  const page = await openPage();
  const path = images['hostile.d88'];
  await give(page, [path]);
  const report = nativeReport([path]);
  await expectTables(page, report, ['hostile.d88']);
  const native = nativeExtraction([path]);
  await expectZip(page, native, 'hostile.zip');
  // A name that begins with a line feed is one message, its name in bytes.
  assert.equal(native.messages,
               'd88extract: \nSAFE.TXT: nothing could be read (track absent)\n');
  assert.deepEqual(await page.$$eval('#messages li', (items) => items.map((item) => item.textContent)),
                   ['d88extract: 0A 53 41 46 45 2E 54 58 54 (bytes): nothing could be read (track absent)']);
  // The listing is saved as the very bytes d88extract wrote, carriage
  // return and all.
  const listing = await download(page, () => page.click('#save-listing'));
  assert.equal(listing.name, 'hostile-listing.txt');
  assert.ok(listing.bytes.equals(native.listingBytes));
  assert.ok(native.listingBytes.includes('CR\rNAME'));
  // The zip says which names Windows cannot use.
  // The zip says which names Windows cannot use, as d88info says them.
  const windows = report.entries
    .filter((entry) => entry.windows_refuses && native.files.has(entry.name))
    .map((entry) => shownName(entry.name, entry.name_hex));
  assert.ok(windows.includes('43 52 0D 4E 41 4D 45 (bytes)') && windows.includes('CON'));
  assert.equal(await page.textContent('#zip-note'),
               `The zip keeps every name as it is, but Windows cannot use these: ${windows.join(', ')}. ` +
               'Unpacked on Windows, such a file is left out or renamed.');
  // A file the browser saves under another name says which.
  for (const [entry, name, saved] of [[5, '<i', '_i'], [6, 'END.', 'END'], [2, 'CON', '_CON'],
                                      [0, 'a\\..\\..\\b', 'a_.._.._b'], [9, 'SAFE.TXT', 'SAFE.TXT']]) {
    const one = await download(page, () =>
      page.click(`#catalogue tr[data-entry="${entry}"] button.download`));
    assert.equal(one.name, saved);
    assert.ok(one.bytes.equals(native.files.get(name)), `${name} differs`);
    assert.equal(await page.textContent('#status'), saved === name ? `Saved ${name}.`
      : `Saved ${name} as ${saved}: browsers do not keep such names as they are.`);
  }
  // Shift_JIS text, and a file longer than the preview.
  const text = await preview(page, 11);
  assert.equal(text.kind, 'text');
  assert.equal(text.text, '日本語のテキスト。\r\nText in Shift_JIS.\r\n');
  const big = await preview(page, 12);
  assert.equal(big.kind, 'dump');
  assert.equal(big.about, 'Entry 12, BIG.BIN: bytes in hexadecimal, 71680 bytes; the first 64 KiB are shown.');
  const lines = big.text.split('\n');
  assert.equal(lines.length, 4096);
  assert.equal(lines[4095], hexLine(native.files.get('BIG.BIN'), 65520));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('an entry named as the image is extracted, as d88info says', async () => {
  const page = await openPage();
  const path = images['GAME.D88'];
  await give(page, [path]);
  const native = await expectWholeRun(page, [path], ['GAME.D88'], 'GAME.zip');
  assert.ok(native.files.has('GAME.D88'));
  assert.equal(await page.textContent('#catalogue tr[data-entry="0"] td:nth-child(7)'), 'ok');
  assert.equal(native.status, 'Extracted 2 files, every one whole.');
  await page.context().close();
});

test('a damaged image: verdicts, messages and what could be saved', async () => {
  const page = await openPage();
  await give(page, [images['damaged.d88']]);
  const native = await expectWholeRun(page, [images['damaged.d88']], ['damaged.d88'], 'damaged.zip');
  assert.match(await page.textContent('#catalogue-summary'),
               /cannot be read whole \(sector not found; 1024 of 2048 bytes read\)/);
  assert.match(await page.textContent('#messages'),
               /catalogue of Disk A: only 1024 of 2048 bytes could be read/);
  assert.match(native.status,
               /^Extracted 3 files; the catalogue cannot be read whole and 3 entries did not extract whole/);
  await page.context().close();
});

test('a disk of another system: what track 1 holds and what the catalogue needs', async () => {
  const page = await openPage();
  await give(page, [images['other.d88']]);
  const native = await expectWholeRun(page, [images['other.d88']], ['other.d88'], 'other.zip');
  assert.equal(await page.textContent('#diagnosis'),
               'The catalogue of Disk A cannot be read whole (first sector not found). ' +
               'It needs sectors 1 and 2 of track 1, 1,024 bytes each.' +
               'Track 1 of Disk A holds 16 sectors of 256 bytes (numbered 1–16).' +
               'A disk whose track 1 holds no sector of that size was most likely ' +
               'formatted for another system: its files are not catalogued this way.');
  assert.equal(native.status,
               'Nothing was extracted: the catalogue of Disk A cannot be read (see why below).');
  await page.context().close();
});

test('real disks of other systems, joined: the same diagnosis', async (t) => {
  const names = ['disk-a-hubasic-2d.d88', 'disk-b-cpm-2d.d88'];
  const found = names.map((name) => join(options['real-images'], name));
  if (options['real-images'] === '' || !found.every((path) => existsSync(path))) {
    t.skip(`no real images in ${options['real-images'] || '(no folder given)'}`);
    return;
  }
  const path = join(scratch, 'two-disks.d88');
  writeFileSync(path, Buffer.concat(found.map((one) => readFileSync(one))));
  const page = await openPage();
  await give(page, [path]);
  const native = await expectWholeRun(page, [path], ['two-disks.d88'], 'two-disks.zip');
  assert.match(await page.textContent('#diagnosis'),
               /Track 1 of Disk A holds 16 sectors of 256 bytes \(numbered 1–16\)\./);
  assert.equal(native.status,
               'Nothing was extracted: the catalogue of Disk A cannot be read (see why below).');
  await page.context().close();
});

test('a gzip file is unpacked first; one that is cut short or damaged is refused', async () => {
  const page = await openPage();
  await watchProgress(page);
  await give(page, [images['sample.d88.gz']]);
  const size = readFileSync(images['sample.d88.gz']).length;
  const seen = await page.evaluate(() => window.progressSeen);
  assert.ok(seen.some(([label, value, max]) =>
    label === 'Unpacking sample.d88.gz' && value === size && max === size));
  // Each step shows as it begins: the last figures of unpacking are not left
  // standing while the programs run.
  const labels = seen.map(([label]) => label);
  assert.ok(labels.lastIndexOf('Extracting') > labels.lastIndexOf('Unpacking sample.d88.gz'));
  const unpacked = Math.round(readFileSync(images['sample.d88']).length / 1024);
  assert.match(await page.textContent('#status'), new RegExp(
    `^sample\\.d88\\.gz was packed with gzip: unpacked it to ${unpacked} KiB\\. Extracted 4 files`));
  await expectWholeRun(page, [images['sample.d88']], ['sample.d88'], 'sample.zip');
  await give(page, [images['members.d88.gz']]);
  await expectWholeRun(page, [images['sample.d88']], ['members.d88'], 'members.zip');
  for (const [name, why] of [
    ['trailing.d88.gz', 'other bytes follow the end of the gzip data'],
    ['member-crc.d88.gz', 'its CRC-32 does not match the unpacked data: the file is damaged'],
    ['broken.d88.gz', 'the gzip data ends early'],
    ['crc.d88.gz', 'its CRC-32 does not match the unpacked data: the file is damaged'],
    ['length.d88.gz', 'its length field does not match the unpacked data: the file is damaged'],
    ['altered.d88.gz', 'its CRC-32 does not match the unpacked data: the file is damaged'],
  ]) {
    await give(page, [images[name]]);
    assert.equal(await page.textContent('#alert'),
                 `${name} looks like a gzip file, but it cannot be unpacked: ${why}.`);
    assert.ok(await page.isHidden('#catalogue-section'));
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('unpacking stops at 2 GiB, and Stop stops it sooner', async () => {
  const page = await openPage();
  await give(page, [images['bomb.d88.gz']]);
  assert.equal(await page.textContent('#alert'),
               'bomb.d88.gz looks like a gzip file, but it cannot be unpacked: it unpacks ' +
               'to more than 2 GiB, and no image the programs can read is larger: ' +
               'unpacking stopped there.');
  await page.setInputFiles('#file-input', [images['bomb.d88.gz']]);
  await page.waitForSelector('#stop', { state: 'visible' });
  await page.click('#stop');
  assert.equal(await page.getAttribute('body', 'aria-busy'), 'false');
  assert.equal(await page.textContent('#status'), 'Stopped.');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'choose');
  await give(page, [images['sample.d88']]);
  assert.equal(await page.textContent('#status'), 'Extracted 4 files, every one whole.');
  await page.context().close();
});

test('images that begin as zip or gzip files do are read as images', async () => {
  const page = await openPage();
  for (const name of ['pk.d88', 'gz.d88']) {
    await give(page, [images[name]]);
    const native = await expectWholeRun(page, [images[name]], [name], name.replace('.d88', '.zip'));
    assert.equal(native.status,
                 `${name} begins as packed data does, but reads as a D88 image: read it as one. ` +
                 'Extracted 1 file, every one whole.');
  }
  await page.context().close();
});

test('what is not a two-disk image says so', async () => {
  const page = await openPage();
  const cases = [
    [[images['tiny.txt']], /^tiny\.txt is not a D88 image: no disk was found in it\./],
    [[images['notes.txt']], new RegExp('^Only one disk was found, in notes\\.txt: .*' +
      'notes\\.txt is probably not a D88 image: its header says the disk holds ' +
      '543,519,329 bytes, but the file holds 1,800\\.')],
    [[images['sample-a.d88']], /^Only one disk was found, in sample-a\.d88: an image needs Disk A and Disk B/],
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
  // Its headers, catalogue and files lie in a few stretches of the file.
  const read = reading[reading.length - 1][1];
  assert.ok(read > 0 && read <= 8 * 2 ** 20, `${read} bytes read`);
  // Too large to edit here, and it says so.
  const size = statSync(images['large.d88']).size.toLocaleString('en');
  assert.equal(await page.textContent('#edit-note'),
               `Editing is off for these images: they hold ${size} bytes, more than the ` +
               '256 MiB (268,435,456 bytes) the page edits in all, as each edit holds a copy ' +
               'of them in memory. Everything else works as usual.');
  assert.ok(await page.isHidden('#edit-tools'));
  assert.equal(await page.$('#catalogue .replace, #catalogue .rename, #catalogue .delete'), null);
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
  // On to the first row's preview, and open it with the keyboard.
  for (let i = 0; i < 20 && !(await page.evaluate(() =>
    document.activeElement.classList.contains('preview'))); ++i) {
    await page.keyboard.press('Tab');
  }
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'preview');
  assert.match(await page.textContent('#preview p'), /^Entry 0, HELLO\.TXT: text/);
  await page.context().close();
});

test('readable at 200 % zoom: nothing wider than the window', async () => {
  // A 1280-pixel window at 200 % lays the page out in 640 CSS pixels.
  const page = await openPage({ viewport: { width: 640, height: 800 }, deviceScaleFactor: 2 });
  await give(page, [images['hostile.d88']]);
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
  assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in ${widths[1]}`);
  // No table scrolls sideways, and every button of every row is in view.
  const regions = await page.$$eval('.scroll', (boxes) =>
    boxes.map((box) => [box.scrollWidth, box.clientWidth]));
  for (const [scroll, client] of regions) assert.ok(scroll <= client, `${scroll} px in ${client}`);
  const rights = await page.$$eval('#catalogue button', (buttons) =>
    buttons.map((button) => button.getBoundingClientRect().right));
  assert.ok(rights.length > 0 && rights.every((right) => right <= widths[1]), `${rights}`);
  await page.screenshot({ path: join(options.out, 'd88extract-200-percent.png'), fullPage: true });
  await page.context().close();
});

// --- Editing --------------------------------------------------------------------

// d88put run natively on a copy of image (bytes), as the page runs it: the
// files given in the folder it takes files from, the result written with
// -o. Answers {status, stderr, bytes}.
function nativePut(image, args, files = {}) {
  const folder = mkdtempSync(join(scratch, 'put-'));
  mkdirSync(join(folder, 'in'));
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, 'in', name), bytes);
  writeFileSync(join(folder, 'image.d88'), image);
  const run = spawnSync(join(options.tools, 'd88put'),
                        ['-C', 'in', '-o', 'out.d88', ...args, '--', 'image.d88'],
                        { cwd: folder, env: environment });
  return { status: run.status, stderr: run.stderr.toString('utf8'),
           bytes: run.status === 0 ? readFileSync(join(folder, 'out.d88')) : null };
}

// The image as the page saves it now.
async function savedImage(page) {
  return download(page, () => page.click('#save-image'));
}

// Writes bytes into a folder of their own under name; answers the path.
function fileOf(name, bytes) {
  const path = join(mkdtempSync(join(scratch, 'file-')), name);
  writeFileSync(path, bytes);
  return path;
}

// The tables after an edit hold what d88info says of the image the native
// d88put made, under the name the page gave it.
async function expectTablesOf(page, bytes, name) {
  await expectTables(page, nativeReport([fileOf(name, bytes)]), [name]);
}

async function rename(page, entry, name) {
  await page.click(`#catalogue tr[data-entry="${entry}"] .rename`);
  await page.fill(`#catalogue tr[data-entry="${entry}"] input.rename-input`, name);
  await page.press(`#catalogue tr[data-entry="${entry}"] input.rename-input`, 'Enter');
  await idle(page);
}

async function replace(page, entry, path) {
  const chosen = page.waitForEvent('filechooser');
  await page.click(`#catalogue tr[data-entry="${entry}"] .replace`);
  await (await chosen).setFiles(path);
  await idle(page);
}

const changeMarks = (page) => page.$$eval('#catalogue tr[data-change]', (rows) =>
  rows.map((row) => [row.dataset.entry, row.dataset.change]));

test('a round trip on a full image: replace, rename, delete, undo, redo, add, save', async () => {
  const page = await openPage({ viewport: { width: 1100, height: 900 } });
  const original = readFileSync(images['full.d88']);
  await give(page, [images['full.d88']]);
  let now = (await savedImage(page)).bytes;
  assert.ok(now.equals(original));
  const shot = (name) => page.screenshot({ path: join(options.out, `d88extract-edit-${name}.png`),
                                           fullPage: true });
  // Each step: what the page saves equals what the native d88put makes with
  // the same run on the image before, and differs from it.
  const expectStep = async (args, files, what) => {
    const native = nativePut(now, args, files);
    assert.equal(native.status, 0, native.stderr);
    const saved = await savedImage(page);
    assert.equal(saved.name, 'full.d88');
    assert.ok(!native.bytes.equals(now), `${what} changed nothing`);
    assert.ok(saved.bytes.equals(native.bytes), `${what}: the page's image differs`);
    await expectTablesOf(page, native.bytes, 'full.d88');
    const before = now;
    now = native.bytes;
    return before;
  };
  // The image is nearly full: a shorter file goes in place.
  const text = Buffer.from('A shorter file than the one it replaces.\r\n'.repeat(70));
  await replace(page, 5, fileOf('shorter.txt', text));
  assert.equal(await page.textContent('#status'),
               'Replaced the file of entry 5 (FILE005) with shorter.txt. ' +
               'Extracted 118 files, every one whole.');
  await expectStep([], { FILE005: text }, 'the replace');
  assert.deepEqual(await changeMarks(page), [['5', 'changed']]);
  await shot('1-replace');
  await rename(page, 7, 'RENAMED');
  await expectStep(['--rename=#7/RENAMED'], {}, 'the rename');
  assert.deepEqual(await changeMarks(page), [['7', 'changed']]);
  assert.equal(await page.textContent('#catalogue tr[data-entry="7"] td:nth-child(2)'), 'RENAMED');
  await shot('2-rename');
  await page.click('#catalogue tr[data-entry="9"] .delete');
  await idle(page);
  const beforeDelete = await expectStep(['--delete=#9'], {}, 'the delete');
  const afterDelete = now;
  assert.equal(await page.textContent('#changes'), 'No longer in use: entry 9 (FILE009).');
  assert.equal(await page.$('#catalogue tr[data-entry="9"]'), null);
  await shot('3-delete');
  // Undo gives back the bytes before the delete, redo those after it.
  await page.click('#undo');
  await idle(page);
  assert.ok((await savedImage(page)).bytes.equals(beforeDelete));
  assert.deepEqual(await changeMarks(page), [['9', 'added']]);
  await expectTablesOf(page, beforeDelete, 'full.d88');
  await page.click('#redo');
  await idle(page);
  assert.ok((await savedImage(page)).bytes.equals(afterDelete));
  assert.equal(await page.getAttribute('#redo', 'disabled'), '');
  // The added file takes the entry and the sectors the delete freed.
  const added = Buffer.alloc(5000, 0x41);
  await page.setInputFiles('#add-files', fileOf('ADDED.TXT', added));
  await idle(page);
  await expectStep(['--add=ADDED.TXT'], { 'ADDED.TXT': added }, 'the add');
  assert.deepEqual(await changeMarks(page), [['9', 'added']]);
  assert.equal(await page.textContent('#catalogue tr[data-entry="9"] td:nth-child(2)'), 'ADDED.TXT');
  await shot('4-add');
  // Four edits, undone one by one, give back the image as it was opened.
  for (let i = 0; i < 4; ++i) {
    await page.click('#undo');
    await idle(page);
  }
  assert.equal(await page.getAttribute('#undo', 'disabled'), '');
  assert.ok((await savedImage(page)).bytes.equals(original));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a new 2DD image with two files added extracts to those files, padded', async () => {
  const page = await openPage();
  await page.selectOption('#new-media', '2DD');
  await page.click('#new-image');
  await settled(page);
  assert.equal(await page.textContent('#catalogue-summary'), '0 entries in use, 118 free.');
  assert.match(await page.textContent('#disks tbody'), /2DD \(0x10\)/);
  // The blank image is d88new's.
  const folder = mkdtempSync(join(scratch, 'new-'));
  execFileSync(join(options.tools, 'd88new'), ['--media=2DD', 'blank.d88'], { cwd: folder });
  assert.ok((await savedImage(page)).bytes.equals(readFileSync(join(folder, 'blank.d88'))));
  const files = { 'ONE.TXT': Buffer.from('One file.\n'), 'TWO.BIN': Buffer.alloc(3000, 0xa5) };
  const paths = Object.entries(files).map(([name, bytes]) => fileOf(name, bytes));
  await page.setInputFiles('#add-files', paths);
  await idle(page);
  assert.equal(await page.textContent('#catalogue-summary'), '2 entries in use, 116 free.');
  assert.deepEqual(await changeMarks(page), [['0', 'added'], ['1', 'added']]);
  const saved = await savedImage(page);
  assert.equal(saved.name, 'new.d88');
  assert.equal(await page.textContent('#status'),
               'Saved the image as new.d88, where the browser saves downloads.');
  const native = nativeExtraction([fileOf('new.d88', saved.bytes)]);
  assert.equal(native.status, 0);
  assert.deepEqual([...native.files.keys()].sort(), Object.keys(files));
  for (const [name, bytes] of Object.entries(files)) {
    const padded = Buffer.alloc(Math.ceil(bytes.length / 1024) * 1024);
    bytes.copy(padded);
    assert.ok(native.files.get(name).equals(padded), `${name} differs`);
  }
  await page.screenshot({ path: join(options.out, 'd88extract-new-image.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a refused rename leaves the image as it was and says why beside the row', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  const original = readFileSync(images['sample.d88']);
  for (const name of ['TOOLONGNAME.TXT', 'A B', 'データ', '']) {
    // What d88put says of it, in its own words.
    const native = nativePut(original, [`--rename=#0/${name}`]);
    assert.equal(native.status, 2);
    const reason = native.stderr.split('\n')[0].replace(/^.*: cannot rename [^:]*: /, '');
    await rename(page, 0, name);
    const row = '#catalogue tr[data-entry="0"]';
    assert.equal(await page.textContent(`${row} .refusal`),
                 `Not renamed: ${reason}. The image is unchanged.`);
    assert.equal(await page.textContent('#status'),
                 `Entry 0 was not renamed: ${reason}. The image is unchanged.`);
    assert.equal(await page.inputValue(`${row} input.rename-input`), name);
    await page.screenshot({ path: join(options.out, 'd88extract-refused-rename.png') });
    // Escape puts the row back, and the focus on its Rename.
    await page.press(`${row} input.rename-input`, 'Escape');
    assert.equal(await page.textContent(`${row} td:nth-child(2)`), 'HELLO.TXT');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'rename');
  }
  assert.deepEqual(await page.$$eval('#catalogue tr', (rows) =>
    rows.filter((row) => row.classList.contains('changed')).length), 0);
  assert.ok((await savedImage(page)).bytes.equals(original));
  assert.equal(await page.textContent('#edit-state'), 'No edits yet.');
  await page.context().close();
});

test('kanji that code page 932 spells twice are renamed to the bytes d88put writes natively', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  let now = readFileSync(images['sample.d88']);
  // Each has a second code in the NEC-selected rows 0xED and 0xEE; the
  // programs write the IBM extension code (0xFA to 0xFC) on every host.
  for (const [name, bytes] of [['髙橋', 'fbfc8bb4'], ['纊', 'fa5c'], ['﨑', 'fab1']]) {
    const native = nativePut(now, [`--rename=#0/${name}`]);
    assert.equal(native.status, 0, native.stderr);
    await rename(page, 0, name);
    const saved = (await savedImage(page)).bytes;
    assert.ok(saved.equals(native.bytes), `${name}: the page's image differs`);
    assert.ok(saved.includes(Buffer.from(bytes, 'hex')), `${name} is not ${bytes}`);
    now = native.bytes;
  }
  await page.context().close();
});

test('rows whose name is refused or shared cannot be replaced, and say why', async () => {
  const page = await openPage();
  await give(page, [images['names.d88']]);
  const off = async (entry) => page.$eval(`#catalogue tr[data-entry="${entry}"]`, (row) => [
    row.querySelector('.replace').disabled, row.querySelector('.replace-off')?.textContent ?? null]);
  assert.deepEqual(await off(0), [false, null]);
  assert.deepEqual(await off(7), [true, 'Replace is off: its name cannot be a file\'s name ' +
                                        '(begins with \'.\'). Rename it first.']);
  assert.deepEqual(await off(5), [true, 'Replace is off: its name cannot be a file\'s name ' +
                                        '(not a file name on this host). Rename it first.']);
  assert.deepEqual(await off(9), [true, 'Replace is off: entry 10 gives the same file. Rename it first.']);
  assert.deepEqual(await off(10), [true, 'Replace is off: entry 9 gives the same file. Rename it first.']);
  // A file dropped on such a row is refused, not added, and said at the row.
  await dropFiles(page, '#catalogue tr[data-entry="7"]', [['X.TXT', 'x']]);
  assert.equal(await page.textContent('#catalogue tr[data-entry="7"] .row-message'),
               'The file of entry 7 cannot be replaced: ' +
               'its name cannot be a file\'s name (begins with \'.\'). Rename it first.');
  assert.equal(await page.getAttribute('body', 'aria-busy'), 'false');
  // Renamed, the shared name is no longer shared.
  await rename(page, 9, 'SAME2');
  assert.deepEqual(await off(9), [false, null]);
  assert.deepEqual(await off(10), [false, null]);
  await page.context().close();
});

test('a .gz image is edited as the image it unpacks to, and saved unpacked', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88.gz']]);
  await page.click('#catalogue tr[data-entry="1"] .delete');
  await idle(page);
  const native = nativePut(readFileSync(images['sample.d88']), ['--delete=#1']);
  const saved = await savedImage(page);
  assert.equal(saved.name, 'sample.d88');
  assert.ok(saved.bytes.equals(native.bytes));
  await page.context().close();
});

test('names of files added are composed (NFC), and dropped files are added or opened', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  // "ガ" decomposed, as macOS names files: カ and the combining voiced mark.
  const decomposed = 'カ\u3099.TXT';
  const bytes = Buffer.from('Dakuten.\n');
  await page.setInputFiles('#add-files', fileOf(decomposed, bytes));
  await idle(page);
  const native = nativePut(readFileSync(images['sample.d88']), ['--add=ガ.TXT'], { 'ガ.TXT': bytes });
  assert.equal(native.status, 0, native.stderr);
  assert.ok((await savedImage(page)).bytes.equals(native.bytes));
  assert.equal(await page.textContent('#catalogue tr[data-entry="4"] td:nth-child(2)'), 'ガ.TXT');
  // Dropped on the page, a file not named as an image is added; dropped on a
  // row, it replaces that entry's file.
  const drop = async (selector, files) => {
    await dropFiles(page, selector, files);
    await idle(page);
  };
  await drop('#drop', [['DROPPED', 'Dropped here.\n']]);
  assert.equal(await page.textContent('#catalogue tr[data-entry="5"] td:nth-child(2)'), 'DROPPED');
  await drop('#catalogue tr[data-entry="3"]', [['whatever.txt', 'New notes.\n']]);
  assert.equal(await page.textContent('#status'),
               'Replaced the file of entry 3 (NOTES) with whatever.txt. ' +
               'Extracted 6 files, every one whole.');
  await drop('#drop', [['a.txt', 'a'], ['b.d88', 'b']]);
  assert.match(await page.textContent('#alert'), /not both at once/);
  // Leaving with edits not saved asks first.
  const asked = page.waitForEvent('dialog');
  await page.close({ runBeforeUnload: true });
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('what d88put refuses of a replace or an add is said, and nothing changes', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  const original = readFileSync(images['sample.d88']);
  const huge = Buffer.alloc(300 * 1024, 0x31);
  await replace(page, 0, fileOf('huge.bin', huge));
  const native = nativePut(original, [], { 'HELLO.TXT': huge });
  assert.equal(native.status, 2);
  const said = native.stderr.split('\n').filter((line) => line !== '' && !/nothing written/.test(line))
    .map((line) => ` ${line.replace(/^d88put: /, '')}.`);
  const refused = 'The file of entry 0 (HELLO.TXT) was not replaced. The image is unchanged. ' +
    `It was refused:${said.join('')}`;
  assert.equal(await page.textContent('#catalogue tr[data-entry="0"] .row-message'), refused);
  assert.equal(await page.textContent('#status'), refused);
  // A name d88put refuses gets a field for another; its reason is said
  // beside it.
  await page.setInputFiles('#add-files', fileOf('HAS SPACE', Buffer.from('x')));
  await idle(page);
  assert.match(await page.textContent('#status'), /HAS SPACE: cannot add: the name holds a space\.$/);
  assert.match(await page.textContent('#add-offer'), /HAS SPACE \(the name holds a space\)/);
  assert.equal(await page.inputValue('input.add-name-input'), 'HAS SPACE');
  // A control character in a name shows as the tables show one: the name's
  // bytes in hexadecimal.
  await dropFiles(page, '#drop', [['A\u0001B', 'x']]);
  await idle(page);
  assert.match(await page.textContent('#status'),
               /^A\u0001B was not added\. The image is unchanged\. It was refused: 41 01 42 \(bytes\): cannot add: the name holds a control character\.$/);
  assert.equal(await page.inputValue('input.add-name-input'), '');
  // A file to replace with that has gone since it was chosen cannot be
  // read, as natively; the browser hands it over as an empty file.
  const gone = fileOf('gone.txt', Buffer.from('Gone.\n'));
  await page.evaluate(() => document.body.append(Object.assign(document.createElement('input'),
                                                               { type: 'file', id: 'probe' })));
  await page.setInputFiles('#probe', gone);
  unlinkSync(gone);
  const transfer = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(document.getElementById('probe').files[0]);
    return data;
  });
  await page.dispatchEvent('#catalogue tr[data-entry="0"]', 'drop', { dataTransfer: transfer });
  await idle(page);
  assert.equal(await page.textContent('#catalogue tr[data-entry="0"] .row-message'),
               'The file of entry 0 (HELLO.TXT) was not replaced. The image is unchanged. ' +
               'It was refused: HELLO.TXT: cannot read: No such file or directory.');
  assert.ok((await savedImage(page)).bytes.equals(original));
  await page.context().close();
});

test('the keyboard alone: rename an entry, undo it', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  await page.focus('#catalogue tr[data-entry="3"] .rename');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'rename-input');
  await page.keyboard.type('MEMO');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(await page.textContent('#catalogue tr[data-entry="3"] td:nth-child(2)'), 'MEMO');
  assert.equal(await page.evaluate(() =>
    document.activeElement.closest('tr')?.dataset.entry + document.activeElement.className), '3rename');
  assert.equal(await page.textContent('#edit-state'), '1 edit in force, not saved yet.');
  await page.focus('#undo');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(await page.textContent('#catalogue tr[data-entry="3"] td:nth-child(2)'), 'NOTES');
  assert.equal(await page.textContent('#status'),
               'Undid: rename entry 3 (NOTES). Extracted 4 files, every one whole.');
  // Nothing is left to undo: the focus moves on to Redo.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'redo');
  // A delete leaves the focus on the next row's Delete.
  await page.focus('#catalogue tr[data-entry="1"] .delete');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(await page.evaluate(() =>
    document.activeElement.closest('tr')?.dataset.entry + document.activeElement.className), '2delete');
  await page.context().close();
});

test('two image files are edited together and saved as one zip holding both', async () => {
  const a = images['sample-a.d88'];
  const b = images['sample-b.d88'];
  const page = await openPage();
  await give(page, [b, a]);
  // NOTES lies on Disk B: deleting it changes both files.
  await page.click('#catalogue tr[data-entry="3"] .delete');
  await idle(page);
  const folder = mkdtempSync(join(scratch, 'two-'));
  const run = spawnSync(join(options.tools, 'd88put'),
                        ['--delete=#3', '-o', 'a.d88', '-o', 'b.d88', '--', a, b],
                        { cwd: folder, env: environment });
  assert.equal(run.status, 0, run.stderr.toString());
  const zip = await savedImage(page);
  assert.equal(zip.name, 'sample-a-images.zip');
  assert.equal(await page.textContent('#status'), 'Saved the image as sample-a-images.zip, ' +
               'where the browser saves downloads. The files you opened are unchanged.');
  const unpacked = unzipSync(new Uint8Array(zip.bytes));
  assert.deepEqual(Object.keys(unpacked), ['sample-a.d88', 'sample-b.d88']);
  for (const [name, path] of [['sample-a.d88', 'a.d88'], ['sample-b.d88', 'b.d88']]) {
    const native = readFileSync(join(folder, path));
    assert.ok(Buffer.from(unpacked[name]).equals(native), `${name} differs`);
    assert.ok(!native.equals(readFileSync(name === 'sample-a.d88' ? a : b)));
  }
  await page.context().close();
});

test('an image of 40 MiB, read in blocks, is edited as natively', async () => {
  // The sample with Disk A's size field at 40 MiB, so Disk B lies at its
  // end: the page reads it in blocks rather than whole, and d88put's copy
  // of it grows in the page's own file node.
  const sample = readFileSync(images['sample.d88']);
  const split = sample.readUInt32LE(0x1c);
  const image = Buffer.alloc((40 << 20) + sample.length - split);
  sample.copy(image, 0, 0, split);
  image.writeUInt32LE(40 << 20, 0x1c);
  sample.copy(image, 40 << 20, split);
  const path = fileOf('forty.d88', image);
  const page = await openPage();
  await give(page, [path]);
  await page.click('#catalogue tr[data-entry="2"] .delete');
  await idle(page);
  await rename(page, 0, 'FIRST');
  const deleted = nativePut(image, ['--delete=#2']);
  const renamed = nativePut(deleted.bytes, ['--rename=#0/FIRST']);
  assert.ok((await savedImage(page)).bytes.equals(renamed.bytes));
  await page.click('#undo');
  await idle(page);
  assert.ok((await savedImage(page)).bytes.equals(deleted.bytes));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// --- What the page keeps -----------------------------------------------------

// d88put run natively with -o on copies of images (each a Buffer, in a folder
// of its own): the bytes of each output.
function nativePutFiles(images, args) {
  const folder = mkdtempSync(join(scratch, 'puts-'));
  const paths = images.map((bytes) => fileOf('image.d88', bytes));
  const outputs = paths.map((_, i) => join(folder, `out${i}.d88`));
  const run = spawnSync(join(options.tools, 'd88put'),
                        [...args, ...outputs.flatMap((out) => ['-o', out]), '--', ...paths],
                        { cwd: folder, env: environment });
  assert.equal(run.status, 0, run.stderr.toString());
  return outputs.map((out) => readFileSync(out));
}

test('two image files of one name are shown and saved apart', async () => {
  const sample = readFileSync(images['sample.d88']);
  const a = readFileSync(images['sample-a.d88']);
  const b = readFileSync(images['sample-b.d88']);
  const twice = fileOf('twice.d88', sample);
  for (const { what, paths, shown, bytes } of [
    { what: 'two folders', paths: [fileOf('disk.d88', a), fileOf('disk.d88', b)],
      shown: ['disk.d88', 'disk (2).d88'], bytes: [a, b] },
    { what: 'a file and its .gz', paths: [fileOf('pair.d88', a), fileOf('pair.d88.gz', gzipSync(b))],
      shown: ['pair.d88', 'pair (2).d88'], bytes: [a, b] },
    { what: 'one file twice', paths: [twice, twice], shown: ['twice.d88', 'twice (2).d88'],
      bytes: [sample, sample] },
  ]) {
    const page = await openPage();
    await give(page, paths);
    assert.deepEqual(await page.$$eval('#disks tbody tr', (rows) =>
      [...new Set(rows.map((row) => row.cells[1].innerText.trim()))]), shown, what);
    // NOTES lies on Disk B.
    await page.click('#catalogue tr[data-entry="3"] .delete');
    await idle(page);
    const zip = await savedImage(page);
    const name = `${shown[0].replace(/\.d88$/, '')}-images.zip`;
    assert.equal(zip.name, name, what);
    assert.equal(await page.textContent('#status'), `Saved the image as ${name}, where the ` +
                 'browser saves downloads. The files you opened are unchanged.');
    const folder = mkdtempSync(join(scratch, 'unzip-'));
    writeFileSync(join(folder, name), zip.bytes);
    execFileSync('unzip', ['-q', join(folder, name), '-d', join(folder, 'images')],
                 { env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.deepEqual(readdirSync(join(folder, 'images')).sort(), [...shown].sort(), what);
    const native = nativePutFiles(bytes, ['--delete=#3']);
    shown.forEach((member, i) => {
      assert.ok(readFileSync(join(folder, 'images', member)).equals(native[i]), `${what}: ${member}`);
    });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test('a file changed on disk: said before the first edit, the page’s own bytes saved after', async () => {
  const sample = readFileSync(images['sample.d88']);
  const later = new Date(Date.now() + 60000);
  // After the first edit the page holds the image: a file saved over with
  // the same bytes, or with others, changes nothing of what it saves.
  const page = await openPage();
  const path = fileOf('roomy.d88', sample);
  await give(page, [path]);
  await page.click('#catalogue tr[data-entry="3"] .delete');
  await idle(page);
  utimesSync(path, later, later);
  await rename(page, 0, 'FIRST');
  writeFileSync(path, Buffer.alloc(sample.length));
  const saved = await savedImage(page);
  assert.equal(await page.textContent('#status'), 'Saved the image as roomy.d88, where the ' +
               'browser saves downloads. The file you opened is unchanged.');
  assert.equal(await page.textContent('#edit-state'), '2 edits in force, all saved.');
  const deleted = nativePut(sample, ['--delete=#3']);
  assert.ok(saved.bytes.equals(nativePut(deleted.bytes, ['--rename=#0/FIRST']).bytes));
  await page.context().close();
  // Before it, the next read says so, and shows nothing of what it was.
  for (const [name, change, action, why] of [
    ['changed.d88', (file) => utimesSync(file, later, later),
     (one) => one.click('#catalogue tr[data-entry="3"] .delete'),
     'the file changed on disk since it was opened: open it again'],
    ['gone.d88', (file) => unlinkSync(file), (one) => one.click('#save-image'),
     'the file is no longer where it was opened: open it again'],
  ]) {
    const one = await openPage();
    const file = fileOf(name, sample);
    await give(one, [file]);
    change(file);
    await action(one);
    await idle(one);
    assert.equal(await one.textContent('#alert'), `${name}: ${why}.`);
    assert.ok(await one.isHidden('#catalogue-section'));
    assert.deepEqual(one.errors, []);
    await one.context().close();
  }
});

test('files added keep the order given, whatever their names', async () => {
  const blank = fileOf('blank.d88', Buffer.alloc(0));
  execFileSync(join(options.tools, 'd88new'), ['--force', blank]);
  const names = ['B', '10', '9', 'A', 'toString', '__proto__'];
  const files = Object.fromEntries(names.map((name, i) => [name, Buffer.from(`File ${i}.\n`)]));
  const page = await openPage();
  await give(page, [blank]);
  await page.setInputFiles('#add-files', names.map((name) => fileOf(name, files[name])));
  await idle(page);
  const native = nativePut(readFileSync(blank), names.map((name) => `--add=${name}`), files);
  assert.equal(native.status, 0, native.stderr);
  assert.ok((await savedImage(page)).bytes.equals(native.bytes));
  assert.deepEqual(await page.$$eval('#catalogue tbody tr', (rows) =>
    rows.map((row) => row.cells[1].innerText.trim())), names);
  await page.context().close();
});

test('a write-protected disk is shown, said before the first edit, and edited when asked', async () => {
  const image = Buffer.from(readFileSync(images['sample.d88']));
  image[0x1a] = 0x10;  // Disk A's header marks it write-protected
  const path = fileOf('protected.d88', image);
  const page = await openPage();
  await give(page, [path]);
  await expectTables(page, nativeReport([path]), ['protected.d88']);
  assert.equal(await page.textContent('#edit-note'),
               'Editing is off: Disk A is marked write-protected, and such a disk is written ' +
               'only when you say so. Ignore the mark and edit');
  assert.equal(await page.$('#catalogue .delete'), null);
  await page.click('#ignore-write-protect');
  await page.click('#catalogue tr[data-entry="3"] .delete');
  await idle(page);
  const native = nativePut(image, ['--ignore-write-protect', '--delete=#3']);
  assert.equal(native.status, 0, native.stderr);
  assert.ok((await savedImage(page)).bytes.equals(native.bytes));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('an image of 256 MiB and a byte is not edited, and says so in bytes', async () => {
  // The sample with Disk A's size field such that Disk B ends the file.
  const sample = readFileSync(images['sample.d88']);
  const split = sample.readUInt32LE(0x1c);
  const size = 2 ** 28 + 1;
  const image = Buffer.alloc(size);
  sample.copy(image, 0, 0, split);
  image.writeUInt32LE(size - (sample.length - split), 0x1c);
  sample.copy(image, size - (sample.length - split), split);
  const page = await openPage();
  await give(page, [fileOf('limit.d88', image)]);
  assert.equal(await page.textContent('#edit-note'),
               'Editing is off for these images: they hold 268,435,457 bytes, more than the ' +
               '256 MiB (268,435,456 bytes) the page edits in all, as each edit holds a copy ' +
               'of them in memory. Everything else works as usual.');
  await page.context().close();
});

// --- Where the eye is -----------------------------------------------------------

// Whether the element's box lies inside the window.
const inView = (page, selector) => page.$eval(selector, (node) => {
  const box = node.getBoundingClientRect();
  return box.height > 0 && box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight &&
         box.right <= innerWidth;
});

// Nothing is wider than its box: the page, the tables' regions, and every
// control in them and in the bar.
async function expectNoOverflow(page, what) {
  const found = await page.evaluate(() => {
    const wide = [];
    if (document.documentElement.scrollWidth > innerWidth) wide.push('page');
    for (const box of document.querySelectorAll('.scroll')) {
      if (box.scrollWidth > box.clientWidth) wide.push(`.scroll ${box.scrollWidth}/${box.clientWidth}`);
    }
    for (const node of document.querySelectorAll('#catalogue button, #catalogue input, ' +
                                                 '#catalogue .row-message, #action-bar *')) {
      const box = node.getBoundingClientRect();
      if (box.width > 0 && box.right > innerWidth) wide.push(`${node.tagName}.${node.className}`);
    }
    return wide;
  });
  assert.deepEqual(found, [], what);
}

test('results show where the eye is, at 1280 and 640 pixels, with nothing too wide', async () => {
  // 60 entries, some of the longest names an entry has.
  const blank = fileOf('sixty.d88', Buffer.alloc(0));
  execFileSync(join(options.tools, 'd88new'), ['--force', blank]);
  const names = Array.from({ length: 60 }, (_, i) => (i % 3 === 0 ? `データ${String(i).padStart(2, '0')}`
    : `LONGNAM${String(i).padStart(2, '0')}`));
  const files = Object.fromEntries(names.map((name, i) => [name, Buffer.from(`File ${i}.\r\n`)]));
  const made = nativePut(readFileSync(blank), names.map((name) => `--add=${name}`), files);
  assert.equal(made.status, 0, made.stderr);
  const image = fileOf('sixty.d88', made.bytes);
  const kaiwa = Buffer.from('A conversation.\r\n');
  for (const width of [1280, 640]) {
    const page = await openPage({ viewport: { width, height: 800 } });
    await give(page, [image]);
    await expectNoOverflow(page, `${width}: opened`);
    const row = (entry) => `#catalogue tr[data-entry="${entry}"]`;
    // A replace refused on row 50: said there, and in the bar.
    await replace(page, 50, fileOf('huge.bin', Buffer.alloc(300 * 1024, 0x31)));
    assert.match(await page.textContent(`${row(50)} .row-message`), /was not replaced/);
    for (const selector of [`${row(50)} .row-message`, '#status', '#undo']) {
      assert.ok(await inView(page, selector), `${width}: ${selector} out of view`);
    }
    await expectNoOverflow(page, `${width}: a refusal in a row`);
    await page.screenshot({ path: join(options.out, `d88extract-${width}-refused.png`) });
    // Renaming, a refusal beside the field.
    await rename(page, 52, 'A NAME THAT IS FAR TOO LONG');
    assert.ok(await inView(page, `${row(52)} .row-message`));
    await expectNoOverflow(page, `${width}: renaming`);
    await page.press(`${row(52)} input.rename-input`, 'Escape');
    // A delete on row 55: the row goes, the words and Undo stay in view.
    await page.click(`${row(55)} .delete`);
    await idle(page);
    assert.match(await page.textContent('#status'), /^Deleted entry 55 \(LONGNAM55\); Undo puts it back\./);
    assert.ok(await inView(page, '#status') && await inView(page, '#undo'), `${width}: delete`);
    assert.equal(await page.getAttribute('#undo', 'disabled'), null);
    await expectNoOverflow(page, `${width}: badges`);
    await page.screenshot({ path: join(options.out, `d88extract-${width}-deleted.png`) });
    // An add refused for its name asks for another, in view.
    await page.setInputFiles('#add-files', fileOf('KAIWA-LONG.TXT', kaiwa));
    await idle(page);
    assert.match(await page.textContent('#status'),
                 /^KAIWA-LONG\.TXT was not added\. The image is unchanged\. It was refused: .*longer than 9 bytes/);
    assert.ok(await inView(page, 'input.add-name-input') && await inView(page, '#status'));
    await expectNoOverflow(page, `${width}: the name asked for`);
    await page.screenshot({ path: join(options.out, `d88extract-${width}-add-name.png`) });
    await page.fill('input.add-name-input', 'KAIWA');
    await page.click('button.add-name-ok');
    await idle(page);
    const deleted = nativePut(made.bytes, ['--delete=#55']);
    const added = nativePut(deleted.bytes, ['--add=KAIWA'], { KAIWA: kaiwa });
    assert.equal(added.status, 0, added.stderr);
    assert.ok((await savedImage(page)).bytes.equals(added.bytes), `${width}: the add differs`);
    assert.equal(await page.textContent(`${row(55)} td:nth-child(2)`), 'KAIWA');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test('text in UTF-8 is stored in Shift_JIS when asked, its characters without a spelling named', async () => {
  const page = await openPage();
  await give(page, [images['sample.d88']]);
  // A byte-order mark, kana, a kanji the programs spell in the IBM rows, a
  // character with no spelling, line ends of both kinds, and the end mark.
  const given = Buffer.from('\ufeffこんにちは髙\r\n😀 smile\n\u001arest', 'utf8');
  await replace(page, 0, fileOf('utf8.txt', given));
  assert.match(await page.textContent('#catalogue tr[data-entry="0"] .row-message'),
               /text in UTF-8.*This character has no Shift_JIS spelling, and would be stored as “\?”: “😀” \(U\+1F600\)\./);
  assert.ok(await inView(page, '#convert-sjis') && await page.isVisible('#keep-bytes'));
  await page.click('#convert-sjis');
  await idle(page);
  const sjis = Buffer.concat([Buffer.from('82b182f182c982bf82cdfbfc', 'hex'),
                              Buffer.from('\r\n? smile\n\u001arest')]);
  const native = nativeExtraction([fileOf('sample.d88', (await savedImage(page)).bytes)]);
  const stored = native.files.get('HELLO.TXT');
  assert.ok(stored.subarray(0, sjis.length).equals(sjis) &&
            stored.subarray(sjis.length).every((byte) => byte === 0), 'not the Shift_JIS bytes');
  // The preview ends the text at the mark, and stays open across an edit.
  const shown = await preview(page, 0);
  assert.equal(shown.text, 'こんにちは髙\r\n? smile\n');
  assert.equal(await page.textContent('#preview .end-of-text'),
               `The text ends at byte 22 with 0x1A, the end-of-text mark; the ${stored.length - 23} ` +
               'bytes after it are not shown.');
  await page.click('#catalogue tr[data-entry="1"] .delete');
  await idle(page);
  assert.ok(await page.isVisible('#preview pre'));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a zip file opens the images it holds, asks which where it holds more, refuses encrypted ones', async () => {
  const { zipSync } = require('fflate');
  const a = readFileSync(images['sample-a.d88']);
  const b = readFileSync(images['sample-b.d88']);
  const zipOf = (name, members) => fileOf(name, Buffer.from(zipSync(members)));
  const page = await openPage();
  await give(page, [zipOf('pair.zip', { 'disks/sample-a.d88': a, 'sample-b.d88.gz': gzipSync(b) })]);
  await expectWholeRun(page, [images['sample-a.d88'], images['sample-b.d88']],
                       ['sample-a.d88', 'sample-b.d88'], 'sample-a.zip');
  // Three images: the page asks which.
  await page.setInputFiles('#file-input', zipOf('three.zip', {
    'sample-a.d88': a, 'sample-b.d88': b, 'sample.d88': readFileSync(images['sample.d88']) }));
  await page.waitForSelector('#zip-members', { state: 'visible' });
  await idle(page);
  assert.equal(await page.$$eval('#zip-members input[type=checkbox]', (boxes) => boxes.length), 3);
  await page.check('#zip-members input[value="2"]');
  await page.click('#zip-open');
  await settled(page);
  await expectTables(page, nativeReport([images['sample.d88']]), ['sample.d88']);
  // Encrypted: the flag in each header of the member.
  const locked = Buffer.from(zipSync({ 'sample.d88': readFileSync(images['sample.d88']) }, { level: 0 }));
  locked[6] |= 1;
  locked[locked.indexOf(Buffer.from('PK\u0001\u0002')) + 8] |= 1;
  await give(page, [fileOf('locked.zip', locked)]);
  assert.match(await page.textContent('#alert'),
               /^locked\.zip is a zip file, but the page cannot open it: sample\.d88 is encrypted/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// --- Sectors --------------------------------------------------------------------

// d88info's dump, natively: the first of its dumps, as JSON, and, from its
// text, each record's lines of bytes: their text columns by their offsets.
function nativeDump(path, option) {
  const run = (args) => execFileSync(join(options.tools, 'd88info'), [...args, option, '--', path],
                                     { env: environment, encoding: 'utf8', maxBuffer: 1 << 30 });
  const texts = [];
  for (const line of run([]).split('\n')) {
    if (/^disk \S+ track \S+ record /.test(line)) texts.push(new Map());
    const match = /^([0-9a-f]{8})  .{49}(\|.*\|)$/.exec(line);
    if (match) texts[texts.length - 1].set(match[1], match[2]);
  }
  return { dump: JSON.parse(run(['--json'])).dumps[0], texts };
}

// The rows the Sectors view shows now: each record's header cells, its
// bytes as its .hex-byte elements say them (each checked to carry its
// offset), and each line's text column by its offset.
const sectorRows = (page) => page.$$eval('#sector-records tbody tr[data-record]', (rows) =>
  rows.map((row) => {
    const bytes = [...row.querySelectorAll('.hex-byte')];
    return {
      key: [row.dataset.disk, row.dataset.track, row.dataset.record].join(':'),
      cells: [...row.cells].slice(0, 11).map((cell) => cell.textContent),
      data: bytes.map((byte) => byte.textContent).join('').toLowerCase(),
      offsets: bytes.every((byte, i) => byte.dataset.offset === String(i)),
      texts: (() => {
        const offsets = [...row.querySelectorAll('.dump-offset')];
        const texts = [...row.querySelectorAll('.dump-text')];
        return offsets.map((offset, i) => [offset.textContent, texts[i].textContent]);
      })(),
    };
  }));

const hexText = (n, width = 2) => n.toString(16).padStart(width, '0').toUpperCase();

// The rows d88info's records make, as far as the page shows them.
function expectSectorRows(rows, { dump, texts }) {
  assert.deepEqual(rows.map((row) => row.key),
                   dump.records.slice(0, rows.length).map((record) =>
                     [record.disk, record.track, record.index].join(':')));
  rows.forEach((row, i) => {
    const record = dump.records[i];
    assert.deepEqual(row.cells, [String(record.index), ...[record.c, record.h, record.r, record.n]
      .map((n) => hexText(n)), String(record.count), ...[record.density, record.deleted,
      record.status].map((n) => `0x${hexText(n)}`), String(record.length),
    `0x${hexText(record.offset, 8)}`]);
    assert.equal(row.data, record.data, `record ${row.key}`);
    assert.ok(row.offsets, `record ${row.key}: offsets`);
    // The text column as d88info shows it in a UTF-8 locale, on every line
    // it does not leave out as the same as the one before.
    for (const [offset, text] of row.texts) {
      if (texts[i].has(offset)) assert.equal(text, texts[i].get(offset), `${row.key} at ${offset}`);
    }
  });
}

test('the Sectors view shows a track and an entry as d88info dumps them', async () => {
  const page = await openPage({ viewport: { width: 1300, height: 900 } });
  const path = images['sample.d88'];
  await give(page, [path]);
  // The catalogue sector: names in Shift_JIS in the text column.
  await page.selectOption('#sector-disk', '0');
  await page.selectOption('#sector-track', '1');
  await idle(page);
  const catalogue = nativeDump(path, '--dump=0:1');
  expectSectorRows(await sectorRows(page), catalogue);
  assert.equal((await sectorRows(page)).length, catalogue.dump.records.length);
  assert.match(await page.textContent('#sector-records tr[data-record="0"] .sector-dump'),
               /\|データ {3}\.{7}\|/);
  // An entry's run, from its row.
  await page.click('#catalogue tr[data-entry="2"] .sectors');
  await idle(page);
  const entry = nativeDump(path, '--dump-entry=#2');
  expectSectorRows(await sectorRows(page), entry);
  assert.equal((await sectorRows(page)).length, entry.dump.records.length);
  assert.equal(await page.inputValue('#sector-track'), '4');
  // The tracks to choose from are those d88info finds.
  assert.deepEqual(await page.$$eval('#sector-track option', (all) => all.map((one) => one.value)),
                   nativeReport([path]).disks[1].tracks.map(String));
  await page.screenshot({ path: join(options.out, 'd88extract-sectors.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a track of 65,535 records shows a few at a time', async () => {
  const page = await openPage();
  const path = images['dense.d88'];
  await give(page, [path]);
  await page.selectOption('#sector-track', '2');
  await idle(page);
  const native = nativeDump(path, '--dump=0:2');
  assert.equal(native.dump.records.length, 65535);
  const first = await sectorRows(page);
  assert.ok(first.length > 0 && first.length < 1000, `${first.length} rows at first`);
  expectSectorRows(first, native);
  // The end of the table, scrolled to, brings more.
  await page.click('#sector-more-button');
  await page.$eval('#sector-more', (more) => more.scrollIntoView());
  await page.waitForFunction((count) =>
    document.querySelectorAll('#sector-records tbody tr').length > count, first.length * 2);
  const more = await sectorRows(page);
  expectSectorRows(more, native);
  assert.ok(more.length < 65535);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// A page showing a track of an image in the Sectors view.
async function showTrack(path, disk, track) {
  const page = await openPage({ viewport: { width: 1300, height: 900 } });
  await give(page, [path]);
  await page.selectOption('#sector-disk', disk);
  await idle(page);
  await page.selectOption('#sector-track', track);
  await idle(page);
  return page;
}

test('a byte edited in hexadecimal is d88put --sector natively, marked, and undone', async () => {
  const path = images['sample.d88'];
  const original = readFileSync(path);
  const page = await showTrack(path, '1', '4');
  const byte = '#sector-records tr[data-record="0"] .hex-byte[data-offset="5"]';
  const was = await page.textContent(byte);
  await page.click(byte);
  await page.keyboard.type('E9');
  await page.keyboard.press('Enter');
  await idle(page);
  const data = Buffer.from(nativeDump(path, '--dump=1:4').dump.records[0].data, 'hex');
  data[5] = 0xe9;
  const native = nativePut(original, ['--sector=1:4:@0=in/sector.bin'], { 'sector.bin': data });
  assert.equal(native.status, 0, native.stderr);
  assert.ok((await savedImage(page)).bytes.equals(native.bytes), 'the page\'s image differs');
  assert.equal(await page.textContent(byte), 'e9');
  assert.deepEqual(await page.$$eval('#sector-records .hex-byte.changed', (bytes) =>
    bytes.map((one) => `${one.closest('tr').dataset.record}:${one.dataset.offset}`)), ['0:5']);
  expectSectorRows(await sectorRows(page), nativeDump(fileOf('sample.d88', native.bytes), '--dump=1:4'));
  await page.screenshot({ path: join(options.out, 'd88extract-sector-edit.png') });
  await page.click('#undo');
  await idle(page);
  assert.ok((await savedImage(page)).bytes.equals(original));
  assert.equal(await page.textContent(byte), was);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('text typed in the text column is d88put --sector of its Shift_JIS, or refused saying why', async () => {
  const path = images['sample.d88'];
  const original = readFileSync(path);
  const page = await showTrack(path, '1', '4');
  const row = '#sector-records tr[data-record="0"]';
  // Refused, nothing run: past the record's end, or a character Shift_JIS
  // has no spelling for.
  for (const [text, refusal] of [['テテ', /past the end of the record's 1024 bytes\.$/],
                                 ['a😀', /: “😀” \(U\+1F600\) has no Shift_JIS spelling\.$/]]) {
    await (await page.$$(`${row} .text-char`)).at(-1).click();
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    assert.match(await page.textContent('#status'), refusal);
    await page.keyboard.press('Escape');
  }
  assert.ok(await page.isDisabled('#undo'));
  // A kana across the end of a line, then a letter: 83 65 5A from byte 15,
  // whose text field Shift+Enter opens from its byte.
  await page.click(`${row} .hex-byte[data-offset="15"]`);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('テZ');
  await page.keyboard.press('Enter');
  await idle(page);
  // The focus goes on to the character after the text.
  assert.equal(await page.evaluate(() => document.activeElement.matches('.text-char') &&
                                         document.activeElement.dataset.offset), '18');
  const data = Buffer.from(nativeDump(path, '--dump=1:4').dump.records[0].data, 'hex');
  Buffer.from([0x83, 0x65, 0x5a]).copy(data, 15);
  const native = nativePut(original, ['--sector=1:4:@0=in/sector.bin'], { 'sector.bin': data });
  assert.equal(native.status, 0, native.stderr);
  assert.ok((await savedImage(page)).bytes.equals(native.bytes), 'the page\'s image differs');
  expectSectorRows(await sectorRows(page), nativeDump(fileOf('sample.d88', native.bytes), '--dump=1:4'));
  assert.deepEqual(await page.$$eval(`${row} .text-char.changed`, (cells) =>
    cells.map((one) => `${one.dataset.offset}${one.textContent}`)), ['15テ', '16~', '17Z']);
  await page.click('#undo');
  await idle(page);
  assert.ok((await savedImage(page)).bytes.equals(original));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
