// SPDX-License-Identifier: MIT

// The Sectors view: the records of a track, or those an entry's run reads,
// each with its header and its bytes, as d88info --json --dump gives them.
// A track may hold 65,535 records: the table gets them a few at a time, as
// the user scrolls to its end.

import { busy } from './busy.js';
import { $, element } from './dom.js';
import { putSector } from './edits.js';
import { nameNodes } from './names.js';
import { session } from './session.js';
import { characterName, toShiftJis } from './shift_jis.js';
import { say } from './status.js';
import { diskLetter, plural } from './words.js';
import { worker } from './worker_link.js';

// What the table takes at a time: this many records, or fewer when their
// bytes come to more than this (and at least one record).
const BATCH_RECORDS = 64;
const BATCH_BYTES = 16 * 1024;
const LINE_BYTES = 16;

const view = {
  // What the view shows or was asked to: {disk, track} or {entry}.
  asked: null,
  // d88info's dump of it: {disk, track, records, note} or {entry, name,
  // records, stop}.
  dump: null,
  // How many of its records the table holds.
  rendered: 0,
  // The data (hexadecimal) of each record as it was before the last edit,
  // undo or redo, by recordKey: the bytes that differ are marked.
  before: new Map(),
  // The byte last edited, {disk, track, index, offset, column} (column
  // 'hex' or 'text'): the keyboard focus goes back to it once the view
  // shows the edit.
  editing: null,
};

const recordKey = (record) => `${record.disk}:${record.track}:${record.index}`;
const hex2 = (n) => n.toString(16).padStart(2, '0').toUpperCase();

// d88info's arguments for what the view shows.
function dumpArgs(asked) {
  return ['--json', 'entry' in asked ? `--dump-entry=#${asked.entry}`
    : `--dump=${asked.disk}:${asked.track}`];
}

// The run that shows the view again once an edit, undo or redo is done, or
// null when it shows nothing: the worker runs it in the same action.
export function sectorsRefresh() {
  if (view.asked === null || view.dump === null) return null;
  return { program: 'd88info', args: dumpArgs(view.asked), withImages: true,
           tag: { sectors: view.asked, refresh: true } };
}

function ask(asked, what) {
  if (busy.on) return;
  view.asked = asked;
  worker.send({ type: 'run', program: 'd88info', args: dumpArgs(asked), withImages: true,
                tag: { sectors: asked } }, what);
}

// The tracks present on a disk, as d88info lists them: in decimal, and in
// hexadecimal as the listing has them.
function fillTracks(disk) {
  const select = $('sector-track');
  const kept = select.value;
  const tracks = disk?.readable ? disk.tracks : [];
  select.replaceChildren(...tracks.map((track) => element('option', { value: String(track) },
    `${track} (0x${hex2(track)})`)));
  if (tracks.includes(Number(kept))) select.value = kept;
}

// The disks and tracks to choose from, as d88info reports them; what the
// view showed goes with other images, and stays across an edit.
export function showSectorChoices(report, edited) {
  const disks = report.disks;
  $('sectors').hidden = disks.length === 0;
  const select = $('sector-disk');
  const kept = select.value;
  select.replaceChildren(...disks.map((disk) => element('option', { value: String(disk.index) },
    `Disk ${diskLetter(disk.index)}${disk.readable ? '' : ' (header cannot be read)'}`)));
  if (edited && disks[Number(kept)] !== undefined) select.value = kept;
  fillTracks(disks[Number(select.value)]);
  if (!edited) {
    view.asked = null;
    view.dump = null;
    view.before = new Map();
    showDump();
  }
}

export function sectorDiskChosen() {
  fillTracks(session.shown?.report.disks[Number($('sector-disk').value)]);
  sectorTrackChosen();
}

export function sectorTrackChosen() {
  const disk = Number($('sector-disk').value);
  const track = Number($('sector-track').value);
  if ($('sector-track').value === '') return;
  ask({ disk, track }, 'Reading the track');
}

export function showEntrySectors(entry) {
  ask({ entry: entry.index }, 'Reading the entry\'s sectors');
}

