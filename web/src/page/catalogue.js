// SPDX-License-Identifier: MIT

// The catalogue of Disk A: its table, a row per entry in use with its
// actions, what the last edit changed, and, where it cannot be read whole,
// why.

import { $, cell, element, listOf } from './dom.js';
import { showEditTools } from './edit_tools.js';
import { entryNodes, nameNodes } from './names.js';
import { session } from './session.js';
import { diskLetter, plural } from './words.js';

// The signature of the entry each row shows, as showCatalogue made it.
const rowSignatures = new WeakMap();
const signatureOf = (entry, mark, editable) => JSON.stringify([entry, mark ?? null, editable]);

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

export function showCatalogue(report, previous) {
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
  const editable = session.canEdit();
  const rows = report.entries.map((entry) => {
    const mark = marks.get(entry.index);
    const signature = signatureOf(entry, mark, editable);
    if (kept.has(signature)) return kept.get(signature);
    const row = element('tr', { 'data-entry': String(entry.index),
                                ...(mark ? { class: 'changed', 'data-change': mark } : {}) },
      cell('Entry', { class: 'number' }, String(entry.index)),
      cell('Name', { class: 'wrap name' }, ...nameNodes(entry.name, entry.name_hex)),
      cell('Disk', {}, diskLetter(entry.disk)),
      cell('Track (decimal)', { class: 'number' }, String(entry.track)),
      cell('Sector (decimal)', { class: 'number' }, String(entry.sector)),
      cell('Size (bytes)', { class: 'number' }, String(entry.size)),
      cell('Verdict', { class: entry.verdict === 'ok' ? 'wrap' : 'wrap lost' }, verdictText(entry)),
      cell('File', { class: 'file-cell' }, element('span', { class: 'file' },
        element('span', { class: 'note' }, '…'))));
    row.append(cell('Actions', { class: 'actions' }, ...rowActions(entry)));
    rowSignatures.set(row, signature);
    return row;
  });
  const wanted = new Set(rows);
  for (const row of [...body.rows]) if (!wanted.has(row)) row.remove();
  rows.forEach((row, i) => {
    if (body.rows[i] !== row) body.insertBefore(row, body.rows[i] ?? null);
  });
  if (session.focusAfter !== null) {
    const { index, kind } = session.focusAfter;
    session.focusAfter = null;
    const row = rows.find((one) => Number(one.dataset.entry) >= index);
    (row?.querySelector(`button.${kind}:enabled`) ?? $('undo')).focus();
  }
  showChanges(report, previous, marks);
  $('zip').disabled = true;
  $('zip-note').hidden = true;
  $('left-out').hidden = true;
  $('messages-section').hidden = true;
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
    } else if (session.named.includes(entry.index) ||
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
    parts.push(parts.length > 0 ? ' No longer in use: ' : 'No longer in use: ',
               listOf(gone, entryNodes), '.');
  }
  box.replaceChildren(...parts);
  box.hidden = marks.size === 0 && gone.length === 0;
}

function actionButton(kind, text, label) {
  return element('button', { type: 'button', class: kind, 'aria-label': label }, text);
}

// Why an entry's file cannot be replaced by putting a file under its name,
// or null: an entry's file is found by the name it is extracted under.
export function replaceRefusal(entry) {
  if (entry.verdict === 'refused name') return `its name cannot be a file's name (${entry.reason})`;
  if (entry.verdict === 'refused image') return 'its file would replace an image';
  const other = entry.replaced_by ?? entry.replaces;
  if (other !== null) return `entry ${other} gives the same file`;
  return null;
}

// Says, in the row of entry index, what became of an action on it: nodes,
// refused or not. The message stays until the next action.
export function showRowMessage(index, nodes, refused = true) {
  const row = document.querySelector(`#catalogue tr[data-entry="${index}"]`);
  if (row === null) return null;
  row.querySelector('td.actions .row-message')?.remove();
  const message = element('span', { class: refused ? 'row-message refused' : 'row-message' },
                          ...nodes);
  row.querySelector('td.actions').append(message);
  return message;
}

// The rows' messages of the last action go with the next one.
export function clearRowMessages() {
  for (const message of document.querySelectorAll('#catalogue td.actions .row-message')) {
    message.remove();
  }
}

function rowActions(entry) {
  const buttons = element('span', { class: 'buttons' });
  const nodes = [buttons];
  buttons.append(actionButton('preview', 'Preview', `Preview entry ${entry.index}`),
                 actionButton('sectors', 'Sectors', `Sectors of entry ${entry.index}`));
  if (!session.canEdit()) return nodes;
  const replace = actionButton('replace', 'Replace…', `Replace the file of entry ${entry.index}`);
  const refusal = replaceRefusal(entry);
  buttons.append(replace, actionButton('rename', 'Rename', `Rename entry ${entry.index}`),
                 actionButton('delete', 'Delete', `Delete entry ${entry.index}`));
  if (refusal !== null) {
    replace.disabled = true;
    const id = `replace-off-${entry.index}`;
    replace.setAttribute('aria-describedby', id);
    nodes.push(element('span', { class: 'note replace-off', id },
                       `Replace is off: ${refusal}. Rename it first.`));
  }
  return nodes;
}

// The row an event on the table is in, and its entry: {row, entry}, or
// null outside the rows of entries. The rows' buttons, and a file dropped
// on a row whose Replace is on, take one listener for the whole table,
// whatever its rows.
export function rowOf(event) {
  const row = event.target.closest?.('tr[data-entry]');
  const entry = row ? session.entryByIndex(Number(row.dataset.entry)) : undefined;
  return entry === undefined ? null : { row, entry };
}

// The rows' actions made again, as the page now edits or not.
export function refreshRowActions() {
  const editable = session.canEdit();
  for (const row of $('catalogue').tBodies[0].rows) {
    const entry = session.entryByIndex(Number(row.dataset.entry));
    const mark = row.dataset.change;
    row.querySelector('td.actions').replaceChildren(...rowActions(entry));
    rowSignatures.set(row, signatureOf(entry, mark, editable));
  }
}
