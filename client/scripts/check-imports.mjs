#!/usr/bin/env node
// The client's dependency rule: features → core → shared, never back.
//   shared/  imports only shared/;
//   core/    imports core/ and shared/, never a feature or app/;
//   a feature imports core/, shared/, itself, and other features only through their index.ts (or views.ts, the
//   screens other features draw, kept apart so eager code does not pull them into the first load);
//   app/ (routes, shell, registration), test/ and the entry module assemble everything;
//   a test file may also use the helpers in test/.
// Exits 1 and lists every import that breaks it.
import fs from 'node:fs';
import path from 'node:path';

const src = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../src');
const FEATURES = new Set(['auth', 'messaging', 'conversations', 'voice', 'servers', 'settings']);
const ASSEMBLY = new Set(['app', 'test']);

function walk(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (/\.(ts|tsx)$/.test(e.name) && !e.name.endsWith('.d.ts')) out.push(p);
  }
  return out;
}

const area = (file) => path.relative(src, file).split(path.sep)[0];
const candidates = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'];

function resolve(from, spec) {
  const base = path.resolve(path.dirname(from), spec);
  for (const ext of candidates) {
    const p = base + ext;
    if (fs.existsSync(p) && fs.statSync(p).isFile()) return p;
  }
  return null;
}

export function verdict(from, target) {
  const fromArea = area(from);
  const toArea = area(target);
  const entry = path.dirname(from) === src;
  if (!toArea || toArea.startsWith('..') || toArea === fromArea || entry || ASSEMBLY.has(fromArea)) return null;
  if (toArea === 'test' && /\.test\.tsx?$/.test(from)) return null;
  if (fromArea === 'shared') return 'shared/ imports nothing of the app';
  if (ASSEMBLY.has(toArea)) return `${fromArea}/ may not import ${toArea}/`;
  if (fromArea === 'core' && FEATURES.has(toArea)) return 'core/ imports no feature; the feature registers with core instead';
  const publicModule = path.relative(path.join(src, toArea), target).replace(/\.tsx?$/, '');
  if (FEATURES.has(toArea) && publicModule !== 'index' && publicModule !== 'views') {
    return `another feature's insides: import '${toArea}' through its index.ts (or views.ts)`;
  }
  return null;
}

const problems = [];
const specifier = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\bvi\.mock\(\s*)(['"])(\.\.?\/[^'"]+)\1/g;
for (const file of walk(src)) {
  const text = fs.readFileSync(file, 'utf8');
  for (const m of text.matchAll(specifier)) {
    const target = resolve(file, m[2]);
    if (!target) continue;
    const why = verdict(file, target);
    if (why) problems.push(`${path.relative(src, file)}: '${m[2]}' — ${why}`);
  }
}

if (problems.length) {
  console.error(`Import rule broken (${problems.length}):\n  ${problems.join('\n  ')}`);
  process.exit(1);
}
console.log('import rule: ok');