// What d88info --dump wrote for the view.
export function sectorsRan(message) {
  const { tag } = message;
  if (JSON.stringify(tag.sectors) !== JSON.stringify(view.asked)) return;
  let dump = null;
  if (message.status === 0) {
    try {
      [dump] = JSON.parse(new TextDecoder('utf-8').decode(message.stdout)).dumps;
    } catch {
      dump = null;
    }
  }
  view.before = new Map();
  if (tag.refresh && view.dump !== null) {
    for (const record of view.dump.records) view.before.set(recordKey(record), record.data);
  }
  const wanted = view.rendered;
  view.dump = dump;
  // An edit keeps the rows in view that were.
  showDump(tag.refresh ? wanted : 0);
  if (tag.refresh && view.editing !== null) {
    const row = rowOf(view.editing);
    ((row && cellAt(row, view.editing.column, view.editing.offset)) ?? row ??
     $('sector-table-region')).focus();
    view.editing = null;
  }
  if (dump === null) {
    say(`The records could not be read: ${new TextDecoder('utf-8').decode(message.stderr).trim()}`);
    return;
  }
  if (tag.refresh) return;
  // Choosing a track shows it at once; what is asked from elsewhere is
  // brought into view.
  if ('entry' in view.asked) {
    const entry = session.shown.report.entries.find((one) => one.index === view.asked.entry);
    if (entry) {
      $('sector-disk').value = String(entry.disk);
      fillTracks(session.shown.report.disks[entry.disk]);
      $('sector-track').value = String(entry.track);
    }
    $('sector-table-region').focus();
  }
  say(`Showing ${aboutText()} below.`);
}

// What the view shows, in words.
function aboutText() {
  const { dump } = view;
  if ('entry' in dump) {
    return `the ${plural(dump.records.length, 'sector')} the run of entry ${dump.entry} reads`;
  }
  return `${plural(dump.records.length, 'record')} of track ${dump.track} of ` +
         `Disk ${diskLetter(dump.disk)}`;
}

// Shows the dump, at least as many of its records as wanted.
function showDump(wanted = 0) {
  const { dump } = view;
  const body = $('sector-records').tBodies[0];
  body.replaceChildren();
  view.rendered = 0;
  $('sector-table-region').hidden = dump === null || dump.records.length === 0;
  if (dump === null) {
    $('sector-about').replaceChildren();
    $('sector-more').hidden = true;
    return;
  }
  const about = [];
  if ('entry' in dump) {
    const entry = session.shown.report.entries.find((one) => one.index === dump.entry);
    about.push(`Entry ${dump.entry}, `, ...(entry ? nameNodes(entry.name, entry.name_hex)
      : [dump.name]), `: the ${plural(dump.records.length, 'sector')} its run reads, in ` +
      'the order they are read', dump.stop === null ? '.' : `; the run stops there (${dump.stop}).`);
  } else {
    about.push(`Track ${dump.track} of Disk ${diskLetter(dump.disk)}: `,
               dump.note === null ? `${plural(dump.records.length, 'record')}, in the order the ` +
               'track holds them.' : `${dump.note}.`);
  }
  $('sector-about').replaceChildren(...about);
  do renderMore(); while (view.rendered < Math.min(wanted, dump.records.length));
}

// The next records of the dump into the table.
export function renderMore() {
  const { dump } = view;
  if (dump === null) return;
  const { records } = dump;
  const body = $('sector-records').tBodies[0];
  let bytes = 0;
  const rows = [];
  while (view.rendered < records.length && rows.length < BATCH_RECORDS &&
         (rows.length === 0 || bytes + records[view.rendered].data.length / 2 <= BATCH_BYTES)) {
    const record = records[view.rendered++];
    bytes += record.data.length / 2;
    rows.push(recordRow(record));
  }
  body.append(...rows);
  const left = records.length - view.rendered;
  $('sector-more').hidden = left === 0;
  $('sector-more-button').textContent = `Show more (${plural(left, 'record')} not shown yet)`;
  // Still in view, the table's end asks for more again.
  if (left > 0 && watcher !== null) {
    watcher.unobserve($('sector-more'));
    watcher.observe($('sector-more'));
  }
}

