// SPDX-License-Identifier: MIT

// The page's worker: runs the programs, built for WASI, on the images the
// page hands it and on files held in memory, and keeps what they write.
// Each message from the page is one action on the session; the last answer
// to each is {type: 'idle'}.

import { FileGone } from './blob_source.js';
import { programs } from './programs.js';
import { Session } from './session.js';

// The programs that read an image are compiled as the worker starts, while
// one is being chosen; those that edit, when they first run.
programs.module('d88info');
programs.module('d88extract');

const session = new Session();

onmessage = async (event) => {
  const message = event.data;
  try {
    // What reads the images finds first whether they are still there.
    if (['swap', 'run', 'edit', 'save'].includes(message.type)) session.checkImages();
    if (message.type === 'open') {
      await session.open(message.files, message.chosen ?? null);
    } else if (message.type === 'swap') {
      session.swap();
    } else if (message.type === 'file') {
      session.file(message);
    } else if (message.type === 'zip') {
      session.zip();
    } else if (message.type === 'run') {
      session.runForPage(message);
    } else if (message.type === 'edit') {
      session.edit(message);
    } else if (message.type === 'undo' || message.type === 'redo') {
      session.move(message.type === 'undo' ? -1 : 1);
    }
    // The page's view of the images' bytes, shown again as they are now.
    if (['edit', 'undo', 'redo'].includes(message.type) && message.view) {
      session.runForPage(message.view);
    } else if (message.type === 'new') {
      session.makeNew(message.media);
    } else if (message.type === 'save') {
      session.save();
    }
  } catch (error) {
    if (error instanceof FileGone) {
      postMessage({ type: 'gone', detail: error.message, during: message.type });
    } else {
      postMessage({ type: 'failed', detail: String(error.stack || error) });
    }
  }
  postMessage({ type: 'idle' });
};
