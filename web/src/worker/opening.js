// SPDX-License-Identifier: MIT

// The files the page gives as images, opened: read as the programs ask, or
// unpacked first where packed with gzip; a zip file's images taken from it.

import { BlobSource } from './blob_source.js';
import { IMAGE_NAME } from '../image_names.js';
import { gunzip, Refusal } from './gunzip.js';
import { unzipMember, zipMembers } from './unzip.js';
import { programs, utf8 } from './programs.js';

function startsWith(blob, bytes) {
  if (blob.size < bytes.length) return false;
  const head = new Uint8Array(
    new FileReaderSync().readAsArrayBuffer(blob.slice(0, bytes.length)));
  return bytes.every((byte, i) => head[i] === byte);
}

const GZIP_MAGIC = [0x1f, 0x8b];
const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04];

// The path an image is tried under, in a folder of its own.
const PROBE = 'probe';

// Whether a file that begins as packed data does reads as a D88 image: a
// disk header whose size field fits the file.
function readsAsImage(source) {
  const result = programs.run('d88info', ['--json', '--', PROBE],
                              { images: [{ path: PROBE, source }] });
  if (result.status !== 0) return false;
  const disk = JSON.parse(utf8(result.stdout)).disks[0];
  return disk !== undefined && disk.readable && disk.size_problem === null;
}

// The name an image is shown, run and saved under: its own, or, where an
// image of that name is open already, with a number before its extension,
// as "disk (2).d88". Names a folder has for itself are taken too.
function uniqueName(name, used) {
  const dot = name.lastIndexOf('.');
  const base = dot > 0 ? name.slice(0, dot) : name;
  const extension = dot > 0 ? name.slice(dot) : '';
  let unique = name;
  for (let n = 2; used.has(unique); ++n) unique = `${base} (${n})${extension}`;
  used.add(unique);
  return unique;
}

// A zip file as the files it holds: those chosen (indexes into its members
// as zipMembers lists them), or else those named as images. Null when it
// holds none or too many to open at once, after telling the page which
// it holds ({type: 'zip-members', name, members}), or when it is refused.
function unzipImages(file, name, chosen, others) {
  try {
    const members = zipMembers(file);
    const indexes = chosen ?? members.map((member, i) => i)
      .filter((i) => IMAGE_NAME.test(members[i].name));
    if (chosen === null && (indexes.length === 0 || indexes.length + others > 2)) {
      postMessage({ type: 'zip-members', name,
                    members: members.map((member) => ({ name: member.name, size: member.size })) });
      return null;
    }
    const files = indexes.map((i) => new File([unzipMember(file, members[i])],
                                              members[i].name.replace(/^.*\//, '')));
    postMessage({ type: 'unzipped', name, members: files.map((one) => one.name) });
    return files;
  } catch (error) {
    if (!(error instanceof Refusal)) throw error;
    postMessage({ type: 'refused', kind: 'zip', name, detail: error.detail });
    return null;
  }
}

// The files as images, in the order given: each {name, source}, a gzip
// file unpacked and named without ".gz", a zip file as the images it holds
// (or the members chosen of it, indexes into its members). Null when one is
// refused, or the page is to choose among a zip file's members: the page
// has been told.
export async function openImages(given, chosen = null) {
  const used = new Set(['.', '..', PROBE]);
  const opened = [];
  const files = [];
  for (const file of given) {
    if (startsWith(file, ZIP_MAGIC) && !readsAsImage(new BlobSource(file))) {
      const members = unzipImages(file, file.name || 'image', chosen, given.length - 1);
      if (members === null) return null;
      files.push(...members);
    } else {
      files.push(file);
    }
  }
  if (files.length > 2) {
    postMessage({ type: 'refused', kind: 'count', name: '', detail: String(files.length) });
    return null;
  }
  for (const file of files) {
    let name = file.name || 'image';
    let source = new BlobSource(file);
    if (startsWith(file, ZIP_MAGIC)) {
      if (!readsAsImage(source)) {
        postMessage({ type: 'refused', kind: 'zip', name,
                      detail: 'a zip file inside a zip file is not opened' });
        return null;
      }
      postMessage({ type: 'not-packed', name });
    }
    if (startsWith(file, GZIP_MAGIC)) {
      try {
        source = await gunzip(file, name);
        postMessage({ type: 'unpacked', name, size: source.size });
        name = name.replace(/\.gz$/i, '') || name;
      } catch (error) {
        if (!(error instanceof Refusal)) throw error;
        if (!readsAsImage(source)) {
          postMessage({ type: 'refused', kind: 'gzip', name, detail: error.detail });
          return null;
        }
        postMessage({ type: 'not-packed', name });
      }
    }
    opened.push({ name: uniqueName(name, used), source });
  }
  return opened;
}
