// SPDX-License-Identifier: MIT

// Downloads: an entry's file, every file as a zip, the listing and the
// image saved, under names a browser keeps; and the listing copied.

import { busy } from './busy.js';
import { $, element } from './dom.js';
import { showEditTools } from './edit_tools.js';
import { session } from './session.js';
import { say } from './status.js';

// Why a download's name is not the one shown.
const RENAMED = 'browsers do not keep such names as they are';

function zipName() {
  const base = session.shown?.order[0]?.replace(/\.[^.]*$/, '') || 'd88extract';
  return `${base}.zip`;
}

// The name a browser keeps for a download: it changes characters that some
// systems refuse and drops dots and spaces at either end, and puts "_"
// before a name that Windows keeps for a device. The page changes them
// itself, so that it can say what the file is called. windowsRefuses is
// what d88info says of an entry's name: refused although nothing else
// changes it, it is a device's.
function downloadName(name, windowsRefuses = false) {
  // eslint-disable-next-line no-control-regex
  const safe = name.replace(/[\u0000-\u001f\u007f"*/:<>?\\|~]/g, '_').replace(/^[. ]+|[. ]+$/g, '');
  if (safe === '') return 'file';
  return windowsRefuses && safe === name ? `_${safe}` : safe;
}

export function saveEntry(entry, bytes) {
  const { name } = entry;
  const safe = downloadName(name, entry.windows_refuses);
  saveFile(safe, bytes);
  say(safe === name ? `Saved ${name}.`
    : `Saved ${name.replace(/[\u0000-\u001f]/g, '?')} as ${safe}: ${RENAMED}.`);
}

function saveFile(name, bytes, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export function saveListing() {
  if (busy.on || session.shown?.extracted == null) return;
  const name = zipName().replace(/\.zip$/, '-listing.txt');
  saveFile(name, session.shown.extracted.listing, 'text/plain');
  say(`Saved the listing as ${name}.`);
}

export async function copyListing() {
  const text = $('listing').value;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    $('listing').select();
    document.execCommand('copy');
  }
  $('copied').textContent = 'Copied.';
  setTimeout(() => { $('copied').textContent = ''; }, 3000);
}

// The image saved: {name, blob, history}.
export function saved(message) {
  session.history = message.history;
  const safe = downloadName(message.name);
  saveFile(safe, message.blob);
  const as = safe === message.name ? `Saved the image as ${safe}`
    : `Saved the image ${message.name} as ${safe} (${RENAMED})`;
  // A new image was never a file; images opened are read, never written.
  const opened = session.shown.order.length;
  const kept = session.shown.reason === 'new' ? ''
    : opened === 1 ? ' The file you opened is unchanged.' : ' The files you opened are unchanged.';
  say(`${as}, where the browser saves downloads.${kept}`);
  showEditTools();
}

// Every extracted file in one zip file: {bytes}.
export function savedZip(message) {
  saveFile(zipName(), message.bytes, 'application/zip');
  say(`Saved every extracted file in ${zipName()}.`);
}