// The text column of a dump: printable ASCII and Shift_JIS characters; a
// double-byte character on the line where it starts, its second byte shown
// as "~" at the start of the next; "." for every other byte.
const pairs = new Map();
const decoder = new TextDecoder('shift_jis', { fatal: true });

function doubleByte(lead, trail) {
  const key = (lead << 8) | trail;
  if (!pairs.has(key)) {
    let text = null;
    if (((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc)) &&
        trail >= 0x40 && trail <= 0xfc && trail !== 0x7f) {
      try {
        text = decoder.decode(new Uint8Array([lead, trail]));
      } catch {
        text = null;
      }
      // One character that shows: not a private-use one.
      if (text !== null && ([...text].length !== 1 || /[\ue000-\uf8ff\ufffd]/.test(text))) {
        text = null;
      }
    }
    pairs.set(key, text);
  }
  return pairs.get(key);
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };
const escape = (text) => text.replace(/[&<>]/g, (c) => ESCAPES[c]);

// The text column of each line of bytes, each character its own element
// at the offset of its first byte; those whose bytes changed(offset) marked.
function textLines(bytes, changed) {
  const lines = [];
  const cell = (offset, length, text) => {
    let mark = false;
    for (let i = offset; i < offset + length; ++i) mark ||= changed(i);
    return `<span class="text-char${mark ? ' changed' : ''}" data-offset="${offset}" ` +
           `tabindex="-1">${escape(text)}</span>`;
  };
  let at = 0;
  for (let line = 0; line < bytes.length; line += LINE_BYTES) {
    const end = Math.min(line + LINE_BYTES, bytes.length);
    let text = at > line ? cell(line, 1, '~') : '';
    for (; at < end; ++at) {
      const byte = bytes[at];
      if (byte >= 0x20 && byte < 0x7f) {
        text += cell(at, 1, String.fromCharCode(byte));
      } else if (byte >= 0xa1 && byte <= 0xdf) {
        text += cell(at, 1, String.fromCharCode(0xff61 + byte - 0xa1));
      } else {
        const pair = at + 1 < bytes.length ? doubleByte(byte, bytes[at + 1]) : null;
        if (pair === null) {
          text += cell(at, 1, '.');
        } else {
          text += cell(at, 2, pair);
          ++at;
        }
      }
    }
    lines.push(text);
  }
  return lines;
}

