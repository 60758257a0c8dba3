// SPDX-License-Identifier: MIT

// The edit tools: Add files above the catalogue, and Undo, Redo, Save image
// and what is in force in the bar that stays in view; or why the page does
// not edit these images.

import { $, element } from './dom.js';
import { session } from './session.js';
import { diskLetter, formatBytes, plural } from './words.js';

// Why the page does not edit these images, or null: the nodes that say so.
function whyNoEditing() {
  const { shown } = session;
  if (shown.report.disk_count < 2) return null;
  const { size, limit } = shown.editing;
  if (!shown.editing.allowed) {
    return [`Editing is off for these images: they hold ${size.toLocaleString('en')} bytes, ` +
      `more than the ${formatBytes(limit)} (${limit.toLocaleString('en')} bytes) the page ` +
      'edits in all, as each edit holds a copy of them in memory. Everything else works ' +
      'as usual.'];
  }
  if (!shown.report.catalogue.complete) {
    return ['Editing is off for this image: only an image whose catalogue can be read ' +
      'whole can be edited.'];
  }
  const marked = session.markedDisks();
  if (marked.length > 0 && !session.ignoringMark) {
    const disks = marked.map((disk) => `Disk ${diskLetter(disk.index)}`);
    const list = disks.length === 1 ? disks[0]
      : `${disks.slice(0, -1).join(', ')} and ${disks[disks.length - 1]}`;
    return [`Editing is off: ${list} ${marked.length === 1 ? 'is' : 'are'} marked ` +
      'write-protected, and such a disk is written only when you say so. ',
    element('button', { type: 'button', id: 'ignore-write-protect' }, 'Ignore the mark and edit')];
  }
  return null;
}

export function showEditTools() {
  const on = session.canEdit();
  $('edit-tools').hidden = !on;
  $('bar-edits').hidden = !on;
  const why = whyNoEditing();
  $('edit-note').hidden = why === null;
  $('edit-note').replaceChildren(...(why ?? []));
  if (!on) return;
  const { position, labels, saved } = session.history;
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
  $('edit-state').textContent = position === 0 && saved === 0 ? 'No edits yet.'
    : session.dirty() ? `${edits} in force, not saved yet.` : `${edits} in force, all saved.`;
  $('edit-state').classList.toggle('unsaved', session.dirty());
}
