// SPDX-License-Identifier: MIT

// What d88extract did: the file each row offers, the entries left out, the
// zip, its messages and its listing, and what the status says of it.

import { busy } from './busy.js';
import { $, element, listOf } from './dom.js';
import { entryNodes, nameNodes } from './names.js';
import { session } from './session.js';
import { say } from './status.js';
import { plural } from './words.js';

// The file an entry's row offers: its own, or why there is none.
export function fileState(entry, written) {
  switch (entry.verdict) {
    case 'refused name': return 'left out';
    case 'refused image': return 'not written';
    case 'nothing': return 'none';
    case 'replaced': return `replaced by entry ${entry.replaced_by}`;
    default: return written.has(entry.name) ? null : 'not written';
  }
}

export function showExtracted(message) {
  session.shown.extracted = message;
  const written = new Set(message.files.map((file) => file.name));
  const entries = session.shown.report.entries;
  for (const entry of entries) {
    const holder = document.querySelector(`#catalogue tr[data-entry="${entry.index}"] .file`);
    const why = fileState(entry, written);
    // A row kept from before an edit may say so already.
    if (holder.dataset.shows === (why ?? 'download')) continue;
    holder.dataset.shows = why ?? 'download';
    holder.replaceChildren(why !== null ? element('span', { class: 'note' }, why)
      : element('button', { type: 'button', class: 'download',
                            'aria-label': `Download entry ${entry.index}` }, 'Download'));
  }
  const refused = entries.filter((entry) => entry.verdict === 'refused name');
  if (refused.length > 0) {
    $('left-out').replaceChildren('Left out, as their names cannot be the names of files: ',
                                  listOf(refused, entryNodes), '.');
    $('left-out').hidden = false;
  }
  $('zip').disabled = message.files.length === 0;
  $('zip').textContent = `Download every file as .zip (${message.files.length})`;
  // The files in the zip whose names d88info says Windows refuses: a zip
  // that holds them cannot be unpacked there as it is.
  const windows = entries.filter((entry) => entry.windows_refuses && fileState(entry, written) === null);
  $('zip-note').hidden = windows.length === 0;
  if (windows.length > 0) {
    const list = listOf(windows,
      (entry) => [element('code', {}, ...nameNodes(entry.name, entry.name_hex))]);
    $('zip-note').replaceChildren(
      `The zip keeps every name as it is, but Windows cannot use ${windows.length === 1 ? 'this one' : 'these'}: `,
      list, '. Unpacked on Windows, such a file is left out or renamed.');
  }
  showMessages(message.messages);
  $('listing').value = new TextDecoder('utf-8').decode(message.listing);
  $('listing-section').hidden = false;
  say(session.notes.concat(outcome(message)).join(' '));
  // After the lines above changed, the buttons they made must follow the
  // busy state too.
  busy.set(busy.on);
}

function outcome(message) {
  const { catalogue, entries } = session.shown.report;
  const files = plural(message.files.length, 'file');
  if (message.status === 0 && entries.length === 0) {
    return 'The catalogue holds no files yet: Add files puts some in.';
  }
  if (message.status === 0) return `Extracted ${files}, every one whole.`;
  if (!catalogue.complete && catalogue.bytes_read === 0) {
    return 'Nothing was extracted: the catalogue of Disk A cannot be read (see why below).';
  }
  const lost = entries.filter((entry) => entry.verdict !== 'ok' && entry.verdict !== 'replaced');
  const parts = [];
  if (!catalogue.complete) parts.push('the catalogue cannot be read whole');
  if (lost.length > 0) {
    parts.push(`${plural(lost.length, 'entry', 'entries')} did not extract whole`);
  }
  if (parts.length === 0) parts.push('the messages say what went wrong');
  return `Extracted ${files}; ${parts.join(' and ')}: see the verdicts and messages.`;
}

// d88extract's messages, one item each. A name may hold a line feed, so the
// messages are not split at every one: where a message names an entry or an
// image, the whole name is taken first, and shown as the table shows it.
function showMessages(text) {
  const prefix = 'd88extract: ';
  const names = session.shown.report.entries.map((entry) => ({ text: entry.name, hex: entry.name_hex }))
    .concat(session.shown.paths.map((path) => ({ text: path, hex: null })))
    .filter((name) => name.text !== '')
    .sort((a, b) => b.text.length - a.text.length);
  const items = [];
  for (let at = 0; at < text.length;) {
    let from = at;
    if (text.startsWith(prefix, at)) from += prefix.length;
    const named = names.find((name) => text.startsWith(`${name.text}: `, from));
    const rest = named ? from + named.text.length : from;
    const end = text.indexOf('\n', rest);
    const stop = end < 0 ? text.length : end;
    const shown = named === undefined ? []
      : named.hex === null ? [named.text.replace(/[\u0000-\u001f]/g, '?')]
      : nameNodes(named.text, named.hex);
    items.push(element('li', {}, text.slice(at, from), ...shown, text.slice(rest, stop)));
    at = stop + 1;
  }
  $('messages-section').hidden = items.length === 0;
  $('messages').replaceChildren(...items);
}

