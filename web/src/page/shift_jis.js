// SPDX-License-Identifier: MIT

// Text given in UTF-8, told apart and written in Shift_JIS (code page 932)
// as the programs spell it: the spellings come from the programs' own
// build (see build.mjs).

import spellings from 'd88-spellings';

let table = null;

// Code point -> its bytes, made the first time text is converted.
function spellingOf(codePoint) {
  if (table === null) {
    table = new Map();
    for (const pair of spellings.split(' ')) {
      const [code, hex] = pair.split(':');
      table.set(parseInt(code, 16), hex.match(/../g).map((byte) => parseInt(byte, 16)));
    }
  }
  return table.get(codePoint);
}

// The text of bytes that are valid UTF-8 holding a byte-order mark or a
// character outside ASCII, without the mark; null for any other bytes,
// which are stored as they are without a question.
export function utf8Text(bytes) {
  const bom = bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  if (!bom && bytes.every((byte) => byte < 0x80)) return null;
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    return null;
  }
}

// text in Shift_JIS: {bytes, missing}, missing the characters that have no
// spelling, each written as "?". Line ends stay as they are.
export function toShiftJis(text) {
  const out = [];
  const missing = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) {
      out.push(code);
      continue;
    }
    const spelled = spellingOf(code);
    if (spelled === undefined) {
      if (!missing.includes(character)) missing.push(character);
      out.push(0x3f);
    } else {
      out.push(...spelled);
    }
  }
  return { bytes: new Uint8Array(out), missing };
}

// "“😀” (U+1F600)": a character as the page names it.
export const characterName = (character) =>
  `“${character}” (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')})`;
