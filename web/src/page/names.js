// SPDX-License-Identifier: MIT

// Names as the tables and messages show them: the text, or its bytes in
// hexadecimal when it does not decode or holds control characters.

import { element } from './dom.js';

// eslint-disable-next-line no-control-regex
export const CONTROL_OR_BAD = /[\u0000-\u001f\u007f\ufffd]/;

function hexBytes(hex) {
  return hex.match(/../g)?.join(' ').toUpperCase() ?? '';
}

export function nameNodes(name, hex) {
  if (!CONTROL_OR_BAD.test(name)) return [name];
  return [element('span', { class: 'hex', title: 'the bytes of a name that cannot be shown as text' },
                  hexBytes(hex)),
          element('span', { class: 'note' }, ' (bytes)')];
}

const nameText = (name, hex) => (CONTROL_OR_BAD.test(name) ? `${hexBytes(hex)} (bytes)` : name);

// "entry N (NAME)", as nodes and as text.
export const entryNodes = (entry) => [`entry ${entry.index} (`,
  ...nameNodes(entry.name, entry.name_hex), ')'];
export const entryText = (entry) =>
  `entry ${entry.index} (${nameText(entry.name, entry.name_hex)})`;

// The bytes of text in UTF-8, as hexadecimal digits: names the user gave,
// as the programs here take them.
export const utf8Hex = (text) => [...new TextEncoder().encode(text)]
  .map((byte) => byte.toString(16).padStart(2, '0')).join('');

// A program's message, each of names ({text, hex}) in it shown as the tables
// show names: its bytes in hexadecimal where it holds control characters.
export function messageNodes(text, names) {
  const shown = names.filter((name) => name.text && CONTROL_OR_BAD.test(name.text))
    .sort((a, b) => b.text.length - a.text.length);
  const nodes = [];
  let from = 0;
  for (let at = 0; at < text.length;) {
    const named = shown.find((name) => text.startsWith(name.text, at));
    if (named === undefined) {
      ++at;
      continue;
    }
    if (from < at) nodes.push(text.slice(from, at));
    nodes.push(...nameNodes(named.text, named.hex));
    at += named.text.length;
    from = at;
  }
  if (from < text.length) nodes.push(text.slice(from));
  return nodes;
}

export const textOf = (nodes) => nodes.map((node) => (typeof node === 'string' ? node : node.textContent))
  .join('');
