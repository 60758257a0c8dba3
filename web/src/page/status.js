// SPDX-License-Identifier: MIT

// What the last action did (#status), and what went wrong (#alert).

import { $, element } from './dom.js';

export function say(text) {
  $('status').textContent = text;
}

// Shows lines, each text or the nodes of one.
export function showAlert(lines) {
  const box = $('alert');
  box.replaceChildren(...lines.map((line) => element('p', {}, ...[].concat(line))));
  box.hidden = false;
}
