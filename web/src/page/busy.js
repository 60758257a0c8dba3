// SPDX-License-Identifier: MIT

// Whether the worker is busy, and the progress bar that says how far it
// has got.

import { $ } from './dom.js';
import { formatBytes } from './words.js';

class Busy {
  constructor() {
    this.on = false;
    this.timer = 0;
  }

  set(on, what = 'Working') {
    this.on = on;
    clearTimeout(this.timer);
    // Buttons are marked, not disabled, while the worker is busy: a disabled
    // button would lose the keyboard focus.
    for (const button of document.querySelectorAll('main button')) {
      if (button.id !== 'choose' && button.id !== 'stop') {
        button.setAttribute('aria-disabled', on ? 'true' : 'false');
      }
    }
    document.body.setAttribute('aria-busy', on ? 'true' : 'false');
    if (on) {
      this.progress({ what, done: 0, total: 0 });
      // Small images take no time: a bar that flashes would only distract.
      this.timer = setTimeout(() => { $('busy').hidden = false; }, 300);
    } else {
      $('busy').hidden = true;
    }
  }

  progress({ what, done, total }) {
    $('progress-label').textContent = what;
    if (total > 0) {
      $('progress').max = total;
      $('progress').value = done;
      $('progress-text').textContent = what === 'Extracting'
        ? `entry ${done} of ${total}`
        : `${formatBytes(done)} of ${formatBytes(total)}`;
    } else {
      // A step with no figures yet: the bar moves without a value.
      $('progress').removeAttribute('value');
      $('progress-text').textContent = '';
    }
  }
}

export const busy = new Busy();
