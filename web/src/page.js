// SPDX-License-Identifier: MIT

// The page: takes the image files, hands them to the worker that runs the
// programs, and shows what they report. Everything shown comes from the
// programs' own output (d88info --json, d88extract's listing, messages and
// files); nothing here reads the image format.

import workerSource from 'd88-worker-source';

const $ = (id) => document.getElementById(id);

// What the programs' messages mean, for readers of English.
const GLOSSES = [
  ['ファイルをオープンできません.', 'The image cannot be opened.'],
  ['Disk AとDisk Bが連結したイメージを使用してください.',
   'Give an image that holds Disk A and Disk B: fewer than two disks were found.'],
  ['カタログを読み込めません.',
   'The catalogue cannot be read whole: the entries listed are those read.'],
  ['ファイルの一部を読み込めません.',
   'The file is written at full length, but its run stopped early and the rest is zeros.'],
  ['ファイルを読み込めません.',
   'None of the file’s data can be read, so no file is written.'],
  ['ファイル名が正しくありません.',
   'The name is not a plain file name, so the file is left out.'],
  ['ファイルを書き込めません.', 'The file could not be written.'],
];

let worker = null;
let busy = false;
let busyTimer = 0;
let state = null;     // {order, report, extracted}
let notes = [];       // what was done to the files before the programs ran

// --- The worker ---------------------------------------------------------------

function startWorker() {
  const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  worker = new Worker(url);
  URL.revokeObjectURL(url);
  worker.onmessage = (event) => handle(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    setBusy(false);
    showAlert([`The page’s worker stopped: ${event.message}`]);
  };
}

function send(message, what) {
  if (busy) return;
  setBusy(true, what);
  worker.postMessage(message);
}

function handle(message) {
  switch (message.type) {
    case 'progress': showProgress(message); break;
    case 'unpacked':
      notes.push(`${message.name} was packed with gzip: unpacked it to ${formatBytes(message.size)}.`);
      break;
    case 'refused': showRefused(message); break;
    case 'report': showReport(message); break;
    case 'extracted': showExtracted(message); break;
    case 'file': saveFile(message.name, message.bytes); break;
    case 'zip': saveFile(zipName(), message.bytes, 'application/zip'); break;
    case 'failed':
      showAlert(['Something went wrong while running the programs:', message.detail]);
      break;
    case 'idle': setBusy(false); break;
  }
}

// --- Busy state and progress --------------------------------------------------

function setBusy(on, what = 'Working') {
  busy = on;
  clearTimeout(busyTimer);
  // Buttons are marked, not disabled, while the worker is busy: a disabled
  // button would lose the keyboard focus.
  for (const button of document.querySelectorAll('main button')) {
    if (button.id !== 'choose' && button.id !== 'stop') {
      button.setAttribute('aria-disabled', on ? 'true' : 'false');
    }
  }
  document.body.setAttribute('aria-busy', on ? 'true' : 'false');
  if (on) {
    $('progress-label').textContent = what;
    $('progress').removeAttribute('value');
    $('progress-text').textContent = '';
    // Small images take no time: a bar that flashes would only distract.
    busyTimer = setTimeout(() => { $('busy').hidden = false; }, 300);
  } else {
    $('busy').hidden = true;
  }
}

function showProgress({ what, done, total }) {
  $('progress-label').textContent = what;
  if (total > 0) {
    $('progress').max = total;
    $('progress').value = done;
    $('progress-text').textContent = what === 'Extracting'
      ? `entry ${done} of ${total}`
      : `${formatBytes(done)} of ${formatBytes(total)}`;
  }
}

function formatBytes(n) {
  if (n < 1024) return `${n} bytes`;
  const units = ['KiB', 'MiB', 'GiB'];
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    ++unit;
  }
  return `${value.toFixed(value < 10 ? 1 : 0)} ${units[unit]}`;
}

// --- Opening ------------------------------------------------------------------

