// SPDX-License-Identifier: MIT

// The edits: each one run of d88put, which the worker keeps as a step that
// can be undone; and what the page says of what d88put did.

import { busy } from './busy.js';
import { refreshRowActions } from './catalogue.js';
import { $, element } from './dom.js';
import { showEditTools } from './edit_tools.js';
import { CONTROL_OR_BAD, entryText, messageNodes, textOf, utf8Hex } from './names.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { worker } from './worker_link.js';

// The entry whose new file is being chosen.
const choosing = { replacement: null };

// Edits go on for disks marked write-protected: every run of d88put is told
// to ignore the mark, and the rows get their buttons.
export function ignoreMark() {
  if (busy.on || session.shown === null) return;
  session.ignoringMark = true;
  showEditTools();
  refreshRowActions();
  say('Editing is on: d88put writes disks marked write-protected.');
  $('add').focus();
}

// One edit: d88put with args, and files ([name, file] pairs) put in the
// folder it reads.
function sendEdit(args, input, label, what, focus = null) {
  if (busy.on) return;
  session.named = label.entries;
  session.focusAfter = focus;
  $('alert').hidden = true;
  const told = session.ignoringMark ? ['--ignore-write-protect', ...args] : args;
  worker.send({ type: 'edit', args: told, input, label }, what);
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

// The file goes in as d88put would take it from a folder holding it under
// the entry's name.
export function replaceEntry(entry, file) {
  sendEdit([], [[entry.name, file]], {
    done: `Replaced the file of ${entryText(entry)} with ${file.name}`,
    undo: `replace the file of ${entryText(entry)}`,
    entries: [entry.index],
  }, 'Replacing the file', { index: entry.index, kind: 'replace' });
}

export function deleteEntry(entry) {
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
export function addFiles(given) {
  const files = Array.from(given);
  if (files.length === 0 || busy.on) return;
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
  holder.append(element('span', { class: 'refusal', role: 'alert' },
                        'Not renamed: ', ...reason, '. The image is unchanged.'),
                renameHint());
  input.focus();
}

// What d88put refused, from its report: each refused edit's message (for a
// rename, the words of why alone), then the refusal of the whole run and
// what it said after it. Names in them are shown as the tables show them.
function putRefusals(put, why) {
  const names = session.shown.report.entries.map((entry) => ({ text: entry.name, hex: entry.name_hex }));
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

export function edited(message) {
  session.history = message.history;
  const { label, put } = message;
  if (message.changed) {
    session.notes = [`${label.done}.`];
    return;
  }
  session.focusAfter = null;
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

// Undo or redo (id) the edit next to the position.
export function undoOrRedo(id) {
  if (busy.on || $(id).disabled) return;
  const { history } = session;
  // The edit undone or redone names what to mark.
  const label = history.labels[id === 'undo' ? history.position - 1 : history.position];
  session.named = label?.entries ?? [];
  session.notes = [`${id === 'undo' ? 'Undid' : 'Redid'}: ${label?.undo ?? ''}.`];
  $('alert').hidden = true;
  worker.send({ type: id }, id === 'undo' ? 'Undoing' : 'Redoing');
}
