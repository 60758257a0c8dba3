// SPDX-License-Identifier: MIT

// Opening images, in place of those open, or starting a blank one; and what
// the page says when they cannot be opened or are gone.

import { busy } from './busy.js';
import { $, element } from './dom.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { formatBytes, plural } from './words.js';
import { worker } from './worker_link.js';

// Whether unsaved edits may go: asks when there are any.
export function mayDiscard() {
  return !session.dirty() ||
    window.confirm('The image has edits that are not saved. Discard them?');
}

// The files last given to open, while the page asks which of a zip file's
// members to open.
const lastGiven = { files: [] };

// Forgets the image shown and its history of edits.
function clearResults() {
  session.forget();
  for (const id of ['disks-section', 'catalogue-section', 'messages-section',
                    'listing-section', 'preview-section', 'sectors', 'alert', 'left-out',
                    'bar-edits', 'add-offer', 'zip-choice']) {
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
  lastGiven.files = files;
  say(`Reading ${files.map((file) => file.name).join(' and ')}…`);
  worker.send({ type: 'open', files }, 'Reading the image');
}

// A zip file holds no image by name, or more than can be opened at once:
// the page lists its members ({name, size}) to choose from.
export function chooseZipMembers({ name, members }) {
  say(`Choose the image files to open in ${name}.`);
  $('zip-legend').textContent = members.length === 0 ? `${name} holds no files.`
    : `${name} holds ${plural(members.length, 'file')}. Choose the one holding Disk A and ` +
      'Disk B, or the two disk files, Disk A first:';
  $('zip-members').replaceChildren($('zip-legend'), ...members.map((member, i) =>
    element('label', {}, element('input', { type: 'checkbox', value: String(i) }),
            ` ${member.name} (${formatBytes(member.size)})`)));
  $('zip-open').disabled = members.length === 0;
  $('zip-choice').hidden = false;
  $('zip-members').querySelector('input')?.focus();
}

// Opens the members chosen of the zip file given.
export function openZipMembers() {
  if (busy.on) return;
  const chosen = [...$('zip-members').querySelectorAll('input:checked')]
    .map((box) => Number(box.value));
  if (chosen.length === 0 || chosen.length > 2) {
    say('Choose one file or two to open.');
    return;
  }
  const { files } = lastGiven;
  clearResults();
  session.notes = [];
  say('Unpacking the files chosen…');
  worker.send({ type: 'open', files, chosen }, 'Reading the image');
}

// A blank image of the media chosen, in place of the images open.
export function newImage() {
  if (busy.on || !mayDiscard()) return;
  const media = $('new-media').value;
  clearResults();
  session.notes = [`Made a new blank ${media} image, new.d88.`];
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
    showAlert(['No new image was made. It was refused:', ...newLines(detail)]);
  } else if (kind === 'zip') {
    showAlert([`${name} is a zip file, but the page cannot open it: ${detail}.`]);
  } else if (kind === 'count') {
    showAlert([`${detail} image files were given. Give one image file holding ` +
               'Disk A and Disk B, or two files, one for each disk.']);
  } else {
    showAlert([`${name} looks like a gzip file, but it cannot be unpacked: ${detail}.`]);
  }
}
