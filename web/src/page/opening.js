// SPDX-License-Identifier: MIT

// Opening images, in place of those open, or starting a blank one; and what
// the page says when they cannot be opened or are gone.

import { busy } from './busy.js';
import { $ } from './dom.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { worker } from './worker_link.js';

// Whether unsaved edits may go: asks when there are any.
export function mayDiscard() {
  return !session.dirty() ||
    window.confirm('The image has edits that are not saved. Discard them?');
}

// Forgets the image shown and its history of edits.
function clearResults() {
  session.forget();
  for (const id of ['disks-section', 'catalogue-section', 'messages-section',
                    'listing-section', 'preview-section', 'alert', 'left-out']) {
    $(id).hidden = true;
  }
  $('status').textContent = '';
}

// Ends what is running, and the images with it.
export function stop() {
  worker.restart();
  busy.set(false);
  clearResults();
}

// Opens files as images, in place of those open, after asking when edits
// would be lost; stops what is running first.
export function openFiles(given) {
  const files = Array.from(given);
  if (files.length === 0 || !mayDiscard()) return;
  if (busy.on) stop();
  clearResults();
  session.notes = [];
  if (files.length > 2) {
    showAlert([`${files.length} files were given. Give one image file holding ` +
               'Disk A and Disk B, or two files, one for each disk.']);
    return;
  }
  say(`Reading ${files.map((file) => file.name).join(' and ')}…`);
  worker.send({ type: 'open', files }, 'Reading the image');
}

// A blank image of the media chosen, in place of the images open.
export function newImage() {
  if (busy.on || !mayDiscard()) return;
  const media = $('new-media').value;
  clearResults();
  session.notes = [`Made a new ${media} image, new.d88, with d88new.`];
  worker.send({ type: 'new', media }, 'Making a new image');
}

// The image files are no longer as they were opened: the page cannot read
// them as the programs ask, and says so rather than show what they were.
export function gone({ detail }) {
  if (!session.dirty()) clearResults();
  say('');
  showAlert([`${detail}.`]);
}

// The lines d88new wrote on standard error, without its name before each.
function newLines(text) {
  return text.split('\n').filter((line) => line !== '').map((line) => line.replace(/^d88new: /, ''));
}

export function showRefused({ kind, name, detail }) {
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
