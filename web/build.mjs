// SPDX-License-Identifier: MIT

// Makes d88extract.html: the page's template with its style, its script
// bundled into one classic inline script (a page opened from file:// has a
// null origin, where module imports, fetch and workers from files all fail),
// the worker's script inside it as text, the programs' WebAssembly inside
// that in base64, the media d88new makes as the choices of a new image, and
// the licence texts of everything bundled.
//
// node build.mjs --modules NODE_MODULES --extract d88extract.wasm
//   --info d88info.wasm --put d88put.wasm --new d88new.wasm
//   --version VERSION --licence LICENSE --out PAGE

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    modules: { type: 'string' },
    extract: { type: 'string' },
    info: { type: 'string' },
    put: { type: 'string' },
    new: { type: 'string' },
    spellings: { type: 'string' },
    version: { type: 'string' },
    licence: { type: 'string' },
    out: { type: 'string' },
  },
});
for (const name of ['modules', 'extract', 'info', 'put', 'new', 'spellings', 'version', 'licence',
                    'out']) {
  if (options[name] === undefined) {
    console.error(`build.mjs: --${name} is missing`);
    process.exit(2);
  }
}

const esbuild = await import(
  pathToFileURL(join(options.modules, 'esbuild', 'lib', 'main.js')).href);

// Modules made here rather than read from files.
function virtualModules(modules) {
  return {
    name: 'virtual',
    setup(build) {
      const filter = new RegExp(`^(${Object.keys(modules).join('|')})$`);
      build.onResolve({ filter }, (args) => ({ path: args.path, namespace: 'virtual' }));
      build.onLoad({ filter: /.*/, namespace: 'virtual' },
                   (args) => ({ contents: modules[args.path], loader: 'js' }));
    },
  };
}

async function bundle(entry, modules) {
  const result = await esbuild.build({
    entryPoints: [join(here, 'src', entry)],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'inline',
    nodePaths: [options.modules],
    plugins: [virtualModules(modules)],
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;')
  .replace(/>/g, '&gt;');

const shim = await import(pathToFileURL(
  join(options.modules, '@bjorn3', 'browser_wasi_shim', 'dist', 'index.js')).href);

// What a program writes on standard output, run here under the shim the
// page runs it under, with args alone: no file, and no environment unless
// given, so its words are English.
function programOutput(path, program, args, environment = []) {
  const out = [];
  const fds = [new shim.OpenFile(new shim.File(new Uint8Array(0))),
               new shim.ConsoleStdout((bytes) => out.push(Buffer.from(bytes))),
               new shim.ConsoleStdout((bytes) => process.stderr.write(bytes))];
  const wasi = new shim.WASI([program, ...args], environment, fds, { debug: false });
  const instance = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(path)),
                                            { wasi_snapshot_preview1: wasi.wasiImport });
  const status = wasi.start(instance);
  if (status !== 0) {
    console.error(`build.mjs: ${program} ${args.join(' ')} ended with status ${status}`);
    process.exit(1);
  }
  return Buffer.concat(out).toString('utf8');
}

// The choices of the page's New image: the media d88new makes, as its help
// lists them ("--media=MEDIA  2D (the default, 80 tracks) or 2DD (160
// tracks)", the description going on over the lines indented under it), in
// its order, which puts the default first. This is the one place where the
// page learns them; when d88new says its media in a form made for programs,
// read that here instead.
function newMediaOptions() {
  const help = programOutput(options.new, 'd88new', ['--help']).split('\n');
  const at = help.findIndex((line) => /^\s+--media=/.test(line));
  let description = '';
  if (at >= 0) {
    description = help[at];
    for (let i = at + 1; /^\s+[^\s-]/.test(help[i] ?? ''); ++i) description += ` ${help[i].trim()}`;
  }
  const media = [...description.matchAll(/(\w+) \((?:[^()]*, )?(\d+) tracks\)/g)];
  if (media.length === 0) {
    console.error('build.mjs: d88new --help lists no media');
    process.exit(1);
  }
  return media.map(([, name, tracks]) =>
    `<option value="${escapeHtml(name)}">${escapeHtml(name)}, ${tracks} tracks</option>`)
    .join('\n      ');
}

// How the programs spell each character in Shift_JIS (code page 932) when
// they write a name: cp932_spellings of this build prints one line for each
// character that has a spelling, "9AD9 FB FC". The page converts text with
// the same spellings, so that it spells as the programs do.
function shiftJisSpellings() {
  const lines = programOutput(options.spellings, 'cp932_spellings', [], ['LC_CTYPE=C.UTF-8'])
    .split('\n').filter((line) => line !== '');
  if (lines.length < 7000) {
    console.error(`build.mjs: cp932_spellings gave ${lines.length} spellings`);
    process.exit(1);
  }
  // Every character outside ASCII, as [code point, spelling] in hexadecimal.
  return lines.map((line) => line.split(' ')).filter(([code]) => parseInt(code, 16) >= 0x80)
    .map(([code, ...bytes]) => [code, bytes.join('')].join(':')).join(' ');
}

const base64 = (path) => readFileSync(path).toString('base64');
// Every program by the name it runs under; the worker runs any of them.
const programs = { d88extract: base64(options.extract), d88info: base64(options.info),
                   d88put: base64(options.put), d88new: base64(options.new) };
const workerSource = await bundle('worker/main.js', {
  'd88-programs': `export const PROGRAMS = ${JSON.stringify(programs)};\n`,
});
const pageScript = await bundle('page/main.js', {
  'd88-worker-source': `export default ${JSON.stringify(workerSource)};\n`,
  'd88-spellings': `export default ${JSON.stringify(shiftJisSpellings())};\n`,
});

function packageLicences(name, files) {
  const folder = join(options.modules, ...name.split('/'));
  const { version } = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  return files.map((file) =>
    `<h3>${escapeHtml(name)} ${escapeHtml(version)} (${file})</h3>\n` +
    `<pre>${escapeHtml(readFileSync(join(folder, file), 'utf8'))}</pre>`).join('\n');
}

const licences = [
  `<h3>d88extract</h3>\n<pre>${escapeHtml(readFileSync(options.licence, 'utf8'))}</pre>`,
  packageLicences('@bjorn3/browser_wasi_shim', ['LICENSE-MIT', 'LICENSE-APACHE']),
  packageLicences('fflate', ['LICENSE']),
].join('\n');

// Inside a script element, "</script" would end it early and "<!--" could
// change how it parses; in the JavaScript they can only stand in strings,
// regular expressions or comments, where "<\/" and "\x3C!--" mean the same.
const inlineScript = pageScript.replace(/<\/(script)/gi, '<\\/$1')
  .replace(/<!--/g, '\\x3C!--');

const template = readFileSync(join(here, 'src', 'page.html'), 'utf8');
const css = readFileSync(join(here, 'src', 'page.css'), 'utf8');
const page = template
  .replace('/*STYLE*/', () => css)
  .replace('@NEW_MEDIA@', () => newMediaOptions())
  .replace('@LICENCES@', () => licences)
  .replaceAll('@VERSION@', () => options.version)
  .replace('/*SCRIPT*/', () => inlineScript);
writeFileSync(options.out, page);
console.log(`${options.out}: ${page.length} characters`);