function open(given) {
  const files = Array.from(given);
  if (files.length === 0) return;
  clearResults();
  notes = [];
  if (files.length > 2) {
    showAlert([`${files.length} files were given. Give one image file holding ` +
               'Disk A and Disk B, or two files, one for each disk.']);
    return;
  }
  say(`Reading ${files.map((file) => file.name).join(' and ')}…`);
  send({ type: 'open', files }, 'Reading the image');
}

function clearResults() {
  state = null;
  for (const id of ['disks-section', 'catalogue-section', 'messages-section',
                    'listing-section', 'alert', 'left-out']) {
    $(id).hidden = true;
  }
  $('status').textContent = '';
}

function say(text) {
  $('status').textContent = text;
}

function showAlert(lines) {
  const box = $('alert');
  box.replaceChildren(...lines.map((line) => element('p', {}, line)));
  box.hidden = false;
}

function showRefused({ kind, name, detail }) {
  say('');
  if (kind === 'zip') {
    showAlert([`${name} is a zip archive, not a D88 image. Unpack it, then ` +
               'give the image files it holds.']);
  } else {
    showAlert([`${name} looks like a gzip file, but it cannot be unpacked: ${detail}.`]);
  }
}

// --- The report ---------------------------------------------------------------

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'class') node.className = value;
    else node.setAttribute(key, value);
  }
  node.append(...children);
  return node;
}

const CONTROL_OR_BAD = /[\u0000-\u001f\u007f\ufffd]/;

function hexBytes(hex) {
  return hex.match(/../g)?.join(' ').toUpperCase() ?? '';
}

// A name as the table shows it: the text, or its bytes in hexadecimal when
// it does not decode or holds control characters.
function nameCell(name, hex, tag = 'td') {
  if (!CONTROL_OR_BAD.test(name)) return element(tag, {}, name);
  return element(tag, {},
    element('span', { class: 'hex', title: 'bytes of a name that does not decode' },
            hexBytes(hex)),
    element('span', { class: 'note' }, ' (bytes)'));
}

function diskLetter(index) {
  return index === 0 ? 'A' : index === 1 ? 'B' : String(index);
}

function verdictText(entry) {
  switch (entry.verdict) {
    case 'ok': return 'ok';
    case 'partial': return `partial ${entry.bytes_read}/${entry.size} (${entry.reason})`;
    case 'nothing': return `nothing (${entry.reason})`;
    case 'refused name': return `refused name (${entry.reason})`;
    case 'refused image': return `refused (${entry.reason})`;
    case 'replaced': return `replaced by entry ${entry.replaced_by}`;
    default: return entry.verdict;
  }
}

function showReport(message) {
  const { report, order, sizes, reason } = message;
  state = { order, report, extracted: null };
  $('alert').hidden = true;
  $('listing-section').hidden = true;
  if (report === null) {
    // d88info could not even open an image.
    say('');
    showAlert([message.readError !== null
      ? `The image could not be read: ${message.readError}.`
      : `The image cannot be opened: ${message.error.trim()}`]);
    return;
  }
  showDisks(report, order, reason);
  if (report.disk_count < 2) {
    say('');
    showTooFewDisks(report, order, sizes);
    return;
  }
  if (message.readError !== null) {
    showAlert([`Part of the image could not be read: ${message.readError}.`]);
  }
  showCatalogue(report);
  say('Extracting the files…');
}