const dataBytes = (record) => {
  const bytes = new Uint8Array(record.data.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(record.data.substr(2 * i, 2), 16);
  return bytes;
};

// The record's data as lines of hexdump -C, each byte its own element;
// those that differ from before marked.
function dumpHtml(record) {
  const bytes = dataBytes(record);
  const before = view.before.get(recordKey(record));
  const changedAt = (at) => before !== undefined &&
    before.substr(2 * at, 2) !== record.data.substr(2 * at, 2);
  const texts = textLines(bytes, changedAt);
  const lines = [];
  for (let line = 0; line < bytes.length; line += LINE_BYTES) {
    let hex = '';
    for (let at = line; at < line + LINE_BYTES; ++at) {
      if (at === line + 8) hex += ' ';
      if (at >= bytes.length) {
        hex += '   ';
        continue;
      }
      hex += `<span class="hex-byte${changedAt(at) ? ' changed' : ''}" data-offset="${at}" ` +
             `tabindex="-1">${record.data.substr(2 * at, 2)}</span> `;
    }
    lines.push(`<span class="dump-offset">${line.toString(16).padStart(8, '0')}</span>  ${hex} ` +
               `<span class="dump-text">|${texts[line / LINE_BYTES]}|</span>`);
  }
  return lines.join('\n');
}

function recordRow(record) {
  const cells = [
    String(record.index), hex2(record.c), hex2(record.h), hex2(record.r), hex2(record.n),
    String(record.count), `0x${hex2(record.density)}`, `0x${hex2(record.deleted)}`,
    `0x${hex2(record.status)}`, String(record.length),
    `0x${record.offset.toString(16).padStart(8, '0').toUpperCase()}`,
  ].map((text) => element('td', { class: 'number' }, text));
  const pre = element('pre', { class: 'sector-dump' });
  pre.innerHTML = dumpHtml(record);
  const data = element('td', { class: 'sector-data' }, pre);
  const got = record.data.length / 2;
  if (got < record.length) {
    data.append(element('p', { class: 'note' },
      `The file ends after ${got} of its ${plural(record.length, 'byte')}.`));
  }
  return element('tr', { 'data-record': String(record.index), 'data-disk': String(record.disk),
                         'data-track': String(record.track) }, ...cells, data);
}

// The table's end coming into view asks for more records.
let watcher = null;

export function watchSectorsEnd() {
  watcher = new IntersectionObserver((seen) => {
    if (seen.some((one) => one.isIntersecting)) renderMore();
  }, { rootMargin: '200px' });
  watcher.observe($('sector-more'));
}

// --- Editing the bytes ---------------------------------------------------------

const rowOf = ({ disk, track, index }) => $('sector-records').querySelector(
  `tr[data-disk="${disk}"][data-track="${track}"][data-record="${index}"]`);

function recordOf(row) {
  const key = [row.dataset.disk, row.dataset.track, row.dataset.record].join(':');
  return view.dump?.records.find((record) => recordKey(record) === key) ?? null;
}

// The element of a column ('hex' or 'text') that shows the byte at offset
// of a row: in the text column, the character holding it.
function cellAt(row, column, offset) {
  if (column === 'hex') return row.querySelector(`.hex-byte[data-offset="${offset}"]`);
  let holding = null;
  for (const cell of row.querySelectorAll('.text-char')) {
    if (Number(cell.dataset.offset) > offset) break;
    holding = cell;
  }
  return holding;
}

// One field open at a time: the one open puts its cell back.
function closeFields() {
  for (const open of $('sector-records').querySelectorAll('input.hex-input, input.text-input')) {
    open.blur();
  }
}

// Where a cell about to be edited is, {record, row, offset}, the field open
// closed; null while nothing can be edited.
function placeOf(cell) {
  if (busy.on || !session.canEdit()) return null;
  const row = cell.closest('tr[data-record]');
  const record = row === null ? null : recordOf(row);
  if (record === null) return null;
  closeFields();
  return { record, row, offset: Number(cell.dataset.offset) };
}

// input in place of what a cell shows, focused; leaving it, or Escape (the
// focus then on the cell), puts that back. Returns what puts it back.
function openField(cell, input) {
  const shown = cell.textContent;
  let done = false;
  const putBack = () => {
    if (done) return;
    done = true;
    cell.replaceChildren(shown);
  };
  input.addEventListener('blur', putBack);
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.isComposing) return;
    event.preventDefault();
    putBack();
    cell.focus();
  });
  cell.replaceChildren(input);
  input.focus();
  return putBack;
}

// A byte clicked becomes a field of two hexadecimal digits: Enter writes the
// record's data with it changed, in one run of d88put; Escape, or leaving
// it, puts the byte back; the arrow keys go to the bytes around it.
export function editByte(byte) {
  const place = placeOf(byte);
  if (place === null) return;
  const { record, row, offset } = place;
  const input = element('input', { type: 'text', class: 'hex-input', maxlength: '2', size: '2',
    spellcheck: 'false', autocomplete: 'off',
    'aria-label': `Byte ${offset} of record ${record.index}, in hexadecimal` });
  input.value = byte.textContent;
  input.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -LINE_BYTES, ArrowDown: LINE_BYTES }[event.key];
    if (step !== undefined) {
      const next = row.querySelector(`.hex-byte[data-offset="${offset + step}"]`);
      if (next === null) return;
      event.preventDefault();
      putBack();
      editByte(next);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (!/^[0-9a-fA-F]{2}$/.test(input.value)) {
        say('A byte is two hexadecimal digits, 00 to FF.');
        return;
      }
      const bytes = dataBytes(record);
      bytes[offset] = parseInt(input.value, 16);
      view.editing = { disk: record.disk, track: record.track, index: record.index, offset,
                       column: 'hex' };
      putSector(record, bytes, { offset, length: 1, value: `0x${input.value.toUpperCase()}` });
    }
  });
  const putBack = openField(byte, input);
  input.select();
}

