// SPDX-License-Identifier: MIT

// An entry's bytes, shown: as text decoded from Shift_JIS, or in
// hexadecimal.

import { busy } from './busy.js';
import { saveEntry } from './downloads.js';
import { $, element } from './dom.js';
import { fileState } from './extracted.js';
import { nameNodes } from './names.js';
import { session } from './session.js';
import { say, showAlert } from './status.js';
import { formatBytes, plural } from './words.js';
import { worker } from './worker_link.js';

const PREVIEW_LIMIT = 64 * 1024;
const END_OF_TEXT = 0x1a;

// The entry the preview shows, by index, or null.
const showing = { index: null };

// An entry's bytes come from its file when that is what d88extract wrote for
// it; otherwise (a name refused, a file replaced by a later one) from
// d88extract -O, which writes the bytes of the entries its pattern chooses,
// one after the other.
export function askPreview(entry) {
  if (busy.on) return;
  const written = new Set(session.shown?.extracted?.files.map((file) => file.name) ?? []);
  if (entry.verdict === 'nothing') {
    showPreview(entry, null, `Nothing of entry ${entry.index} can be read (${entry.reason}).`);
    return;
  }
  if (fileState(entry, written) === null) {
    worker.send({ type: 'file', name: entry.name, tag: { preview: entry.index } },
                'Reading the file');
    return;
  }
  // A character that does not decode matches any one character.
  const pattern = entry.name.replace(/[*?[\\]/g, (c) => `\\${c}`).replace(/\ufffd/g, '?');
  worker.send({ type: 'run', program: 'd88extract', args: ['-O', `--only=${pattern}`],
                withImages: true, tag: { preview: entry.index } }, 'Reading the entry');
}

// What d88extract -O wrote for a preview.
export function ran(message) {
  if (message.tag?.preview === undefined || session.shown === null) return;
  const entry = session.entryByIndex(message.tag.preview);
  // The entries the pattern chose, in catalogue order: each wrote its size
  // in bytes, except those of which nothing can be read.
  const chosen = session.shown.report.entries.filter((other) => other.name === entry.name);
  const length = (other) => (other.verdict === 'nothing' ? 0 : other.size);
  const total = chosen.reduce((sum, other) => sum + length(other), 0);
  if (message.stdout.length !== total) {
    showPreview(entry, null, `The bytes of entry ${entry.index} cannot be told apart here.`);
    return;
  }
  let at = 0;
  for (const other of chosen) {
    if (other === entry) break;
    at += length(other);
  }
  showPreview(entry, message.stdout.subarray(at, at + length(entry)));
}

// An extracted file the page asked for, to show or to save.
export function received(message) {
  if (message.bytes === null) {
    showAlert([`${message.name} is no longer there.`]);
    return;
  }
  if (message.tag?.preview !== undefined) {
    showPreview(session.entryByIndex(message.tag.preview), message.bytes);
  } else {
    saveEntry(session.entryByIndex(message.tag.save), message.bytes);
  }
}

// Text when nearly every byte decodes as Shift_JIS to a character that
// prints, a line end or a tab; the zeros that pad a file's last sector do not
// count, nor what follows 0x1A, which ends a text.
function asText(bytes) {
  let end = bytes.indexOf(END_OF_TEXT);
  if (end < 0) end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) --end;
  if (end === 0) return null;
  const text = new TextDecoder('shift_jis').decode(bytes.subarray(0, end));
  let bad = 0;
  let all = 0;
  for (const c of text) {
    ++all;
    // eslint-disable-next-line no-control-regex
    if (/[\ufffd\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/.test(c) && c !== '\u001a') ++bad;
  }
  return bad * 100 <= all ? text : null;
}

function hexDump(bytes) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const row = bytes.subarray(at, at + 16);
    const hex = [...row].map((byte) => byte.toString(16).padStart(2, '0')).join(' ');
    const chars = [...row].map((byte) => (byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '.')).join('');
    lines.push(`${at.toString(16).padStart(8, '0')}  ${hex.padEnd(47)}  ${chars}`);
  }
  return lines.join('\n');
}

function showPreview(entry, bytes, why = '') {
  const heading = element('p', {}, `Entry ${entry.index}, `, ...nameNodes(entry.name, entry.name_hex), ': ');
  const parts = [heading];
  if (bytes === null) {
    heading.append(why);
  } else {
    const shown = bytes.subarray(0, PREVIEW_LIMIT);
    const text = asText(shown);
    heading.append(text !== null ? 'text, decoded from Shift_JIS' : 'bytes in hexadecimal',
      `, ${plural(bytes.length, 'byte')}`,
      bytes.length > PREVIEW_LIMIT ? `; the first ${formatBytes(PREVIEW_LIMIT)} are shown.` : '.');
    parts.push(element('pre', { class: text !== null ? 'text' : 'dump', tabindex: '0',
      'aria-label': `Contents of entry ${entry.index}` }, text ?? hexDump(shown)));
    const end = shown.indexOf(END_OF_TEXT);
    if (text !== null && end >= 0) {
      const after = bytes.length - end - 1;
      parts.push(element('p', { class: 'note end-of-text' }, `The text ends at byte ${end} with ` +
        `0x1A, the end-of-text mark${after > 0 ? `; the ${plural(after, 'byte')} after it ` +
        `${after === 1 ? 'is' : 'are'} not shown` : ''}.`));
    }
  }
  showing.index = entry.index;
  $('preview').replaceChildren(...parts);
  $('preview-section').hidden = false;
  $('preview').focus();
  say(`Showing entry ${entry.index} below.`);
}


// After an edit the preview stays open: as it was where the edit left the
// entry as it was, with a way to show it again where the edit changed it,
// and gone with the entry.
export function previewAfterEdit(report, previous) {
  if ($('preview-section').hidden || showing.index === null) return;
  const entry = report.entries.find((one) => one.index === showing.index);
  if (entry === undefined) {
    $('preview-section').hidden = true;
    showing.index = null;
    return;
  }
  const before = previous.entries.find((one) => one.index === showing.index);
  $('preview').querySelector('.stale')?.remove();
  if (JSON.stringify(before) === JSON.stringify(entry) && !session.named.includes(entry.index)) return;
  const again = element('button', { type: 'button', class: 'preview-again' }, 'Show it as it is now');
  again.addEventListener('click', () => askPreview(session.entryByIndex(entry.index)));
  $('preview').prepend(element('p', { class: 'note stale' },
    `This shows entry ${entry.index} as it was before the last edit or undo. `, again));
}
