// SPDX-License-Identifier: MIT

// The edits: each one run of d88put, which the worker keeps as a step that
// can be undone; what the page says of what d88put did, at the row or the
// control it concerns; and what it asks before an edit (the name of a file
// added, how to store text given in UTF-8).

import { busy } from './busy.js';
import { clearRowMessages, refreshRowActions, showRowMessage } from './catalogue.js';
import { $, element } from './dom.js';
import { showEditTools } from './edit_tools.js';
import { CONTROL_OR_BAD, entryText, messageNodes, textOf, utf8Hex } from './names.js';
import { sectorsRefresh } from './sectors.js';
import { session } from './session.js';
import { characterName, toShiftJis, utf8Text } from './shift_jis.js';
import { say, showAlert } from './status.js';
import { diskLetter } from './words.js';
import { worker } from './worker_link.js';

// The entry whose new file is being chosen.
const choosing = { replacement: null };

// The files of the last add, [name, file or bytes] pairs as given to
// d88put, while the page asks for names where it refused theirs.
const adding = { input: null };

// Edits go on for disks marked write-protected: every run of d88put is told
// to ignore the mark, and the rows get their buttons.
export function ignoreMark() {
  if (busy.on || session.shown === null) return;
  session.ignoringMark = true;
  showEditTools();
  refreshRowActions();
  say('Editing is on: disks marked write-protected are written too.');
  $('add').focus();
}

// Puts away what the last action left in the rows and under Add files.
function clearMessages() {
  clearRowMessages();
  $('add-offer').hidden = true;
  $('add-offer').replaceChildren();
}

// One edit: d88put with args, and files ([name, file] pairs) put in the
// folder it reads. label says what the edit does in the page's words: done
// and failed as sentences, undo as what Undo would undo.
function sendEdit(args, input, label, what, focus = null) {
  if (busy.on) return;
  session.named = label.entries;
  session.focusAfter = focus;
  $('alert').hidden = true;
  clearMessages();
  if (label.kind === 'add') adding.input = input;
  const told = session.ignoringMark ? ['--ignore-write-protect', ...args] : args;
  worker.send({ type: 'edit', args: told, input, label, view: sectorsRefresh() }, what);
}

export function chooseReplacement(entry) {
  if (busy.on) return;
  choosing.replacement = entry;
  $('replace-input').click();
}

// The file chosen for the entry whose new file was being chosen: none when
// the choice was cancelled.
export function replacementChosen(file) {
  if (file !== undefined && choosing.replacement !== null) replaceEntry(choosing.replacement, file);
  choosing.replacement = null;
}

// Files larger than this are not looked at for text: no entry holds them.
const TEXT_LIMIT = 16 << 20;

// Files given as text in UTF-8 ([name, file] pairs in input) are stored in
// Shift_JIS, which the disks' programs read, or as they are, as the user
// chooses where place (a function given the nodes of the question) shows
// the question; then proceed(input, how) runs with each file as chosen, how
// saying what was done to them (or '').
async function askAboutText(input, place, proceed) {
  busy.set(true, 'Reading the file');
  const texts = [];
  for (const [name, file] of input) {
    if (!(file instanceof Blob) || file.size > TEXT_LIMIT) continue;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      // A file that cannot be read is handed on: the edit says so.
      continue;
    }
    const text = utf8Text(bytes);
    if (text !== null) texts.push({ name, file, text, converted: toShiftJis(text) });
  }
  busy.set(false);
  if (texts.length === 0) {
    proceed(input, '');
    return;
  }
  const names = texts.map((text) => text.file.name);
  const which = names.length === 1 ? `${names[0]} is` : `${names.join(', ')} are`;
  const missing = [...new Set(texts.flatMap((text) => text.converted.missing))];
  const convert = element('button', { type: 'button', id: 'convert-sjis' }, 'Store in Shift_JIS');
  const keep = element('button', { type: 'button', id: 'keep-bytes' }, 'Store as given');
  const nodes = [
    element('span', { class: 'offer-text' }, `${which} text in UTF-8, but text on these disks ` +
      'is read as Shift_JIS, where it would show as other characters. It can be stored ' +
      'converted to Shift_JIS, line ends kept as they are, or as given.'),
  ];
  if (missing.length > 0) {
    nodes.push(' ', element('span', { class: 'missing' },
      `${missing.length === 1 ? 'This character has' : 'These characters have'} no Shift_JIS ` +
      `spelling, and would be stored as “?”: ${missing.map(characterName).join(', ')}.`));
  }
  nodes.push(element('span', { class: 'offer-buttons' }, convert, ' ', keep));
  convert.addEventListener('click', () => {
    if (busy.on) return;
    const converted = new Map(texts.map((text) => [text.name, text.converted.bytes]));
    proceed(input.map(([name, file]) => [name, converted.get(name) ?? file]),
            ` converted to Shift_JIS${missing.length > 0 ? ', with “?” for what has no spelling' : ''}`);
  });
  keep.addEventListener('click', () => {
    if (!busy.on) proceed(input, '');
  });
  clearMessages();
  place(nodes);
  say(`${which} text in UTF-8: choose how to store ${names.length === 1 ? 'it' : 'them'}.`);
  convert.focus();
}

