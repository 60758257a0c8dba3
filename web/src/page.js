// SPDX-License-Identifier: MIT

// The page: takes the image files, hands them to the worker that runs the
// programs, and shows what they report. Everything shown comes from the
// programs' own output (d88info --json, d88extract's listing, messages and
// files, d88put --json, d88new's runs); nothing here reads the image format,
// nor decides what a program decides (the order of the disks, which names
// Windows takes, why an edit was refused). Every edit is one run of d88put,
// which the worker keeps as a step that can be undone.
//
// Names scripts and tests rely on, kept stable: #file-input; aria-busy on
// the body, "true" from the event that starts an action until its result
// shows; #add-files; #new-image with select #new-media (2D, 2DD); #undo,
// #redo, #save-image; tr[data-entry="N"] per catalogue entry in use,
// holding .replace, .rename, .delete and .preview; input.rename-input while
// renaming; #ignore-write-protect; #zip; #preview; #status.

import workerSource from 'd88-worker-source';

const $ = (id) => document.getElementById(id);

let worker = null;
let busy = false;
let busyTimer = 0;
let state = null;     // {order, paths, report, reason, given, extracted, editing}
let notes = [];       // what was done to the files before the programs ran
// The worker's history of edits: {position, saved, labels}, a label
// {done, undo} per edit.
let history = { position: 0, saved: 0, labels: [] };
// The user asked to edit disks marked write-protected: d88put is told so.
let ignoringMark = false;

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
    case 'not-packed':
      notes.push(`${message.name} begins as packed data does, but reads as a D88 image: ` +
                 'read it as one.');
      break;
    case 'refused': showRefused(message); break;
    case 'edited': edited(message); break;
    case 'saved': saved(message); break;
    case 'gone': gone(message); break;
    case 'report': showReport(message); break;
    case 'extracted': showExtracted(message); break;
    case 'file': received(message); break;
    case 'ran': ran(message); break;
    case 'zip':
      saveFile(zipName(), message.bytes, 'application/zip');
      say(`Saved every extracted file in ${zipName()}.`);
      break;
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
    showProgress({ what, done: 0, total: 0 });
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
  } else {
    // A step with no figures yet: the bar moves without a value.
    $('progress').removeAttribute('value');
    $('progress-text').textContent = '';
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

const plural = (n, one, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

// --- Opening ------------------------------------------------------------------

// Whether unsaved edits may go: asks when there are any.
function mayDiscard() {
  return !dirty() || window.confirm('The image has edits that are not saved. Discard them?');
}

// Opens files as images, in place of those open, after asking when edits
// would be lost; stops what is running first.
function openFiles(given) {
  const files = Array.from(given);
  if (files.length === 0 || !mayDiscard()) return;
  if (busy) stop();
  open(files);
}

function open(files) {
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

// Forgets the image shown and its history of edits.
function clearResults() {
  state = null;
  history = { position: 0, saved: 0, labels: [] };
  ignoringMark = false;
  for (const id of ['disks-section', 'catalogue-section', 'messages-section',
                    'listing-section', 'preview-section', 'alert', 'left-out']) {
    $(id).hidden = true;
  }
  $('status').textContent = '';
}

function say(text) {
  $('status').textContent = text;
}

// Shows lines, each text or the nodes of one.
function showAlert(lines) {
  const box = $('alert');
  box.replaceChildren(...lines.map((line) => element('p', {}, ...[].concat(line))));
  box.hidden = false;
}

// The image files are no longer as they were opened: the page cannot read
// them as the programs ask, and says so rather than show what they were.
function gone({ detail }) {
  if (!dirty()) clearResults();
  say('');
  showAlert([`${detail}.`]);
}

function showRefused({ kind, name, detail }) {
  say('');
  if (kind === 'new') {
    showAlert(['d88new could not make a new image:', ...newLines(detail)]);
  } else if (kind === 'zip') {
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

// eslint-disable-next-line no-control-regex
const CONTROL_OR_BAD = /[\u0000-\u001f\u007f\ufffd]/;

function hexBytes(hex) {
  return hex.match(/../g)?.join(' ').toUpperCase() ?? '';
}

// A name as the tables and messages show it: the text, or its bytes in
// hexadecimal when it does not decode or holds control characters.
function nameNodes(name, hex) {
  if (!CONTROL_OR_BAD.test(name)) return [name];
  return [element('span', { class: 'hex', title: 'the bytes of a name that cannot be shown as text' },
                  hexBytes(hex)),
          element('span', { class: 'note' }, ' (bytes)')];
}

const nameText = (name, hex) => (CONTROL_OR_BAD.test(name) ? `${hexBytes(hex)} (bytes)` : name);

// The bytes of text in UTF-8, as hexadecimal digits: names the user gave,
// as the programs here take them.
const utf8Hex = (text) => [...new TextEncoder().encode(text)]
  .map((byte) => byte.toString(16).padStart(2, '0')).join('');

// A program's message, each of names ({text, hex}) in it shown as the tables
// show names: its bytes in hexadecimal where it holds control characters.
function messageNodes(text, names) {
  const shown = names.filter((name) => name.text && CONTROL_OR_BAD.test(name.text))
    .sort((a, b) => b.text.length - a.text.length);
  const nodes = [];
  let from = 0;
  for (let at = 0; at < text.length;) {
    const named = shown.find((name) => text.startsWith(name.text, at));
    if (named === undefined) {
      ++at;
      continue;
    }
    if (from < at) nodes.push(text.slice(from, at));
    nodes.push(...nameNodes(named.text, named.hex));
    at += named.text.length;
    from = at;
  }
  if (from < text.length) nodes.push(text.slice(from));
  return nodes;
}

const textOf = (nodes) => nodes.map((node) => (typeof node === 'string' ? node : node.textContent))
  .join('');

function cell(label, attributes, ...children) {
  return element('td', { 'data-label': label, ...attributes }, ...children);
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
  const { report, order, paths, sizes } = message;
  const previous = state;
  // An edit, undone or redone, keeps the order and why it was chosen.
  const kept = message.reason === 'edited';
  const reason = kept ? previous?.reason ?? 'given' : message.reason;
  const given = kept ? previous?.given ?? null : message.given;
  state = { order, paths, report, reason, given, extracted: null, editing: message.editing };
  history = message.history;
  $('alert').hidden = true;
  $('listing-section').hidden = true;
  $('preview-section').hidden = true;
  if (report === null) {
    // d88info could not even open an image.
    say('');
    showAlert([message.readError !== null
      ? `The image could not be read: ${message.readError}.`
      : `The image cannot be opened: ${message.error.trim()}`]);
    return;
  }
  // After an edit, what changed is marked against the report before it.
  const before = message.reason === 'edited' ? previous.report : null;
  showDisks(report, order, reason, given, before);
  if (report.disk_count < 2) {
    say('');
    showTooFewDisks(report, order, sizes);
    return;
  }
  if (message.readError !== null) {
    showAlert([`Part of the image could not be read: ${message.readError}.`]);
  }
  showCatalogue(report, before);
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
  showAlert(lines);
}

// Which file holds Disk A, and why: as given, unless d88info said that the
// disks were given in the wrong order; or as swapped by hand.
function showDisks(report, order, reason, given, previous) {
  $('disks-section').hidden = false;
  const two = order.length === 2;
  $('swap').hidden = !two;
  if (!two) {
    $('choice').textContent = report.disk_count >= 2
      ? `${order[0]} holds Disk A and Disk B.` : `${order[0]}:`;
  } else {
    const now = report.disk_order === null ? '' : `: ${report.disk_order.reason}`;
    const why = reason === 'wrong-order'
      ? `, the second file given: d88info says the disks were given in the wrong order (${given.reason})`
      : reason === 'swapped' ? ` (swapped by hand${now})` : `, the first file given (d88info${now})`;
    $('choice').textContent = `Disk A is ${order[0]}${why}; Disk B is ${order[1]}.`;
  }
  const free = (value) => (value === null || value === undefined ? '' : String(value));
  const rows = report.disks.map((disk) => element('tr',
    changedDisk(disk, previous) ? { class: 'changed' } : {},
    cell('Disk', {}, diskLetter(disk.index)),
    cell('File', { class: 'wrap' }, order[disk.file] ?? ''),
    disk.readable ? cell('Name', { class: 'wrap' }, ...nameNodes(disk.name, disk.name_hex))
      : cell('Name', { class: 'lost' }, 'header cannot be read'),
    cell('Media', {}, disk.readable ? `${disk.media} (0x${disk.media_type.toString(16).padStart(2, '0').toUpperCase()})` : ''),
    cell('Tracks', { class: 'number' }, disk.readable ? String(disk.tracks.length) : ''),
    cell('Size (bytes)', { class: 'number' }, disk.readable ? String(disk.size) : ''),
    cell('Write-protected', {}, disk.readable ? (disk.write_protected ? 'yes' : 'no') : ''),
    cell('Free sectors', { class: 'number' }, free(disk.free_sectors)),
    cell('Longest free run', { class: 'number' }, free(disk.longest_free_run))));
  $('disks').tBodies[0].replaceChildren(...rows);
}

// Whether an edit changed what the disks table says of a disk.
function changedDisk(disk, previous) {
  const before = previous?.disks[disk.index];
  return before !== undefined && (before.free_sectors !== disk.free_sectors ||
                                  before.longest_free_run !== disk.longest_free_run);
}

// "1-16" for 1, 2, ..., 16; runs of numbers that count up by one as ranges.
function ranges(numbers) {
  const parts = [];
  for (let i = 0; i < numbers.length;) {
    let j = i;
    while (j + 1 < numbers.length && numbers[j + 1] === numbers[j] + 1) ++j;
    parts.push(j > i ? `${numbers[i]}–${numbers[j]}` : String(numbers[i]));
    i = j + 1;
  }
  return parts.join(', ');
}

// What track 1 of Disk A holds, in words: its sectors by size.
function describeTrack(track) {
  if (!track.disk_readable) return 'The header of Disk A cannot be read.';
  if (!track.present) return 'Disk A has no track 1 at all.';
  if (track.ids.length === 0) return 'Track 1 of Disk A holds no sectors.';
  const groups = new Map();
  for (const id of track.ids) {
    const key = `${id.length}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(id.r);
  }
  const parts = [...groups].map(([length, numbers]) =>
    `${plural(numbers.length, 'sector')} of ${Number(length).toLocaleString('en')} bytes ` +
    `(numbered ${ranges(numbers)})`);
  return `Track 1 of Disk A holds ${track.more ? 'more than ' : ''}` +
         `${parts.join(' and ')}.`;
}

// Why the catalogue cannot be read, in plain words: what it needs, and what
// track 1 holds instead.
function showDiagnosis(catalogue) {
  const box = $('diagnosis');
  if (catalogue.complete) {
    box.hidden = true;
    return;
  }
  const { needs } = catalogue;
  const sectors = needs.sectors.join(' and ');
  const lines = [
    `The catalogue of Disk A cannot be read whole (${catalogue.reason}). It needs ` +
    `sectors ${sectors} of track ${needs.track}, ${needs.length.toLocaleString('en')} bytes each.`,
    describeTrack(catalogue.track),
  ];
  const matching = catalogue.track.ids.filter((id) => id.length === needs.length);
  if (catalogue.bytes_read === 0 && catalogue.track.present && matching.length === 0) {
    lines.push('A disk whose track 1 holds no sector of that size was most likely ' +
               'formatted for another system: its files are not catalogued this way.');
  }
  box.replaceChildren(...lines.map((line) => element('p', {}, line)));
  box.hidden = false;
}

function showCatalogue(report, previous) {
  $('catalogue-section').hidden = false;
  const catalogue = report.catalogue;
  const used = report.entries.length;
  if (catalogue.complete) {
    $('catalogue-summary').textContent = `${plural(used, 'entry', 'entries')} in use` +
      (report.unused_entries === null ? '.' : `, ${report.unused_entries} free.`);
  } else {
    const whole = catalogue.needs.length * catalogue.needs.sectors.length;
    $('catalogue-summary').textContent =
      `The catalogue cannot be read whole (${catalogue.reason}; ` +
      `${catalogue.bytes_read} of ${whole} bytes read): ` +
      `${plural(used, 'entry', 'entries')} in use in what was read.`;
  }
  showDiagnosis(catalogue);
  showEditTools();
  const marks = previous === null ? new Map() : changedEntries(report, previous);
  const body = $('catalogue').tBodies[0];
  // A row whose entry shows as before is kept as it is, so that an edit
  // costs the page the rows it changed, not the whole table.
  const kept = new Map([...body.rows].map((row) => [rowSignatures.get(row), row]));
  const editable = canEdit();
  const rows = report.entries.map((entry) => {
    const mark = marks.get(entry.index);
    const signature = JSON.stringify([entry, mark ?? null, editable]);
    if (kept.has(signature)) return kept.get(signature);
    const row = element('tr', { 'data-entry': String(entry.index),
                                ...(mark ? { class: 'changed', 'data-change': mark } : {}) },
      cell('Entry', { class: 'number' }, String(entry.index)),
      cell('Name', { class: 'wrap name' }, ...nameNodes(entry.name, entry.name_hex)),
      cell('Disk', {}, diskLetter(entry.disk)),
      cell('Track', { class: 'number' }, String(entry.track)),
      cell('Sector', { class: 'number' }, String(entry.sector)),
      cell('Size (bytes)', { class: 'number' }, String(entry.size)),
      cell('Verdict', { class: entry.verdict === 'ok' ? 'wrap' : 'wrap lost' }, verdictText(entry)),
      cell('File', { class: 'file-cell' }, element('span', { class: 'file' },
        element('span', { class: 'note' }, '…'))));
    row.append(cell('Actions', { class: 'actions' }, ...rowActions(entry, mark)));
    rowSignatures.set(row, signature);
    return row;
  });
  const wanted = new Set(rows);
  for (const row of [...body.rows]) if (!wanted.has(row)) row.remove();
  rows.forEach((row, i) => {
    if (body.rows[i] !== row) body.insertBefore(row, body.rows[i] ?? null);
  });
  if (focusAfter !== null) {
    const { index, kind } = focusAfter;
    focusAfter = null;
    const row = rows.find((one) => Number(one.dataset.entry) >= index);
    (row?.querySelector(`button.${kind}:enabled`) ?? $('undo')).focus();
  }
  showChanges(report, previous, marks);
  $('zip').disabled = true;
  $('zip-note').hidden = true;
  $('left-out').hidden = true;
  $('messages-section').hidden = true;
}

// --- Editing ------------------------------------------------------------------

// What the last action changed, to be marked: the entries it named.
let named = [];
// Where the keyboard focus goes once the table shows an edit: the button of
// that class in the row of that entry, or in the next row when it is gone.
let focusAfter = null;
// Files that open as images when dropped while an image is open; any other
// file is added to it. Any file of 688 bytes or more reads as a disk, so
// only the name can tell.
const IMAGE_NAME = /\.(d88|d77|88d|d68|gz)$/i;

// The disks whose headers mark them write-protected.
const markedDisks = () => state.report.disks.filter((disk) => disk.readable && disk.write_protected);

function canEdit() {
  return state !== null && state.editing.allowed && state.report.disk_count >= 2 &&
         state.report.catalogue.complete && (markedDisks().length === 0 || ignoringMark);
}

const dirty = () => history.position !== history.saved;

// Why the page does not edit these images, or null: the nodes that say so.
function whyNoEditing() {
  if (state.report.disk_count < 2) return null;
  const { size, limit } = state.editing;
  if (!state.editing.allowed) {
    return [`Editing is off for these images: they hold ${size.toLocaleString('en')} bytes, ` +
      `more than the ${formatBytes(limit)} (${limit.toLocaleString('en')} bytes) the page ` +
      'edits in all, as each edit holds a copy of them in memory. Everything else works ' +
      'as usual.'];
  }
  if (!state.report.catalogue.complete) {
    return ['Editing is off for this image: d88put changes only an image whose catalogue ' +
      'it can read whole.'];
  }
  const marked = markedDisks();
  if (marked.length > 0 && !ignoringMark) {
    const disks = marked.map((disk) => `Disk ${diskLetter(disk.index)}`);
    const list = disks.length === 1 ? disks[0]
      : `${disks.slice(0, -1).join(', ')} and ${disks[disks.length - 1]}`;
    return [`Editing is off: ${list} ${marked.length === 1 ? 'is' : 'are'} marked ` +
      'write-protected, and d88put writes such a disk only when told to ignore the mark. ',
    element('button', { type: 'button', id: 'ignore-write-protect' }, 'Ignore the mark and edit')];
  }
  return null;
}

// Edits go on for disks marked write-protected: every run of d88put is told
// to ignore the mark, and the rows get their buttons.
function ignoreMark() {
  if (busy || state === null) return;
  ignoringMark = true;
  showEditTools();
  const editable = canEdit();
  for (const row of $('catalogue').tBodies[0].rows) {
    const entry = entryByIndex(Number(row.dataset.entry));
    const mark = row.dataset.change;
    row.querySelector('td.actions').replaceChildren(...rowActions(entry, mark));
    rowSignatures.set(row, JSON.stringify([entry, mark ?? null, editable]));
  }
  say('Editing is on: d88put writes disks marked write-protected.');
  $('add').focus();
}

function showEditTools() {
  const on = canEdit();
  $('edit-tools').hidden = !on;
  const why = whyNoEditing();
  $('edit-note').hidden = why === null;
  $('edit-note').replaceChildren(...(why ?? []));
  if (!on) return;
  const { position, labels } = history;
  const focused = document.activeElement;
  $('undo').disabled = position === 0;
  $('redo').disabled = position === labels.length;
  // A button disabled under the focus would drop it: the other one takes it.
  if (focused?.disabled && (focused === $('undo') || focused === $('redo'))) {
    (focused === $('undo') ? $('redo') : $('undo')).focus();
  }
  $('undo').title = position > 0 ? `Undo: ${labels[position - 1].undo}` : 'Nothing to undo';
  $('redo').title = position < labels.length ? `Redo: ${labels[position].undo}` : 'Nothing to redo';
  const edits = plural(position, 'edit');
  $('edit-state').textContent = position === 0 && history.saved === 0 ? 'No edits yet.'
    : dirty() ? `${edits} in force, not saved yet.` : `${edits} in force, all saved.`;
}

// The entries an edit changed: "added" for one now in use that was not,
// "changed" for one whose row says otherwise or that the edit named.
function changedEntries(report, previous) {
  const before = new Map(previous.entries.map((entry) => [entry.index, entry]));
  const marks = new Map();
  for (const entry of report.entries) {
    const old = before.get(entry.index);
    if (old === undefined) {
      marks.set(entry.index, 'added');
    } else if (named.includes(entry.index) ||
               ['name_hex', 'disk', 'track', 'sector', 'size', 'verdict']
                 .some((key) => old[key] !== entry[key])) {
      marks.set(entry.index, 'changed');
    }
  }
  return marks;
}

function showChanges(report, previous, marks) {
  const box = $('changes');
  if (previous === null) {
    box.hidden = true;
    return;
  }
  const now = new Set(report.entries.map((entry) => entry.index));
  const gone = previous.entries.filter((entry) => !now.has(entry.index));
  const parts = marks.size > 0 ? ['Rows the last edit changed are marked.'] : [];
  if (gone.length > 0) {
    const list = element('span', {});
    gone.forEach((entry, i) => {
      if (i > 0) list.append(', ');
      list.append(`entry ${entry.index} (`, ...nameNodes(entry.name, entry.name_hex), ')');
    });
    parts.push(parts.length > 0 ? ' No longer in use: ' : 'No longer in use: ', list, '.');
  }
  box.replaceChildren(...parts);
  box.hidden = marks.size === 0 && gone.length === 0;
}

function actionButton(kind, text, label) {
  return element('button', { type: 'button', class: kind, 'aria-label': label }, text);
}

// The signature of the entry each row shows, as showCatalogue made it.
const rowSignatures = new WeakMap();

// Why an entry's file cannot be replaced by putting a file under its name,
// or null: d88put finds an entry's file by the name d88extract writes.
function replaceRefusal(entry) {
  if (entry.verdict === 'refused name') return `d88extract refuses its name (${entry.reason})`;
  if (entry.verdict === 'refused image') return 'its file would replace an image';
  const other = entry.replaced_by ?? entry.replaces;
  if (other !== null) return `entry ${other} gives the same file`;
  return null;
}

function rowActions(entry, mark) {
  const buttons = element('span', { class: 'buttons' });
  const nodes = [buttons];
  if (mark) buttons.append(element('span', { class: 'mark' }, mark === 'added' ? 'new' : 'changed'));
  buttons.append(actionButton('preview', 'Preview', `Preview entry ${entry.index}`));
  if (!canEdit()) return nodes;
  const replace = actionButton('replace', 'Replace…', `Replace the file of entry ${entry.index}`);
  const refusal = replaceRefusal(entry);
  buttons.append(replace, actionButton('rename', 'Rename', `Rename entry ${entry.index}`),
                 actionButton('delete', 'Delete', `Delete entry ${entry.index}`));
  if (refusal !== null) {
    replace.disabled = true;
    const id = `replace-off-${entry.index}`;
    replace.setAttribute('aria-describedby', id);
    nodes.push(element('span', { class: 'note replace-off', id },
                       `Replace is off: ${refusal}; rename it first.`));
  }
  return nodes;
}

// The rows' buttons, by their class, and a file dropped on a row whose
// Replace is on: one listener for the whole table, whatever its rows.
function rowEvent(event) {
  const row = event.target.closest?.('tr[data-entry]');
  const entry = row ? entryByIndex(Number(row.dataset.entry)) : undefined;
  return entry === undefined ? null : { row, entry };
}

function onRowClick(event) {
  const button = event.target.closest('button');
  const at = rowEvent(event);
  if (button === null || at === null || button.disabled) return;
  const { row, entry } = at;
  const kind = button.classList;
  if (kind.contains('preview')) askPreview(entry);
  else if (kind.contains('replace')) chooseReplacement(entry);
  else if (kind.contains('rename')) startRename(entry, row);
  else if (kind.contains('delete')) deleteEntry(entry);
  else if (kind.contains('download')) {
    send({ type: 'file', name: entry.name, tag: { save: entry.index } }, 'Preparing the file');
  }
}

// A file dropped on a row with a Replace button is for that entry: it
// replaces the entry's file, or, where Replace is off, is refused saying why.
function onRowDrag(event) {
  const at = rowEvent(event);
  const replace = at?.row.querySelector('button.replace');
  if (!replace) return;
  event.preventDefault();
  event.stopPropagation();
  if (event.type === 'dragover') {
    event.dataTransfer.dropEffect = replace.disabled ? 'none' : 'copy';
    if (!replace.disabled) at.row.classList.add('drop-target');
    return;
  }
  dragDepth = 0;
  document.body.classList.remove('dragging');
  at.row.classList.remove('drop-target');
  if (replace.disabled) {
    showAlert([`The file of entry ${at.entry.index} cannot be replaced: ` +
               `${replaceRefusal(at.entry)}; rename it first.`]);
    return;
  }
  const files = Array.from(event.dataTransfer.files);
  if (files.length !== 1) {
    showAlert([`Drop one file on the row of entry ${at.entry.index} to replace its file.`]);
    return;
  }
  replaceEntry(at.entry, files[0]);
}

const entryText = (entry) => `entry ${entry.index} (${nameText(entry.name, entry.name_hex)})`;

// One edit: d88put with args, and files ([name, file] pairs) put in the
// folder it reads.
function sendEdit(args, input, label, what, focus = null) {
  if (busy) return;
  named = label.entries;
  focusAfter = focus;
  $('alert').hidden = true;
  send({ type: 'edit', args: ignoringMark ? ['--ignore-write-protect', ...args] : args,
         input, label }, what);
}

let replacing = null;

function chooseReplacement(entry) {
  if (busy) return;
  replacing = entry;
  $('replace-input').click();
}

// The file goes in as d88put would take it from a folder holding it under
// the entry's name.
function replaceEntry(entry, file) {
  sendEdit([], [[entry.name, file]], {
    done: `Replaced the file of ${entryText(entry)} with ${file.name}`,
    undo: `replace the file of ${entryText(entry)}`,
    entries: [entry.index],
  }, 'Replacing the file', { index: entry.index, kind: 'replace' });
}

function deleteEntry(entry) {
  sendEdit([`--delete=#${entry.index}`], [], {
    done: `Deleted ${entryText(entry)}`,
    undo: `delete ${entryText(entry)}`,
    entries: [entry.index],
  }, 'Deleting the entry', { index: entry.index, kind: 'delete' });
}

// Names as macOS gives them are decomposed; the entries' names are not.
const composed = (name) => name.normalize('NFC');

// The files are added in the order given; the folder d88put reads holds one
// file of each name.
function addFiles(given) {
  const files = Array.from(given);
  if (files.length === 0 || busy) return;
  const input = files.map((file) => [composed(file.name), file]);
  const names = input.map(([name]) => name);
  const twice = names.find((name, i) => names.indexOf(name) !== i);
  if (twice !== undefined) {
    showAlert([`Two of the files given are named ${twice}: add one at a time.`]);
    return;
  }
  sendEdit(names.map((name) => `--add=${name}`), input, {
    done: `Added ${names.join(', ')}`,
    undo: `add ${names.join(', ')}`,
    entries: [],
  }, names.length === 1 ? 'Adding the file' : 'Adding the files');
}

// Renaming happens in the row: the name becomes a field, Enter puts the
// new name, Escape puts the row back as it was.
function startRename(entry, row) {
  if (busy) return;
  for (const open of document.querySelectorAll('#catalogue input.rename-input')) {
    open.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  }
  const holder = row.querySelector('td.name');
  const shown = [...holder.childNodes];
  const input = element('input', { type: 'text', class: 'rename-input', spellcheck: 'false',
    autocomplete: 'off', 'aria-label': `New name for entry ${entry.index}` });
  input.value = CONTROL_OR_BAD.test(entry.name) ? '' : entry.name;
  const hint = renameHint();
  const finish = () => {
    holder.replaceChildren(...shown);
    row.querySelector('button.rename')?.focus();
  };
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      finish();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const name = composed(input.value);
      if (busy) return;
      if (name === entry.name) {
        finish();
      } else if (name.includes('/')) {
        showRenameRefusal(entry.index, ['a name never holds “/”']);
      } else {
        sendEdit([`--rename=#${entry.index}/${name}`], [], {
          done: `Renamed ${entryText(entry)} to ${name}`,
          undo: `rename ${entryText(entry)}`,
          entries: [entry.index],
          rename: entry.index,
          name,
        }, 'Renaming the entry', { index: entry.index, kind: 'rename' });
      }
    }
  });
  holder.replaceChildren(input, hint);
  input.focus();
  input.select();
}

// What d88put refused, beside the row being renamed.
function renameHint() {
  return element('span', { class: 'note rename-hint' }, 'Enter renames, Escape cancels.');
}

// reason: the nodes that say why.
function showRenameRefusal(index, reason) {
  const holder = document.querySelector(`#catalogue tr[data-entry="${index}"] td.name`);
  const input = holder?.querySelector('input.rename-input');
  say(`Entry ${index} was not renamed: ${textOf(reason)}. The image is unchanged.`);
  if (!input) return;
  holder.querySelector('.refusal')?.remove();
  holder.querySelector('.rename-hint')?.remove();
  holder.append(element('span', { class: 'refusal', role: 'alert' },
                        'Not renamed: ', ...reason, '. The image is unchanged.'),
                renameHint());
  input.focus();
}

// The lines d88new wrote on standard error, without its name before each.
function newLines(text) {
  return text.split('\n').filter((line) => line !== '').map((line) => line.replace(/^d88new: /, ''));
}

// What d88put refused, from its report: each refused edit's message (for a
// rename, the words of why alone), then the refusal of the whole run and
// what it said after it. Names in them are shown as the tables show them.
function putRefusals(put, why) {
  const names = state.report.entries.map((entry) => ({ text: entry.name, hex: entry.name_hex }));
  for (const edit of put.edits) {
    names.push({ text: edit.name, hex: edit.name_hex }, { text: edit.old_name, hex: edit.old_name_hex },
               { text: edit.given, hex: edit.given === null ? '' : utf8Hex(edit.given) });
  }
  const refusal = put.refusal;
  const texts = put.edits.filter((edit) => edit.outcome === 'refused')
    .map((edit) => (why ? edit.why : edit.message))
    .concat(refusal === null ? [] : [why ? refusal.why : refusal.message, ...refusal.notes]);
  return texts.map((text) => messageNodes(text, names));
}

function edited(message) {
  history = message.history;
  const { label, put } = message;
  if (message.changed) {
    notes = [`${label.done}.`];
    return;
  }
  focusAfter = null;
  if (message.status === 0) {
    say(`Nothing changed: d88put found nothing that differs (${label.undo}).`);
    return;
  }
  if (label.rename !== undefined) {
    const reasons = putRefusals(put, true);
    showRenameRefusal(label.rename, reasons.length === 0 ? ['d88put refused it']
      : reasons.flatMap((nodes, i) => (i > 0 ? ['; ', ...nodes] : nodes)));
    return;
  }
  const lines = putRefusals(put, false);
  showAlert(['d88put refused this, and the image is unchanged:', ...lines]);
  say(`Not done (${label.undo}): ${lines.map(textOf).join(' ')} The image is unchanged.`);
}

function saved(message) {
  history = message.history;
  const safe = downloadName(message.name);
  saveFile(safe, message.blob);
  say(safe === message.name ? `Saved the image as ${safe}.`
    : `Saved the image ${message.name} as ${safe}: browsers do not keep such names as they are.`);
  showEditTools();
}

// --- What d88extract did -----------------------------------------------------

// The file an entry's row offers: its own, or why there is none.
function fileState(entry, written) {
  switch (entry.verdict) {
    case 'refused name': return 'left out';
    case 'refused image': return 'not written';
    case 'nothing': return 'none';
    case 'replaced': return `replaced by entry ${entry.replaced_by}`;
    default: return written.has(entry.name) ? null : 'not written';
  }
}

function showExtracted(message) {
  state.extracted = message;
  const written = new Set(message.files.map((file) => file.name));
  const entries = state.report.entries;
  for (const entry of entries) {
    const holder = document.querySelector(`#catalogue tr[data-entry="${entry.index}"] .file`);
    const why = fileState(entry, written);
    // A row kept from before an edit may say so already.
    if (holder.dataset.shows === (why ?? 'download')) continue;
    holder.dataset.shows = why ?? 'download';
    holder.replaceChildren(why !== null ? element('span', { class: 'note' }, why)
      : element('button', { type: 'button', class: 'download',
                            'aria-label': `Download entry ${entry.index}` }, 'Download'));
  }
  const refused = entries.filter((entry) => entry.verdict === 'refused name');
  if (refused.length > 0) {
    const list = element('span', {});
    refused.forEach((entry, i) => {
      if (i > 0) list.append(', ');
      list.append(`entry ${entry.index} (`, ...nameNodes(entry.name, entry.name_hex), ')');
    });
    $('left-out').replaceChildren('Left out, as names d88extract refuses: ', list, '.');
    $('left-out').hidden = false;
  }
  $('zip').disabled = message.files.length === 0;
  $('zip').textContent = `Download every file as .zip (${message.files.length})`;
  // The files in the zip whose names d88info says Windows refuses: a zip
  // that holds them cannot be unpacked there as it is.
  const windows = entries.filter((entry) => entry.windows_refuses && fileState(entry, written) === null);
  $('zip-note').hidden = windows.length === 0;
  if (windows.length > 0) {
    const list = element('span', {});
    windows.forEach((entry, i) => {
      if (i > 0) list.append(', ');
      list.append(element('code', {}, ...nameNodes(entry.name, entry.name_hex)));
    });
    $('zip-note').replaceChildren(
      `The zip keeps every name as it is, but Windows cannot use ${windows.length === 1 ? 'this one' : 'these'}: `,
      list, '. Unpacked on Windows, such a file is left out or renamed.');
  }
  showMessages(message.messages);
  $('listing').value = new TextDecoder('utf-8').decode(message.listing);
  $('listing-section').hidden = false;
  say(notes.concat(outcome(message)).join(' '));
  // After the lines above changed, the buttons they made must follow the
  // busy state too.
  setBusy(busy);
}

function outcome(message) {
  const { catalogue, entries } = state.report;
  const files = plural(message.files.length, 'file');
  if (message.status === 0) return `Extracted ${files}, every one whole.`;
  if (!catalogue.complete && catalogue.bytes_read === 0) {
    return 'Nothing was extracted: the catalogue of Disk A cannot be read (see why below).';
  }
  const lost = entries.filter((entry) => entry.verdict !== 'ok' && entry.verdict !== 'replaced');
  const parts = [];
  if (!catalogue.complete) parts.push('the catalogue cannot be read whole');
  if (lost.length > 0) {
    parts.push(`${plural(lost.length, 'entry', 'entries')} did not extract whole`);
  }
  if (parts.length === 0) parts.push('d88extract says what went wrong');
  return `Extracted ${files}; ${parts.join(' and ')}: see the verdicts and messages.`;
}

// d88extract's messages, one item each. A name may hold a line feed, so the
// messages are not split at every one: where a message names an entry or an
// image, the whole name is taken first, and shown as the table shows it.
function showMessages(text) {
  const prefix = 'd88extract: ';
  const names = state.report.entries.map((entry) => ({ text: entry.name, hex: entry.name_hex }))
    .concat(state.paths.map((path) => ({ text: path, hex: null })))
    .filter((name) => name.text !== '')
    .sort((a, b) => b.text.length - a.text.length);
  const items = [];
  for (let at = 0; at < text.length;) {
    let from = at;
    if (text.startsWith(prefix, at)) from += prefix.length;
    const named = names.find((name) => text.startsWith(`${name.text}: `, from));
    const rest = named ? from + named.text.length : from;
    const end = text.indexOf('\n', rest);
    const stop = end < 0 ? text.length : end;
    const shown = named === undefined ? []
      : named.hex === null ? [named.text.replace(/[\u0000-\u001f]/g, '?')]
      : nameNodes(named.text, named.hex);
    items.push(element('li', {}, text.slice(at, from), ...shown, text.slice(rest, stop)));
    at = stop + 1;
  }
  $('messages-section').hidden = items.length === 0;
  $('messages').replaceChildren(...items);
}

// --- Preview ------------------------------------------------------------------

const PREVIEW_LIMIT = 64 * 1024;

// An entry's bytes come from its file when that is what d88extract wrote for
// it; otherwise (a name refused, a file replaced by a later one) from
// d88extract -O, which writes the bytes of the entries its pattern chooses,
// one after the other.
function askPreview(entry) {
  if (busy) return;
  const written = new Set(state?.extracted?.files.map((file) => file.name) ?? []);
  if (entry.verdict === 'nothing') {
    showPreview(entry, null, `Nothing of entry ${entry.index} can be read (${entry.reason}).`);
    return;
  }
  if (fileState(entry, written) === null) {
    send({ type: 'file', name: entry.name, tag: { preview: entry.index } }, 'Reading the file');
    return;
  }
  // A character that does not decode matches any one character.
  const pattern = entry.name.replace(/[*?[\\]/g, (c) => `\\${c}`).replace(/\ufffd/g, '?');
  send({ type: 'run', program: 'd88extract', args: ['-O', `--only=${pattern}`],
         withImages: true, tag: { preview: entry.index } }, 'Reading the entry');
}

function entryByIndex(index) {
  return state.report.entries.find((entry) => entry.index === index);
}

function ran(message) {
  if (message.tag?.preview === undefined || state === null) return;
  const entry = entryByIndex(message.tag.preview);
  // The entries the pattern chose, in catalogue order: each wrote its size
  // in bytes, except those of which nothing can be read.
  const chosen = state.report.entries.filter((other) => other.name === entry.name);
  const length = (other) => (other.verdict === 'nothing' ? 0 : other.size);
  const total = chosen.reduce((sum, other) => sum + length(other), 0);
  if (message.stdout.length !== total) {
    showPreview(entry, null, `The bytes of entry ${entry.index} cannot be told apart here.`);
    return;
  }
  let at = 0;
  for (const other of chosen) {
    if (other === entry) break;
    at += length(other);
  }
  showPreview(entry, message.stdout.subarray(at, at + length(entry)));
}

function received(message) {
  if (message.bytes === null) {
    showAlert([`${message.name} is no longer there.`]);
    return;
  }
  if (message.tag?.preview !== undefined) {
    showPreview(entryByIndex(message.tag.preview), message.bytes);
  } else {
    saveEntry(entryByIndex(message.tag.save), message.bytes);
  }
}

// Text when nearly every byte decodes as Shift_JIS to a character that
// prints, a line end or a tab; the zeros that pad a file's last sector do not
// count.
function asText(bytes) {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) --end;
  if (end === 0) return null;
  const text = new TextDecoder('shift_jis').decode(bytes.subarray(0, end));
  let bad = 0;
  let all = 0;
  for (const c of text) {
    ++all;
    // eslint-disable-next-line no-control-regex
    if (/[\ufffd\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/.test(c) && c !== '\u001a') ++bad;
  }
  return bad * 100 <= all ? text : null;
}

function hexDump(bytes) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const row = bytes.subarray(at, at + 16);
    const hex = [...row].map((byte) => byte.toString(16).padStart(2, '0')).join(' ');
    const chars = [...row].map((byte) => (byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '.')).join('');
    lines.push(`${at.toString(16).padStart(8, '0')}  ${hex.padEnd(47)}  ${chars}`);
  }
  return lines.join('\n');
}

function showPreview(entry, bytes, why = '') {
  const heading = element('p', {}, `Entry ${entry.index}, `, ...nameNodes(entry.name, entry.name_hex), ': ');
  const parts = [heading];
  if (bytes === null) {
    heading.append(why);
  } else {
    const shown = bytes.subarray(0, PREVIEW_LIMIT);
    const text = asText(shown);
    heading.append(text !== null ? 'text, decoded from Shift_JIS' : 'bytes in hexadecimal',
      `, ${plural(bytes.length, 'byte')}`,
      bytes.length > PREVIEW_LIMIT ? `; the first ${formatBytes(PREVIEW_LIMIT)} are shown.` : '.');
    parts.push(element('pre', { class: text !== null ? 'text' : 'dump', tabindex: '0',
      'aria-label': `Contents of entry ${entry.index}` }, text ?? hexDump(shown)));
  }
  $('preview').replaceChildren(...parts);
  $('preview-section').hidden = false;
  $('preview').focus();
  say(`Showing entry ${entry.index} below.`);
}

// --- Saving -------------------------------------------------------------------

function zipName() {
  const base = state?.order[0]?.replace(/\.[^.]*$/, '') || 'd88extract';
  return `${base}.zip`;
}

// The name a browser keeps for a download: it changes characters that some
// systems refuse and drops dots and spaces at either end, and puts "_"
// before a name that Windows keeps for a device. The page changes them
// itself, so that it can say what the file is called. windowsRefuses is
// what d88info says of an entry's name: refused although nothing else
// changes it, it is a device's.
function downloadName(name, windowsRefuses = false) {
  // eslint-disable-next-line no-control-regex
  const safe = name.replace(/[\u0000-\u001f\u007f"*/:<>?\\|~]/g, '_').replace(/^[. ]+|[. ]+$/g, '');
  if (safe === '') return 'file';
  return windowsRefuses && safe === name ? `_${safe}` : safe;
}

function saveEntry(entry, bytes) {
  const { name } = entry;
  const safe = downloadName(name, entry.windows_refuses);
  saveFile(safe, bytes);
  say(safe === name ? `Saved ${name}.`
    : `Saved ${name.replace(/[\u0000-\u001f]/g, '?')} as ${safe}: browsers do not keep such names as they are.`);
}

function saveFile(name, bytes, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function saveListing() {
  if (busy || state?.extracted == null) return;
  const name = zipName().replace(/\.zip$/, '-listing.txt');
  saveFile(name, state.extracted.listing, 'text/plain');
  say(`Saved the listing as ${name}.`);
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
  openFiles(event.target.files);
  event.target.value = '';
});
$('stop').addEventListener('click', () => {
  // The images go with the worker, and their edits with them.
  if (!mayDiscard()) return;
  stop();
  say('Stopped.');
  // The Stop button is gone: the next thing to do is to choose an image.
  $('choose').focus();
});
$('swap').addEventListener('click', () => send({ type: 'swap' }, 'Reading the image'));
$('zip').addEventListener('click', () => send({ type: 'zip' }, 'Making the zip file'));
$('copy').addEventListener('click', copyListing);
$('save-listing').addEventListener('click', saveListing);
$('catalogue').tBodies[0].addEventListener('click', onRowClick);
for (const type of ['dragover', 'drop']) $('catalogue').tBodies[0].addEventListener(type, onRowDrag);
$('catalogue').tBodies[0].addEventListener('dragleave', (event) => {
  event.target.closest?.('tr')?.classList.remove('drop-target');
});
$('edit-note').addEventListener('click', (event) => {
  if (event.target.closest('#ignore-write-protect')) ignoreMark();
});
$('add').addEventListener('click', () => {
  if (!busy) $('add-files').click();
});
$('add-files').addEventListener('change', (event) => {
  addFiles(event.target.files);
  event.target.value = '';
});
$('replace-input').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file !== undefined && replacing !== null) replaceEntry(replacing, file);
  replacing = null;
});
for (const [id, what] of [['undo', 'Undoing'], ['redo', 'Redoing']]) {
  $(id).addEventListener('click', () => {
    if (busy || $(id).disabled) return;
    // The edit undone or redone names what to mark.
    const label = history.labels[id === 'undo' ? history.position - 1 : history.position];
    named = label?.entries ?? [];
    notes = [`${id === 'undo' ? 'Undid' : 'Redid'}: ${label?.undo ?? ''}.`];
    $('alert').hidden = true;
    send({ type: id }, what);
  });
}
$('save-image').addEventListener('click', () => send({ type: 'save' }, 'Saving the image'));
$('new-image').addEventListener('click', () => {
  if (busy || !mayDiscard()) return;
  const media = $('new-media').value;
  clearResults();
  notes = [`Made a new ${media} image, new.d88, with d88new.`];
  send({ type: 'new', media }, 'Making a new image');
});
// Edits not saved are lost with the page: the browser asks first.
window.addEventListener('beforeunload', (event) => {
  if (!dirty()) return;
  event.preventDefault();
  event.returnValue = '';
});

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
  const files = Array.from(event.dataTransfer.files);
  if (files.length === 0) return;
  // While an image can be edited, files that are not images by name are
  // added to it.
  const toAdd = files.filter((file) => !IMAGE_NAME.test(file.name));
  if (canEdit() && toAdd.length > 0) {
    if (toAdd.length < files.length) {
      showAlert(['Drop image files to open them, or other files to add them, not both at once.']);
    } else {
      addFiles(toAdd);
    }
    return;
  }
  openFiles(files);
});