function showTooFewDisks(report, order, sizes) {
  const lines = [];
  if (report.disk_count === 0) {
    lines.push(order.length === 1
      ? `${order[0]} is not a D88 image: no disk was found in it.`
      : `Neither ${order[0]} nor ${order[1]} is a D88 image: no disk was found in them.`);
  } else {
    const disk = report.disks[0];
    const name = order[disk.file];
    lines.push(`Only one disk was found, in ${name}: d88extract needs Disk A and ` +
               'Disk B. Give one image holding both, or the two disk files together.');
    // Any file long enough holds a disk header as the programs read it; one
    // that claims more bytes than its file has is most likely no image.
    if (disk.readable && disk.offset + disk.size > sizes[disk.file]) {
      lines.push(`${name} is probably not a D88 image: its header says the disk ` +
                 `holds ${disk.size.toLocaleString('en')} bytes, but the file holds ` +
                 `${sizes[disk.file].toLocaleString('en')}.`);
    }
    order.forEach((other, i) => {
      if (i !== disk.file) lines.push(`${other} is not a D88 image: no disk was found in it.`);
    });
  }
  lines.push('d88extract says: Disk AとDisk Bが連結したイメージを使用してください. ' +
             '(Give an image that holds Disk A and Disk B.)');
  showAlert(lines);
}

function showDisks(report, order, reason) {
  $('disks-section').hidden = false;
  const two = order.length === 2;
  $('swap').hidden = !two;
  if (!two) {
    $('choice').textContent = report.disk_count >= 2
      ? `${order[0]} holds Disk A and Disk B.` : `${order[0]}:`;
  } else {
    const why = {
      catalogue: 'its track 1 holds the catalogue',
      first: 'neither file’s track 1 holds a catalogue, so the first one given',
      swapped: 'swapped by hand',
    }[reason];
    $('choice').textContent =
      `Disk A is ${order[0]} (${why}); Disk B is ${order[1]}.`;
  }
  const rows = report.disks.map((disk) => element('tr', {},
    element('td', {}, diskLetter(disk.index)),
    element('td', {}, order[disk.file] ?? ''),
    disk.readable ? nameCell(disk.name, disk.name_hex) : element('td', { class: 'lost' }, 'header cannot be read'),
    element('td', {}, disk.readable ? `${disk.media} (0x${disk.media_type.toString(16).padStart(2, '0').toUpperCase()})` : ''),
    element('td', { class: 'number' }, disk.readable ? String(disk.tracks.length) : ''),
    element('td', { class: 'number' }, disk.readable ? String(disk.size) : '')));
  $('disks').tBodies[0].replaceChildren(...rows);
}

function showCatalogue(report) {
  $('catalogue-section').hidden = false;
  const catalogue = report.catalogue;
  const used = report.entries.length;
  $('catalogue-summary').textContent = catalogue.complete
    ? `${used} of 118 entries in use.`
    : `The catalogue cannot be read whole (${catalogue.reason}; ${catalogue.bytes_read} of 2048 bytes read): ` +
      `${used} of 118 entries in use in what was read.`;
  const rows = report.entries.map((entry) => {
    const row = element('tr', { 'data-entry': String(entry.index) },
      element('td', { class: 'number' }, String(entry.index)),
      nameCell(entry.name, entry.name_hex),
      element('td', {}, diskLetter(entry.disk)),
      element('td', { class: 'number' }, String(entry.track)),
      element('td', { class: 'number' }, String(entry.sector)),
      element('td', { class: 'number' }, String(entry.size)),
      element('td', { class: entry.verdict === 'ok' ? '' : 'lost' }, verdictText(entry)),
      element('td', { class: 'file' }, element('span', { class: 'note' }, '…')));
    return row;
  });
  $('catalogue').tBodies[0].replaceChildren(...rows);
  $('zip').disabled = true;
  $('left-out').hidden = true;
  $('messages-section').hidden = true;
}

// --- What d88extract did -----------------------------------------------------

