#!/usr/bin/env node
// Bundle sizes of client/dist as the desktop host stores them (brotli, quality 11), against the size goals.
// Usage: node bench/bundle/run.mjs [path/to/dist]   (build first: make client)
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const GOAL_TOTAL = 450_000;
const GOAL_FIRST_LOAD = 150_000;

const dist = resolve(process.argv[2] ?? fileURLToPath(new URL('../../client/dist', import.meta.url)));

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}

let files;
try {
  files = walk(dist);
} catch {
  console.error(`bench/bundle: ${dist} not found; build the client first (make client)`);
  process.exit(1);
}

const brotli = (buf) => brotliCompressSync(buf, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: buf.length } }).length;
const rows = files
  .map((p) => {
    const buf = readFileSync(p);
    return { file: relative(dist, p), raw: buf.length, br: brotli(buf), text: buf.toString('latin1') };
  })
  .sort((a, b) => b.br - a.br);

const byName = new Map(rows.map((r) => [r.file, r]));
const html = byName.get('index.html')?.text ?? '';
const firstLoadNames = new Set(['index.html']);
for (const m of html.matchAll(/<(?:script[^>]*\bsrc|link[^>]*\bhref)="\/?([^"]+)"[^>]*>/g)) {
  const tag = m[0];
  if (tag.startsWith('<script') || /rel="(?:modulepreload|stylesheet)"/.test(tag)) firstLoadNames.add(m[1]);
}
const firstLoad = [...firstLoadNames].map((n) => byName.get(n)).filter(Boolean);

const sum = (list, key) => list.reduce((n, r) => n + r[key], 0);
const total = sum(rows, 'br');
const first = sum(firstLoad, 'br');
const fmt = (n) => n.toLocaleString('en-US').padStart(10);
const pad = Math.max(...rows.map((r) => r.file.length), 10);

console.log(`bundle: ${dist}`);
console.log(`${'file'.padEnd(pad)}  ${'raw'.padStart(10)}  ${'brotli'.padStart(10)}  first-load`);
for (const r of rows) console.log(`${r.file.padEnd(pad)}  ${fmt(r.raw)}  ${fmt(r.br)}  ${firstLoadNames.has(r.file) ? 'yes' : ''}`);
console.log('');
console.log(`files: ${rows.length}`);
console.log(`total (brotli):      ${fmt(total)} bytes   goal ${fmt(GOAL_TOTAL)}   ratio ${(total / GOAL_TOTAL).toFixed(3)}   ${total <= GOAL_TOTAL ? 'within' : 'OVER'}`);
console.log(`first load (brotli): ${fmt(first)} bytes   goal ${fmt(GOAL_FIRST_LOAD)}   ratio ${(first / GOAL_FIRST_LOAD).toFixed(3)}   ${first <= GOAL_FIRST_LOAD ? 'within' : 'OVER'}`);
console.log(`largest file:        ${rows[0].file} (${rows[0].br.toLocaleString('en-US')} bytes brotli)`);

// Library placement: three.js only in a lazy chunk; highlight.js never with its full language set.
const threeMark = /WebGLRenderer|THREE\.WebGLRenderer/;
const threeFiles = rows.filter((r) => r.file.endsWith('.js') && threeMark.test(r.text)).map((r) => r.file);
const threeEager = threeFiles.filter((f) => firstLoadNames.has(f));
// The common build registers about 36 languages, the full one about 190: count the distinct names registered.
const HLJS_FULL_AT = 80;
const registered = (text) => new Set([...text.matchAll(/registerLanguage\(\s*[`'"]([\w.+-]+)[`'"]/g)].map((m) => m[1])).size;
const hljsCounts = rows.filter((r) => r.file.endsWith('.js')).map((r) => ({ file: r.file, n: registered(r.text) })).filter((r) => r.n > 0);
const hljsFull = hljsCounts.filter((r) => r.n >= HLJS_FULL_AT).map((r) => `${r.file} (${r.n} languages)`);
console.log(`three.js chunks:     ${threeFiles.join(', ') || 'none'}${threeEager.length ? `   IN FIRST LOAD: ${threeEager.join(', ')}` : '   (lazy only)'}`);
console.log(
  `highlight.js full:   ${hljsFull.length ? `YES in ${hljsFull.join(', ')}` : `no (${hljsCounts.map((r) => `${r.file}: ${r.n} languages`).join(', ') || 'not bundled'})`}`,
);
