// Writes the package's machine-readable copyright file: the hand-written head (the project's own
// files, code compiled into the host) followed by one paragraph per npm package that the client
// bundle embeds, and a licence paragraph for every licence named.
//   node copyright.mjs <head> <client dir> <licence texts dir> <output>
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// Packages whose own code the bundler writes into the bundle (module-preload and runtime helpers),
// although they are build tools rather than dependencies.
export const BUNDLER_RUNTIME = ['vite', 'rolldown'];

// Where a package's license field says less than its licence file.
const LICENSE_CORRECTIONS = {
  'lucide-react': { license: 'ISC AND MIT', why: 'the icons derived from Feather are MIT, as its LICENSE says' },
};

const SPDX_TO_DEP5 = { MIT: 'Expat', 'BSD-2-Clause': 'BSD-2-clause', 'BSD-3-Clause': 'BSD-3-clause' };
const COMMON_LICENSES = '/usr/share/common-licenses';

/**
 * The lock-file paths (`node_modules/a`, `node_modules/a/node_modules/b`) of every package that the
 * given root dependencies pull in, resolved as Node resolves them. Optional peers are not followed.
 */
export function bundledPackages(lock, rootNames) {
  const pk = lock.packages ?? {};
  const resolve = (from, name) => {
    for (let base = from; ; ) {
      const candidate = `${base ? `${base}/` : ''}node_modules/${name}`;
      if (pk[candidate]) return candidate;
      if (!base) return null;
      const i = base.lastIndexOf('/node_modules/');
      base = i < 0 ? '' : base.slice(0, i);
    }
  };
  const seen = new Set();
  const queue = rootNames.map((name) => ({ from: '', name, required: true }));
  while (queue.length) {
    const { from, name, required } = queue.shift();
    const path = resolve(from, name);
    if (!path) {
      if (required) throw new Error(`package-lock.json: ${from || 'the client'} needs ${name}, which the lock does not hold`);
      continue;
    }
    if (seen.has(path)) continue;
    seen.add(path);
    const e = pk[path];
    for (const n of Object.keys(e.dependencies ?? {})) queue.push({ from: path, name: n, required: true });
    for (const n of Object.keys(e.optionalDependencies ?? {})) queue.push({ from: path, name: n, required: false });
    for (const n of Object.keys(e.peerDependencies ?? {}))
      if (!e.peerDependenciesMeta?.[n]?.optional) queue.push({ from: path, name: n, required: true });
  }
  return [...seen].sort();
}

/** A DEP-5 licence expression from an npm license field (SPDX id or a flat AND/OR expression). */
export function dep5License(field, where) {
  const spdx = typeof field === 'string' ? field : field?.type;
  if (!spdx || /^(UNLICENSED|SEE LICENSE IN)/i.test(spdx))
    throw new Error(`${where}: no licence this file can name (license: ${JSON.stringify(field)})`);
  const inner = spdx.trim().replace(/^\((.*)\)$/, '$1');
  if (/[()]/.test(inner) || (/ OR /.test(inner) && / AND /.test(inner)))
    throw new Error(`${where}: licence expression too complex to translate: ${spdx}`);
  return inner
    .split(/ (OR|AND) /)
    .map((t, i) => (i % 2 ? t.toLowerCase() : spdxIdToDep5(t)))
    .join(' ');
}

function spdxIdToDep5(id) {
  const gnu = id.match(/^(AGPL|LGPL|GPL)-(\d+(?:\.[1-9])?)(?:\.0)?(-only|-or-later|\+)?$/);
  if (gnu) return `${gnu[1]}-${gnu[2]}${gnu[3] && gnu[3] !== '-only' ? '+' : ''}`;
  return SPDX_TO_DEP5[id] ?? id;
}

/** The single licence names an expression combines. */
export const licenseNames = (expr) => expr.split(/ (?:or|and) /).map((s) => s.trim());