// The file goes in as d88put would take it from a folder holding it under
// the entry's name.
export function replaceEntry(entry, file) {
  askAboutText([[entry.name, file]],
    (nodes) => showRowMessage(entry.index, nodes, false),
    (input, how) => sendEdit([], input, {
      kind: 'replace',
      done: `Replaced the file of ${entryText(entry)} with ${file.name}${how}`,
      failed: `The file of ${entryText(entry)} was not replaced.`,
      undo: `replace the file of ${entryText(entry)}`,
      entries: [entry.index],
    }, 'Replacing the file', { index: entry.index, kind: 'replace' }));
}

// The data of a record (d88info's {disk, track, index}) replaced by bytes:
// one run of d88put --sector, the record named by its index on its track;
// what ({offset, length, value}) is the bytes changed, and what they now
// say, as the page says it.
export function putSector(record, bytes, what) {
  const last = what.offset + what.length - 1;
  const place = `${what.length === 1 ? `byte ${what.offset}` : `bytes ${what.offset}–${last}`} ` +
                `of record ${record.index} of track ${record.track} of Disk ${diskLetter(record.disk)}`;
  sendEdit([`--sector=${record.disk}:${record.track}:@${record.index}=/in/sector.bin`],
           [['sector.bin', bytes]], {
    kind: 'sector',
    done: `Changed ${place} to ${what.value}`,
    failed: `${capital(place)} ${what.length === 1 ? 'was' : 'were'} not changed.`,
    undo: `change ${place}`,
    entries: [],
  }, 'Changing the sector');
}

export function deleteEntry(entry) {
  sendEdit([`--delete=#${entry.index}`], [], {
    kind: 'delete',
    done: `Deleted ${entryText(entry)}; Undo puts it back`,
    failed: `${capital(entryText(entry))} was not deleted.`,
    undo: `delete ${entryText(entry)}`,
    entries: [entry.index],
  }, 'Deleting the entry', { index: entry.index, kind: 'delete' });
}

const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);

// Names as macOS gives them are decomposed; the entries' names are not.
const composed = (name) => name.normalize('NFC');

// The files are added in the order given; the folder d88put reads holds one
// file of each name.
export function addFiles(given) {
  const files = Array.from(given);
  if (files.length === 0 || busy.on) return;
  askAboutText(files.map((file) => [composed(file.name), file]), showAddOffer,
               (input, how) => addInput(input, how));
}

// Adds the files of input under their names there.
function addInput(input, how = '') {
  const names = input.map(([name]) => name);
  const twice = names.find((name, i) => names.indexOf(name) !== i);
  if (twice !== undefined) {
    const why = `Two of the files given are named ${twice}: add them one at a time.`;
    clearMessages();
    showAddOffer([why]);
    say(why);
    return;
  }
  const list = names.join(', ');
  sendEdit(names.map((name) => `--add=${name}`), input, {
    kind: 'add',
    done: `Added ${list}${how}`,
    failed: `${list} ${names.length === 1 ? 'was' : 'were'} not added.`,
    undo: `add ${list}`,
    entries: [],
  }, names.length === 1 ? 'Adding the file' : 'Adding the files');
}

// Shows nodes under Add files, where the eye goes with the focus.
function showAddOffer(nodes) {
  $('add-offer').replaceChildren(...nodes.map((node) =>
    (node instanceof HTMLElement && node.tagName === 'P' ? node : element('p', {}, node))));
  $('add-offer').hidden = false;
}

// The reasons d88put gives for refusing a name: where it refuses the name a
// file would be added under, the page asks for another.
const NAME_REASONS = new Set(['name_not_shift_jis', 'name_empty', 'name_too_long', 'name_space',
  'name_control', 'name_dot_first', 'name_changes', 'name_taken', 'file_taken']);

// An add whose every refusal is of a name: a field for each file refused,
// holding its name, and its reason beside it.
function askForNames(put, names) {
  const refused = put.edits.filter((edit) => edit.outcome === 'refused');
  if (put.refusal !== null || refused.length === 0 ||
      !refused.every((edit) => edit.kind === 'add' && NAME_REASONS.has(edit.reason))) {
    return false;
  }
  const fields = [];
  const rows = refused.map((edit, i) => {
    const at = adding.input.findIndex(([name]) => name === edit.given);
    const input = element('input', { type: 'text', class: 'add-name-input', spellcheck: 'false',
      autocomplete: 'off', id: `add-name-${i}` });
    input.value = CONTROL_OR_BAD.test(edit.given) ? '' : edit.given;
    fields.push([at, input]);
    return element('p', {}, element('label', { for: input.id }, 'Name in the image for ',
      ...messageNodes(edit.given, names), ' (',
      ...messageNodes(edit.why, names), '): '), input);
  });
  const ok = element('button', { type: 'button', class: 'add-name-ok' }, 'Add under this name');
  const cancel = element('button', { type: 'button', class: 'add-name-cancel' }, 'Cancel');
  const run = () => {
    if (busy.on) return;
    const input = adding.input.slice();
    for (const [at, field] of fields) if (at >= 0) input[at] = [composed(field.value), input[at][1]];
    addInput(input);
  };
  const close = () => {
    clearMessages();
    say('Nothing was added.');
    $('add').focus();
  };
  ok.addEventListener('click', run);
  cancel.addEventListener('click', close);
  for (const [, field] of fields) {
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        run();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        close();
      }
    });
  }
  const files = refused.length === 1 ? 'a file' : 'files';
  showAddOffer([
    element('p', {}, `The image is unchanged: ${files} cannot be added under ${refused.length === 1
      ? 'its own name' : 'their own names'}. Type the name each should have in the image, ` +
      'then Add under this name.'),
    ...rows,
    element('p', {}, ok, ' ', cancel)]);
  fields[0][1].focus();
  fields[0][1].select();
  return true;
}

