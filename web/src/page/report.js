// SPDX-License-Identifier: MIT

// d88info's report of the images: which file holds Disk A and why, the
// Disks table, and why there is nothing more to show when fewer than two
// disks were found.

import { showCatalogue } from './catalogue.js';
import { $, cell, element } from './dom.js';
import { nameNodes } from './names.js';
import { previewAfterEdit } from './preview.js';
import { showSectorChoices } from './sectors.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { diskLetter } from './words.js';

export function showReport(message) {
  const { report, order, paths, sizes } = message;
  const previous = session.shown;
  // An edit, undone or redone, keeps the order and why it was chosen.
  const kept = message.reason === 'edited';
  const reason = kept ? previous?.reason ?? 'given' : message.reason;
  const given = kept ? previous?.given ?? null : message.given;
  session.shown = { order, paths, report, reason, given, extracted: null,
                    editing: message.editing };
  session.history = message.history;
  $('alert').hidden = true;
  $('listing-section').hidden = true;
  // A preview stays open across edits, showing the entry as it is now.
  if (message.reason !== 'edited') $('preview-section').hidden = true;
  if (report === null) {
    $('sectors').hidden = true;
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
  showSectorChoices(report, kept);
  if (report.disk_count < 2) {
    say('');
    // No disk: no table of disks to show either.
    $('disks-section').hidden = report.disk_count === 0;
    showTooFewDisks(report, order, sizes);
    return;
  }
  if (message.readError !== null) {
    showAlert([`Part of the image could not be read: ${message.readError}.`]);
  }
  showCatalogue(report, before);
  if (before !== null) previewAfterEdit(report, before);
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
    lines.push(`Only one disk was found, in ${name}: an image needs Disk A and ` +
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
      ? `, the second file given: the disks were given in the wrong order (${given.reason})`
      : reason === 'swapped' ? ` (swapped by hand${now})`
      : `, the first file given${report.disk_order === null ? '' : ` (${report.disk_order.reason})`}`;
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