function showExtracted(message) {
  state.extracted = message;
  const written = new Set(message.files.map((file) => file.name));
  const entries = state.report.entries;
  const lastWriter = new Map();
  for (const entry of entries) {
    if (entry.verdict === 'ok' || entry.verdict === 'partial') lastWriter.set(entry.name, entry.index);
  }
  for (const entry of entries) {
    const cell = document.querySelector(`#catalogue tr[data-entry="${entry.index}"] td.file`);
    let content;
    if (entry.verdict === 'refused name') {
      content = element('span', { class: 'note' }, 'left out');
    } else if (entry.verdict === 'nothing') {
      content = element('span', { class: 'note' }, 'none');
    } else if (lastWriter.get(entry.name) !== entry.index) {
      content = element('span', { class: 'note' },
        `replaced by entry ${lastWriter.get(entry.name)}`);
    } else if (!written.has(entry.name)) {
      content = element('span', { class: 'note' }, 'not written');
    } else {
      content = element('button', { type: 'button', class: 'download',
        'aria-label': `Download ${entry.name}` }, 'Download');
      content.addEventListener('click', () => send({ type: 'file', name: entry.name }, 'Preparing the file'));
    }
    cell.replaceChildren(content);
  }
  const refused = entries.filter((entry) => entry.verdict === 'refused name');
  if (refused.length > 0) {
    const list = element('span', {});
    refused.forEach((entry, i) => {
      if (i > 0) list.append(', ');
      list.append(`entry ${entry.index} (`, ...nameCell(entry.name, entry.name_hex, 'span').childNodes, ')');
    });
    $('left-out').replaceChildren('Left out, as names d88extract refuses: ', list, '.');
    $('left-out').hidden = false;
  }
  $('zip').disabled = message.files.length === 0;
  $('zip').textContent = `Download every file as .zip (${message.files.length})`;
  const lines = message.messages.split('\n').filter((line) => line !== '');
  $('messages-section').hidden = lines.length === 0;
  $('messages').replaceChildren(...lines.map((line) => {
    const gloss = GLOSSES.find(([japanese]) => line.endsWith(japanese));
    return element('li', {}, element('span', { lang: 'ja' }, line),
      ...(gloss ? [element('br'), element('span', { class: 'note' }, gloss[1])] : []));
  }));
  $('listing').value = message.listing;
  $('listing-section').hidden = false;
  say(notes.concat(message.status === 0
    ? `Extracted ${message.files.length} file${message.files.length === 1 ? '' : 's'}, every one whole.`
    : `Extracted ${message.files.length} file${message.files.length === 1 ? '' : 's'}; something was lost: see the verdicts and messages.`).join(' '));
  // After the lines above changed, the buttons they made must follow the
  // busy state too.
  setBusy(busy);
}

// --- Saving -------------------------------------------------------------------

function zipName() {
  const base = state?.order[0]?.replace(/\.[^.]*$/, '') || 'd88extract';
  return `${base}.zip`;
}

function saveFile(name, bytes, type = 'application/octet-stream') {
  if (bytes === null) {
    showAlert([`${name} is no longer there.`]);
    return;
  }
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function copyListing() {
  const text = $('listing').value;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    $('listing').select();
    document.execCommand('copy');
  }
  $('copied').textContent = 'Copied.';
  setTimeout(() => { $('copied').textContent = ''; }, 3000);
}

// --- Wiring -------------------------------------------------------------------

startWorker();
$('choose').addEventListener('click', () => $('file-input').click());
$('file-input').addEventListener('change', (event) => {
  if (busy) stop();
  open(event.target.files);
  event.target.value = '';
});
$('stop').addEventListener('click', () => {
  stop();
  say('Stopped.');
});
$('swap').addEventListener('click', () => send({ type: 'swap' }, 'Reading the image'));
$('zip').addEventListener('click', () => send({ type: 'zip' }, 'Making the zip file'));
$('copy').addEventListener('click', copyListing);

function stop() {
  worker.terminate();
  startWorker();
  setBusy(false);
  clearResults();
}

let dragDepth = 0;
document.addEventListener('dragenter', (event) => {
  event.preventDefault();
  if (++dragDepth === 1) document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => {
  if (--dragDepth === 0) document.body.classList.remove('dragging');
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  document.body.classList.remove('dragging');
  if (busy) stop();
  open(event.dataTransfer.files);
});