/** Copyright statements from a licence file's text, without the word "Copyright" and its sign. */
export function copyrightLines(text) {
  const out = [];
  for (const raw of text.split(/\r?\n/)) {
    const m = raw.match(/^[\s#*/-]*copyright\b\s*(?:\(c\)|©)?\s*(.*)$/i);
    if (!m) continue;
    const rest = m[1].replace(/^(?:\(c\)|©)\s*/i, '').trim();
    if (!rest || /^(notice|holders?|owners?|and|law|statement)/i.test(rest)) continue;
    if (!out.includes(rest)) out.push(rest);
  }
  return out;
}

function packageFacts(clientDir, lockPath, lockEntry) {
  const dir = join(clientDir, lockPath);
  if (!existsSync(join(dir, 'package.json')))
    throw new Error(`${dir} is missing: run npm ci in ${clientDir} first`);
  const manifest = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  const name = manifest.name;
  const correction = LICENSE_CORRECTIONS[name];
  const license = dep5License(correction?.license ?? manifest.license ?? lockEntry.license, `${dir}/package.json`);
  const licenseFiles = readdirSync(dir).filter((f) => /^(licen[cs]e|copying)(\.[a-z]+)?$/i.test(f)).sort();
  let holders = licenseFiles.flatMap((f) => copyrightLines(readFileSync(join(dir, f), 'utf8')));
  if (!holders.length) {
    const author = typeof manifest.author === 'string' ? manifest.author : manifest.author?.name;
    holders = [author ? author.trim() : `the ${name} authors`];
  }
  return { name, version: manifest.version, license, holders, note: correction?.why };
}

function field(name, lines) {
  return `${name}: ${lines[0]}${lines.slice(1).map((l) => `\n ${l}`).join('')}`;
}

function licenseParagraph(name, textsDir) {
  const own = join(textsDir, name);
  if (existsSync(own)) {
    const body = readFileSync(own, 'utf8')
      .replace(/\s+$/, '')
      .split('\n')
      .map((l) => (l.trim() ? ` ${l.replace(/\s+$/, '')}` : ' .'));
    return `License: ${name}\n${body.join('\n')}`;
  }
  const common = name.replace(/\+$/, '');
  if (existsSync(join(COMMON_LICENSES, common)))
    return `License: ${name}\n On Debian systems, the complete text of this licence can be found in\n ${COMMON_LICENSES}/${common}.`;
  throw new Error(`no text for the licence ${name}: add it as ${own}`);
}

/** The whole copyright file, from the head's text and the client's lock and installed packages. */
export function renderCopyright({ head, clientDir, textsDir }) {
  const manifest = JSON.parse(readFileSync(join(clientDir, 'package.json'), 'utf8'));
  const lock = JSON.parse(readFileSync(join(clientDir, 'package-lock.json'), 'utf8'));
  const paths = bundledPackages(lock, Object.keys(manifest.dependencies ?? {}));
  const runtime = BUNDLER_RUNTIME.map((name) => {
    const path = `node_modules/${name}`;
    if (!lock.packages?.[path]) throw new Error(`package-lock.json holds no ${name}, whose helpers the bundle carries`);
    return path;
  }).filter((p) => !paths.includes(p));

  const paragraphs = [head.replace(/\s+$/, '')];
  for (const path of [...paths, ...runtime]) {
    const f = packageFacts(clientDir, path, lock.packages[path]);
    const comment = runtime.includes(path)
      ? `${f.name} ${f.version}: its runtime helpers are written into the bundle by the build.`
      : `${f.name} ${f.version}${f.note ? `; ${f.note}` : ''}.`;
    paragraphs.push(
      [`Files: client/${path}/*`, field('Copyright', f.holders), `License: ${f.license}`, `Comment: ${comment}`].join('\n'),
    );
  }
  const used = new Set();
  for (const p of paragraphs)
    for (const m of p.matchAll(/^License: (.+)$/gm)) for (const n of licenseNames(m[1])) used.add(n);
  for (const name of [...used].sort()) paragraphs.push(licenseParagraph(name, textsDir));
  return `${paragraphs.join('\n\n')}\n`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [headFile, clientDir, textsDir, out] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node copyright.mjs <head> <client dir> <licence texts dir> <output>');
    process.exit(2);
  }
  try {
    writeFileSync(out, renderCopyright({ head: readFileSync(headFile, 'utf8'), clientDir, textsDir }));
  } catch (e) {
    console.error(`copyright: ${e.message}`);
    process.exit(1);
  }
}