// A character of the text column clicked becomes a field: the text typed,
// spelled in Shift_JIS, is written over the record's bytes from the
// character's first byte on, in one run of d88put, when Enter is pressed
// (and no input method is composing). Escape, or leaving it, puts the
// character back; while the field is empty, the arrow keys go to the
// characters around it.
export function editText(cell) {
  const place = placeOf(cell);
  if (place === null) return;
  const { record, row, offset } = place;
  const size = record.data.length / 2;
  const input = element('input', { type: 'text', class: 'text-input', size: '2',
    spellcheck: 'false', autocomplete: 'off', placeholder: cell.textContent,
    'aria-label': `Text written in Shift_JIS over record ${record.index} from byte ${offset}` });
  // As wide as the bytes typed would be in the column.
  input.addEventListener('input', () => {
    input.style.width = `${Math.max(2, toShiftJis(input.value).bytes.length + 1)}ch`;
  });
  // The character an arrow key goes to from the field while it is empty.
  const neighbour = (key) => {
    if (key === 'ArrowLeft' || key === 'ArrowRight') {
      const cells = [...row.querySelectorAll('.text-char')];
      return cells[cells.indexOf(cell) + (key === 'ArrowLeft' ? -1 : 1)] ?? null;
    }
    const to = offset + ({ ArrowUp: -LINE_BYTES, ArrowDown: LINE_BYTES }[key] ?? NaN);
    return to >= 0 && to < size ? cellAt(row, 'text', to) : null;
  };
  input.addEventListener('keydown', (event) => {
    if (event.isComposing || event.keyCode === 229) return;
    const next = input.value === '' && event.key.startsWith('Arrow') ? neighbour(event.key) : null;
    if (next !== null) {
      event.preventDefault();
      putBack();
      editText(next);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const text = input.value.normalize('NFC');
      if (text === '') {
        say('Type the text to write over the bytes, or press Escape.');
        return;
      }
      const { bytes: spelled, missing } = toShiftJis(text);
      if (missing.length > 0) {
        say(`Nothing was written: ${missing.map(characterName).join(', ')} ` +
            `${missing.length === 1 ? 'has' : 'have'} no Shift_JIS spelling.`);
        return;
      }
      if (offset + spelled.length > size) {
        say(`Nothing was written: in Shift_JIS “${text}” is ${plural(spelled.length, 'byte')}, ` +
            `which from byte ${offset} would run past the end of the record's ` +
            `${plural(size, 'byte')}.`);
        return;
      }
      const bytes = dataBytes(record);
      bytes.set(spelled, offset);
      // The focus goes on to where typing would go on.
      view.editing = { disk: record.disk, track: record.track, index: record.index,
                       offset: Math.min(offset + spelled.length, size - 1), column: 'text' };
      putSector(record, bytes, { offset, length: spelled.length, value: `“${text}”` });
    }
  });
  const putBack = openField(cell, input);
}

// A click on a byte or a character edits it.
export function onSectorsClick(event) {
  if (event.target.tagName === 'INPUT') return;
  const byte = event.target.closest?.('.hex-byte');
  const character = event.target.closest?.('.text-char');
  if (byte) editByte(byte);
  else if (character) editText(character);
}

// Enter on a byte or a character edits it, Shift+Enter the same byte in
// the other column; in the table, the first byte, or with Shift its first
// character.
export function onSectorsKey(event) {
  if (event.key !== 'Enter' || event.target.tagName === 'INPUT') return;
  const other = event.shiftKey;
  const byte = event.target.closest?.('.hex-byte');
  const character = event.target.closest?.('.text-char');
  let target = null;
  if (byte) {
    target = other ? ['text', cellAt(byte.closest('tr'), 'text', Number(byte.dataset.offset))]
      : ['hex', byte];
  } else if (character) {
    target = other ? ['hex', cellAt(character.closest('tr'), 'hex',
                                    Number(character.dataset.offset))] : ['text', character];
  } else if (event.target === $('sector-table-region')) {
    target = other ? ['text', $('sector-records').querySelector('.text-char')]
      : ['hex', $('sector-records').querySelector('.hex-byte')];
  }
  if (target === null || target[1] === null) return;
  event.preventDefault();
  if (target[0] === 'hex') editByte(target[1]);
  else editText(target[1]);
}
