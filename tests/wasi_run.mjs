#!/usr/bin/env -S node --no-warnings
// SPDX-License-Identifier: MIT

// Runs a program of the WebAssembly build under Node's WASI, as wine runs a
// Windows build: wasi_run.mjs PROGRAM.wasm ARG... The program gets the
// arguments with its own path first, the environment, the standard streams
// and the whole file system, starting in the current folder (PWD), and its
// exit status is the runner's.
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (program === undefined) {
  process.stderr.write('Usage: wasi_run.mjs PROGRAM.wasm [ARG]...\n');
  process.exit(125);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: { ...process.env, PWD: process.cwd() },
  preopens: { '/': '/' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(readFileSync(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