// Renaming happens in the row: the name becomes a field, Enter puts the
// new name, Escape puts the row back as it was.
export function startRename(entry, row) {
  if (busy.on) return;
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
      if (busy.on) return;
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

// The hint beside the field of a rename.
function renameHint() {
  return element('span', { class: 'note rename-hint' }, 'Enter renames, Escape cancels.');
}

// What d88put refused, beside the row being renamed; reason: the nodes that
// say why.
function showRenameRefusal(index, reason) {
  const holder = document.querySelector(`#catalogue tr[data-entry="${index}"] td.name`);
  const input = holder?.querySelector('input.rename-input');
  say(`Entry ${index} was not renamed: ${textOf(reason)}. The image is unchanged.`);
  if (!input) return;
  holder.querySelector('.refusal')?.remove();
  holder.querySelector('.rename-hint')?.remove();
  holder.append(element('span', { class: 'refusal row-message' },
                        'Not renamed: ', ...reason, '. The image is unchanged.'),
                renameHint());
  input.focus();
}

// What d88put refused, from its report: each refused edit's message (for a
// rename, the words of why alone), then the refusal of the whole run and
// what it said after it. Names in them are shown as the tables show them.
function refusalNames(put) {
  const names = session.shown.report.entries.map((entry) => ({ text: entry.name, hex: entry.name_hex }));
  for (const edit of put.edits) {
    names.push({ text: edit.name, hex: edit.name_hex }, { text: edit.old_name, hex: edit.old_name_hex },
               { text: edit.given, hex: edit.given === null ? '' : utf8Hex(edit.given) });
  }
  return names;
}

function putRefusals(put, why) {
  const names = refusalNames(put);
  const refusal = put.refusal;
  const texts = put.edits.filter((edit) => edit.outcome === 'refused')
    .map((edit) => (why ? edit.why : edit.message))
    .concat(refusal === null ? [] : [why ? refusal.why : refusal.message, ...refusal.notes]);
  return texts.map((text) => messageNodes(text, names));
}

// A program's message as a sentence of its own.
const sentence = (nodes) => {
  const text = textOf(nodes);
  return /[.!?]$/.test(text) ? nodes : [...nodes, '.'];
};

export function edited(message) {
  session.history = message.history;
  const { label, put } = message;
  if (message.changed) {
    session.notes = [`${label.done}.`];
    return;
  }
  session.focusAfter = null;
  if (message.status === 0) {
    say(`Nothing changed: the image already holds what ${label.undo} would make.`);
    return;
  }
  if (label.rename !== undefined) {
    const reasons = putRefusals(put, true);
    showRenameRefusal(label.rename, reasons.length === 0 ? ['it was refused']
      : reasons.flatMap((nodes, i) => (i > 0 ? ['; ', ...nodes] : nodes)));
    return;
  }
  const lines = putRefusals(put, false).map(sentence);
  const said = lines.flatMap((nodes) => [' ', ...nodes]);
  say(`${label.failed} The image is unchanged. It was refused:` +
      `${lines.map((nodes) => ` ${textOf(nodes)}`).join('')}`);
  if (label.kind === 'add') {
    const names = refusalNames(put);
    if (askForNames(put, names)) return;
    showAddOffer([element('p', { class: 'refused' }, label.failed,
                          ' The image is unchanged. It was refused:', ...said)]);
    $('add').focus();
    return;
  }
  const shown = label.entries.length === 1 &&
    showRowMessage(label.entries[0], [`${label.failed} The image is unchanged. It was refused:`, ...said]);
  if (!shown) showAlert([`${label.failed} The image is unchanged. It was refused:`, ...lines]);
}

// Undo or redo (id) the edit next to the position.
export function undoOrRedo(id) {
  if (busy.on || $(id).disabled) return;
  const { history } = session;
  // The edit undone or redone names what to mark.
  const label = history.labels[id === 'undo' ? history.position - 1 : history.position];
  session.named = label?.entries ?? [];
  session.notes = [`${id === 'undo' ? 'Undid' : 'Redid'}: ${label?.undo ?? ''}.`];
  $('alert').hidden = true;
  clearMessages();
  worker.send({ type: id, view: sectorsRefresh() }, id === 'undo' ? 'Undoing' : 'Redoing');
}
