// SPDX-License-Identifier: MIT

// Files dropped on the page: images open, other files are added to the
// image open; one dropped on a catalogue row replaces that entry's file.

import { replaceRefusal, rowOf, showRowMessage } from './catalogue.js';
import { IMAGE_NAME } from '../image_names.js';
import { addFiles, replaceEntry } from './edits.js';
import { openFiles } from './opening.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';


// How deep in the page's elements a drag is: it has left the page at 0.
const drag = { depth: 0 };

function dragEnded() {
  drag.depth = 0;
  document.body.classList.remove('dragging');
}

// A file dropped on a row with a Replace button is for that entry: it
// replaces the entry's file, or, where Replace is off, is refused saying why.
function onRowDrag(event) {
  const at = rowOf(event);
  const replace = at?.row.querySelector('button.replace');
  if (!replace) return;
  event.preventDefault();
  event.stopPropagation();
  if (event.type === 'dragover') {
    event.dataTransfer.dropEffect = replace.disabled ? 'none' : 'copy';
    if (!replace.disabled) at.row.classList.add('drop-target');
    return;
  }
  dragEnded();
  at.row.classList.remove('drop-target');
  if (replace.disabled) {
    const why = `The file of entry ${at.entry.index} cannot be replaced: ` +
                `${replaceRefusal(at.entry)}. Rename it first.`;
    say(why);
    showRowMessage(at.entry.index, [why]);
    return;
  }
  const files = Array.from(event.dataTransfer.files);
  if (files.length !== 1) {
    const why = `Drop one file on the row of entry ${at.entry.index} to replace its file.`;
    say(why);
    showRowMessage(at.entry.index, [why]);
    return;
  }
  replaceEntry(at.entry, files[0]);
}

function onDrop(event) {
  event.preventDefault();
  dragEnded();
  const files = Array.from(event.dataTransfer.files);
  if (files.length === 0) return;
  // While an image can be edited, files that are not images by name (nor
  // zip files) are added to it.
  const toAdd = files.filter((file) => !IMAGE_NAME.test(file.name) && !/\.zip$/i.test(file.name));
  if (session.canEdit() && toAdd.length > 0) {
    if (toAdd.length < files.length) {
      showAlert(['Drop image files to open them, or other files to add them, not both at once.']);
    } else {
      addFiles(toAdd);
    }
    return;
  }
  openFiles(files);
}

// Listens for drags over the page and over rows in table (the catalogue's
// body).
export function listenForDrops(table) {
  for (const type of ['dragover', 'drop']) table.addEventListener(type, onRowDrag);
  table.addEventListener('dragleave', (event) => {
    event.target.closest?.('tr')?.classList.remove('drop-target');
  });
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    if (++drag.depth === 1) document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--drag.depth === 0) document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', onDrop);
}
