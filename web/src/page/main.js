// SPDX-License-Identifier: MIT

// The page: takes the image files, hands them to the worker that runs the
// programs, and shows what they report. Everything shown comes from the
// programs' own output (d88info --json, d88extract's listing, messages and
// files, d88put --json, d88new's runs); nothing here reads the image format,
// nor decides what a program decides (the order of the disks, which names
// Windows takes, why an edit was refused). Every edit is one run of d88put,
// which the worker keeps as a step that can be undone. The names scripts and
// tests may rely on are listed in the README, under "In a browser".

import { busy } from './busy.js';
import { rowOf } from './catalogue.js';
import { $ } from './dom.js';
import { copyListing, saved, savedZip, saveListing } from './downloads.js';
import { listenForDrops } from './drop.js';
import { addFiles, chooseReplacement, deleteEntry, edited, ignoreMark, replacementChosen,
  startRename, undoOrRedo } from './edits.js';
import { showExtracted } from './extracted.js';
import { chooseZipMembers, gone, mayDiscard, newImage, openFiles, openZipMembers, showRefused,
  stop } from './opening.js';
import { askPreview, ran, received } from './preview.js';
import { showReport } from './report.js';
import { onSectorsClick, onSectorsKey, renderMore, sectorDiskChosen, sectorsRan, sectorTrackChosen,
  showEntrySectors, watchSectorsEnd } from './sectors.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { formatBytes } from './words.js';
import { worker } from './worker_link.js';

// Each message of the worker: {type, ...}, the last answer to each of the
// page's {type: 'idle'}.
function handle(message) {
  switch (message.type) {
    case 'progress': busy.progress(message); break;
    case 'unpacked':
      session.notes.push(`${message.name} was packed with gzip: unpacked it to ` +
                         `${formatBytes(message.size)}.`);
      break;
    case 'not-packed':
      session.notes.push(`${message.name} begins as packed data does, but reads as a D88 image: ` +
                         'read it as one.');
      break;
    case 'unzipped':
      session.notes.push(`Opened ${message.members.join(' and ')} from the zip file ` +
                         `${message.name}.`);
      break;
    case 'zip-members': chooseZipMembers(message); break;
    case 'refused': showRefused(message); break;
    case 'edited': edited(message); break;
    case 'saved': saved(message); break;
    case 'gone': gone(message); break;
    case 'report': showReport(message); break;
    case 'extracted': showExtracted(message); break;
    case 'file': received(message); break;
    case 'ran':
      if (message.tag?.sectors !== undefined) sectorsRan(message);
      else ran(message);
      break;
    case 'zip': savedZip(message); break;
    case 'failed':
      showAlert(['Something went wrong while running the programs:', message.detail]);
      break;
    case 'idle': busy.set(false); break;
  }
}

// The rows' buttons, by their class.
function onRowClick(event) {
  const button = event.target.closest('button');
  const at = rowOf(event);
  if (button === null || at === null || button.disabled) return;
  const { row, entry } = at;
  const kind = button.classList;
  if (kind.contains('preview')) askPreview(entry);
  else if (kind.contains('sectors')) showEntrySectors(entry);
  else if (kind.contains('replace')) chooseReplacement(entry);
  else if (kind.contains('rename')) startRename(entry, row);
  else if (kind.contains('delete')) deleteEntry(entry);
  else if (kind.contains('download')) {
    worker.send({ type: 'file', name: entry.name, tag: { save: entry.index } },
                'Preparing the file');
  }
}

worker.start(handle);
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
$('swap').addEventListener('click', () => worker.send({ type: 'swap' }, 'Reading the image'));
$('zip').addEventListener('click', () => worker.send({ type: 'zip' }, 'Making the zip file'));
$('copy').addEventListener('click', copyListing);
$('save-listing').addEventListener('click', saveListing);
$('catalogue').tBodies[0].addEventListener('click', onRowClick);
listenForDrops($('catalogue').tBodies[0]);
$('edit-note').addEventListener('click', (event) => {
  if (event.target.closest('#ignore-write-protect')) ignoreMark();
});
$('add').addEventListener('click', () => {
  if (!busy.on) $('add-files').click();
});
$('add-files').addEventListener('change', (event) => {
  addFiles(event.target.files);
  event.target.value = '';
});
$('replace-input').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  replacementChosen(file);
});
for (const id of ['undo', 'redo']) $(id).addEventListener('click', () => undoOrRedo(id));
$('sector-disk').addEventListener('change', sectorDiskChosen);
$('sector-track').addEventListener('change', sectorTrackChosen);
$('sector-show').addEventListener('click', sectorTrackChosen);
$('sector-more-button').addEventListener('click', renderMore);
$('sector-records').addEventListener('click', onSectorsClick);
$('sector-table-region').addEventListener('keydown', onSectorsKey);
watchSectorsEnd();
$('save-image').addEventListener('click', () => worker.send({ type: 'save' }, 'Saving the image'));
$('new-image').addEventListener('click', newImage);
$('zip-open').addEventListener('click', openZipMembers);
// Edits not saved are lost with the page: the browser asks first.
window.addEventListener('beforeunload', (event) => {
  if (!session.dirty()) return;
  event.preventDefault();
  event.returnValue = '';
});
