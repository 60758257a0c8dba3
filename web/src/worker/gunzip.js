// SPDX-License-Identifier: MIT

// Unpacking a gzip file into memory, and why one is refused.

import { Gunzip } from 'fflate';
import { ChunkSource } from './chunk_source.js';
import { FILE_LIMIT } from './wasi_fs.js';
import { progress } from './progress.js';

// Why a gzip file was refused: detail says it in words for the page.
export class Refusal extends Error {
  constructor(detail) {
    super(detail);
    this.detail = detail;
  }
}

const TOO_LARGE = 'it unpacks to more than 2 GiB, and no image the programs can read is ' +
                  'larger: unpacking stopped there';
const BAD_CRC = 'its CRC-32 does not match the unpacked data: the file is damaged';
const BAD_LENGTH = 'its length field does not match the unpacked data: the file is damaged';
const CUT_SHORT = 'the gzip data ends early';

// The browser's own decompressor checks the CRC-32 and the length at the end
// of the data; its words for what failed, in the page's words.
const GZIP_FAULTS = [
  [/incorrect data check/, BAD_CRC],
  [/incorrect length check/, BAD_LENGTH],
  [/truncated/, CUT_SHORT],
];

// What a gzip file unpacks to, gathered into chunks of about 8 MiB.
class Unpacked {
  constructor() {
    this.chunks = [];
    this.pending = [];
    this.pendingSize = 0;
    this.size = 0;
  }

  // False, keeping nothing more, once it would hold more than any image.
  add(part) {
    this.size += part.length;
    if (this.size > FILE_LIMIT) return false;
    this.pending.push(part);
    this.pendingSize += part.length;
    if (this.pendingSize >= 8 << 20) this.settle();
    return true;
  }

  settle() {
    if (this.pendingSize === 0) return;
    const chunk = new Uint8Array(this.pendingSize);
    let at = 0;
    for (const part of this.pending) {
      chunk.set(part, at);
      at += part.length;
    }
    this.chunks.push(chunk);
    this.pending = [];
    this.pendingSize = 0;
  }

  source() {
    this.settle();
    return new ChunkSource(this.chunks);
  }
}

// Unpacks a gzip file into memory, reading it as a stream. A file of several
// gzip members one after the other unpacks to all of theirs, as gunzip
// reads it.
export async function gunzip(blob, name) {
  const what = `Unpacking ${name}`;
  progress.step(what);
  const source = await gunzipOneMember(blob, what) ?? await gunzipMembers(blob, what);
  progress.report(what, blob.size, blob.size, true);
  return source;
}

// The browser's decompressor, which reads one member; null when more
// follow it.
async function gunzipOneMember(blob, what) {
  let consumed = 0;
  const counted = blob.stream().pipeThrough(new TransformStream({
    transform(chunk, controller) {
      consumed += chunk.length;
      controller.enqueue(chunk);
    },
  }));
  const reader = counted.pipeThrough(new DecompressionStream('gzip')).getReader();
  const unpacked = new Unpacked();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (!unpacked.add(value)) {
        await reader.cancel();
        throw new Refusal(TOO_LARGE);
      }
      progress.report(what, consumed, blob.size);
    }
  } catch (error) {
    if (error instanceof Refusal) throw error;
    const message = String(error.message || error);
    if (/[Jj]unk found after end/.test(message)) return null;
    const fault = GZIP_FAULTS.find(([pattern]) => pattern.test(message));
    throw new Refusal(fault ? fault[1] : message.replace(/\.$/, ''));
  }
  return unpacked.source();
}

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

// The CRC-32 of gzip over bytes, carried on from state (-1 to begin with;
// the CRC is the state's complement).
export function crc32(state, bytes) {
  let c = state;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return c;
}

// fflate's decompressor, which reads member after member but checks
// neither CRC-32 nor length: done here for each, against its trailer, the 8
// bytes before the next member or the end of the file. The browser's has
// read the first whole, so what follows a member and is no gzip header is
// other data.
async function gunzipMembers(blob, what) {
  const unpacked = new Unpacked();
  const members = [];  // {end, crc, length}, end the offset after its trailer
  let crc = -1;
  let length = 0;
  let tooLarge = false;
  const inflater = new Gunzip((data) => {
    crc = crc32(crc, data);
    length = (length + data.length) % 2 ** 32;
    if (!unpacked.add(data)) tooLarge = true;
  });
  inflater.onmember = (offset) => {
    members.push({ end: offset, crc, length });
    crc = -1;
    length = 0;
  };
  const reader = blob.stream().getReader();
  let consumed = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      consumed += value.length;
      inflater.push(value, false);
      if (tooLarge) {
        await reader.cancel();
        throw new Refusal(TOO_LARGE);
      }
      progress.report(what, consumed, blob.size);
    }
    inflater.push(new Uint8Array(0), true);
  } catch (error) {
    if (error instanceof Refusal) throw error;
    const message = String(error.message || error);
    // What follows the last member whole is no gzip header.
    throw new Refusal(/invalid gzip data/.test(message) ? 'other bytes follow the end of the gzip data'
      : /unexpected EOF/.test(message) ? CUT_SHORT : message.replace(/\.$/, ''));
  }
  if (tooLarge) throw new Refusal(TOO_LARGE);
  members.push({ end: blob.size, crc, length });
  const file = new FileReaderSync();
  for (const member of members) {
    const trailer = new DataView(file.readAsArrayBuffer(blob.slice(member.end - 8, member.end)));
    if (trailer.getUint32(0, true) !== (member.crc ^ -1) >>> 0) throw new Refusal(BAD_CRC);
    if (trailer.getUint32(4, true) !== member.length) throw new Refusal(BAD_LENGTH);
  }
  return unpacked.source();
}
