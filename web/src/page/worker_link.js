// SPDX-License-Identifier: MIT

// The worker that runs the programs: one message to it at a time, the page
// busy until it answers {type: 'idle'}.

import workerSource from 'd88-worker-source';
import { busy } from './busy.js';
import { showAlert } from './status.js';

class WorkerLink {
  constructor() {
    this.worker = null;
    this.onMessage = null;
  }

  // Starts the worker; onMessage takes each of its messages.
  start(onMessage) {
    this.onMessage = onMessage;
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    URL.revokeObjectURL(url);
    this.worker.onmessage = (event) => onMessage(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      busy.set(false);
      showAlert([`The page’s worker stopped: ${event.message}`]);
    };
  }

  // Ends what the worker runs, and the images it holds with it, and starts
  // another.
  restart() {
    this.worker.terminate();
    this.start(this.onMessage);
  }

  send(message, what) {
    if (busy.on) return;
    busy.set(true, what);
    this.worker.postMessage(message);
  }
}

export const worker = new WorkerLink();
