// SPDX-License-Identifier: MIT

// The members of a zip file, read from its central directory, and one
// member unpacked into memory; and why a zip file is refused.

import { inflateSync } from 'fflate';
import { crc32, Refusal } from './gunzip.js';
import { FILE_LIMIT } from './wasi_fs.js';

const END_SIGNATURE = 0x06054b50;
const ZIP64_END_SIGNATURE = 0x06064b50;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
// What the first part of a split archive begins with.
const SPLIT_SIGNATURE = 0x08074b50;
// A field too small for its value says so with all its bits set; the value
// is then in the zip64 extra field.
const FULL16 = 0xffff;
const FULL32 = 0xffffffff;

const SPLIT = 'it is one part of an archive split into several files; join the parts ' +
              'into one zip file with a zip program, then open that';

function read(blob, offset, length) {
  const end = Math.min(blob.size, offset + length);
  return new DataView(new FileReaderSync().readAsArrayBuffer(blob.slice(offset, end)));
}

const u64 = (view, at) => view.getUint32(at, true) + view.getUint32(at + 4, true) * 2 ** 32;

// The record that ends the central directory: {entries, size, offset}.
function directoryEnd(blob) {
  // The record is 22 bytes, and a comment of up to 65535 bytes follows it.
  const start = Math.max(0, blob.size - 22 - 0xffff);
  const tail = read(blob, start, blob.size - start);
  let at = tail.byteLength - 22;
  while (at >= 0 && tail.getUint32(at, true) !== END_SIGNATURE) --at;
  if (at < 0) {
    if (read(blob, 0, 4).getUint32(0, true) === SPLIT_SIGNATURE) throw new Refusal(SPLIT);
    throw new Refusal('the end of its list of members cannot be found: the file is cut short ' +
                      'or damaged');
  }
  if (tail.getUint16(at + 4, true) !== 0 || tail.getUint16(at + 6, true) !== 0) {
    throw new Refusal(SPLIT);
  }
  let entries = tail.getUint16(at + 10, true);
  let size = tail.getUint32(at + 12, true);
  let offset = tail.getUint32(at + 16, true);
  if (entries === FULL16 || size === FULL32 || offset === FULL32) {
    const locatorAt = start + at - 20;
    const locator = read(blob, Math.max(0, locatorAt), 20);
    if (locatorAt < 0 || locator.getUint32(0, true) !== ZIP64_LOCATOR_SIGNATURE) {
      throw new Refusal('its list of members cannot be read: the file is damaged');
    }
    if (locator.getUint32(4, true) !== 0 || locator.getUint32(16, true) !== 1) {
      throw new Refusal(SPLIT);
    }
    const end = read(blob, u64(locator, 8), 56);
    if (end.byteLength < 56 || end.getUint32(0, true) !== ZIP64_END_SIGNATURE) {
      throw new Refusal('its list of members cannot be read: the file is damaged');
    }
    entries = u64(end, 32);
    size = u64(end, 40);
    offset = u64(end, 48);
  }
  return { entries, size, offset };
}

// The members of a zip file, folders left out: each {name, size, packed,
// method, crc, encrypted, offset}, size what it unpacks to.
export function zipMembers(blob) {
  const { entries, size, offset } = directoryEnd(blob);
  if (offset + size > blob.size) {
    throw new Refusal('its list of members lies past its end: the file is cut short or damaged');
  }
  const list = read(blob, offset, size);
  const members = [];
  let at = 0;
  for (let i = 0; i < entries; ++i) {
    if (at + 46 > list.byteLength || list.getUint32(at, true) !== CENTRAL_SIGNATURE) {
      throw new Refusal('its list of members cannot be read: the file is damaged');
    }
    const flags = list.getUint16(at + 8, true);
    const nameLength = list.getUint16(at + 28, true);
    const extraLength = list.getUint16(at + 30, true);
    const commentLength = list.getUint16(at + 32, true);
    const nameBytes = new Uint8Array(list.buffer, at + 46, nameLength);
    // Names are UTF-8 where flagged so, else code page 437, whose ASCII is
    // all most names hold.
    const name = new TextDecoder(flags & 0x800 ? 'utf-8' : 'latin1').decode(nameBytes);
    const member = {
      name,
      method: list.getUint16(at + 10, true),
      crc: list.getUint32(at + 16, true),
      packed: list.getUint32(at + 20, true),
      size: list.getUint32(at + 24, true),
      offset: list.getUint32(at + 42, true),
      encrypted: (flags & 0x1) !== 0,
      disk: list.getUint16(at + 34, true),
    };
    // The zip64 extra field holds, in this order, the values too large for
    // their fields.
    for (let extra = at + 46 + nameLength; extra + 4 <= at + 46 + nameLength + extraLength;) {
      const id = list.getUint16(extra, true);
      const length = list.getUint16(extra + 2, true);
      if (id === 0x0001) {
        let field = extra + 4;
        for (const key of ['size', 'packed', 'offset']) {
          if (member[key] === FULL32 && field + 8 <= extra + 4 + length) {
            member[key] = u64(list, field);
            field += 8;
          }
        }
      }
      extra += 4 + length;
    }
    at += 46 + nameLength + extraLength + commentLength;
    if (member.disk !== 0) throw new Refusal(SPLIT);
    if (!name.endsWith('/')) members.push(member);
  }
  return members;
}

// The bytes of a member, checked against its CRC-32; a Refusal says why
// where it cannot be unpacked.
export function unzipMember(blob, member) {
  const what = member.name;
  if (member.encrypted) {
    throw new Refusal(`${what} is encrypted, and the page cannot unpack it: unpack it with ` +
                      'a zip program that asks for its password, then open the image files');
  }
  if (member.size > FILE_LIMIT) {
    throw new Refusal(`${what} would unpack to more than 2 GiB, and no image the programs ` +
                      'can read is larger');
  }
  if (member.method !== 0 && member.method !== 8) {
    throw new Refusal(`${what} is packed in a way the page cannot unpack (method ` +
                      `${member.method}): unpack it with a zip program, then open the image files`);
  }
  const local = read(blob, member.offset, 30);
  if (local.byteLength < 30 || local.getUint32(0, true) !== LOCAL_SIGNATURE) {
    throw new Refusal(`${what} cannot be found in the file: the file is damaged`);
  }
  const start = member.offset + 30 + local.getUint16(26, true) + local.getUint16(28, true);
  if (start + member.packed > blob.size) {
    throw new Refusal(`${what} lies past the end of the file: the file is cut short`);
  }
  const packed = new Uint8Array(new FileReaderSync().readAsArrayBuffer(
    blob.slice(start, start + member.packed)));
  let bytes;
  try {
    bytes = member.method === 0 ? packed : inflateSync(packed, { out: new Uint8Array(member.size) });
  } catch (error) {
    throw new Refusal(`${what} cannot be unpacked: ${String(error.message || error)}`);
  }
  if (bytes.length !== member.size || (crc32(-1, bytes) ^ -1) >>> 0 !== member.crc) {
    throw new Refusal(`${what} does not unpack to the data it was packed from: the file is damaged`);
  }
  return bytes;
}
