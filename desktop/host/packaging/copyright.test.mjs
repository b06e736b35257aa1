import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bundledPackages, copyrightLines, dep5License, renderCopyright } from './copyright.mjs';

const textsDir = join(dirname(fileURLToPath(import.meta.url)), 'licenses');

// app -> a (-> c@2 and d, nested under a; d -> e, also under a), b (-> c@1 at the top);
// x is only a dev tool; p is an optional peer of b.
const lock = {
  packages: {
    '': { dependencies: { a: '1', b: '1' }, devDependencies: { x: '1' } },
    'node_modules/a': { version: '1.0.0', dependencies: { c: '2', d: '1' } },
    'node_modules/a/node_modules/c': { version: '2.0.0' },
    'node_modules/a/node_modules/d': { version: '1.0.0', dependencies: { e: '1' } },
    'node_modules/a/node_modules/e': { version: '1.0.0' },
    'node_modules/b': {
      version: '1.0.0',
      dependencies: { c: '1' },
      optionalDependencies: { fsevents: '2' },
      peerDependencies: { a: '1', p: '1' },
      peerDependenciesMeta: { p: { optional: true } },
    },
    'node_modules/c': { version: '1.0.0' },
    'node_modules/p': { version: '1.0.0', peer: true },
    'node_modules/x': { version: '1.0.0', dev: true, dependencies: { y: '1' } },
    'node_modules/y': { version: '1.0.0', dev: true },
  },
};

test('the bundled set is the dependencies closure, resolved as Node resolves nested copies', () => {
  assert.deepEqual(bundledPackages(lock, ['a', 'b']), [
    'node_modules/a',
    'node_modules/a/node_modules/c',
    'node_modules/a/node_modules/d',
    'node_modules/a/node_modules/e',
    'node_modules/b',
    'node_modules/c',
  ]);
});

test('a required package the lock lacks is an error; a missing optional one is not', () => {
  const broken = structuredClone(lock);
  delete broken.packages['node_modules/c'];
  assert.throws(() => bundledPackages(broken, ['b']), /node_modules\/b needs c/);
  assert.throws(() => bundledPackages(lock, ['nope']), /the client needs nope/);
});

test('npm licence fields become DEP-5 licence expressions', () => {
  const cases = [
    ['MIT', 'Expat'],
    ['BSD-3-Clause', 'BSD-3-clause'],
    [{ type: 'ISC' }, 'ISC'],
    ['(MIT OR Apache-2.0)', 'Expat or Apache-2.0'],
    ['ISC AND MIT', 'ISC and Expat'],
    ['GPL-2.0-or-later', 'GPL-2+'],
    ['LGPL-2.1-only', 'LGPL-2.1'],
    ['GPL-3.0', 'GPL-3'],
  ];
  for (const [field, want] of cases) assert.equal(dep5License(field, 'pkg'), want, JSON.stringify(field));
  for (const bad of [undefined, 'UNLICENSED', 'SEE LICENSE IN LICENSE.txt', '(MIT OR ISC) AND BSD-3-Clause'])
    assert.throws(() => dep5License(bad, 'pkg'), /pkg:/, String(bad));
});

test('copyright statements are read from licence files, not the licence wording', () => {
  const text = [
    'MIT License',
    '# Copyright (c) 2014-present Matt Zabriskie & Collaborators',
    'Copyright © 2010-2026 three.js authors',
    ' * Copyright (C) 2009 Florian Loitsch',
    'copyright notice and this permission notice appear in all copies.',
    'The above copyright notice and this permission notice shall be included',
    'COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"',
    'Copyright',
    'Copyright (c) 2014-present Matt Zabriskie & Collaborators',
  ].join('\n');
  assert.deepEqual(copyrightLines(text), [
    '2014-present Matt Zabriskie & Collaborators',
    '2010-2026 three.js authors',
    '2009 Florian Loitsch',
  ]);
});

function fixtureClient(packages) {
  const dir = mkdtempSync(join(tmpdir(), 'qn-copyright-'));
  const lockPackages = { '': { dependencies: Object.fromEntries(packages.map((p) => [p.name, p.version])) } };
  for (const p of ['vite', 'rolldown']) lockPackages[`node_modules/${p}`] = { version: '1.0.0', dev: true };
  for (const p of [...packages, { name: 'vite', version: '1.0.0', license: 'MIT' }, { name: 'rolldown', version: '1.0.0', license: 'MIT' }]) {
    lockPackages[`node_modules/${p.name}`] ??= { version: p.version };
    if (p.missing) continue;
    mkdirSync(join(dir, 'node_modules', p.name), { recursive: true });
    writeFileSync(join(dir, 'node_modules', p.name, 'package.json'), JSON.stringify(p));
    if (p.licenseText) writeFileSync(join(dir, 'node_modules', p.name, 'LICENSE'), p.licenseText);
  }
  writeFileSync(join(dir, 'package.json'), JSON.stringify({ dependencies: lockPackages[''].dependencies }));
  writeFileSync(join(dir, 'package-lock.json'), JSON.stringify({ packages: lockPackages }));
  return dir;
}

test('the file holds a paragraph per package and the text of each licence named once', (t) => {
  const dir = fixtureClient([
    { name: 'alpha', version: '1.2.3', license: 'MIT', licenseText: 'Copyright (c) 2020 Alpha Team\n' },
    { name: 'beta', version: '0.1.0', license: 'BSD-3-Clause', author: { name: 'Bea' } },
  ]);
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const head = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: *\nCopyright: 2026 Quillnest\nLicense: Proprietary\n';
  const out = renderCopyright({ head, clientDir: dir, textsDir });
  assert.match(out, /^Files: client\/node_modules\/alpha\/\*\nCopyright: 2020 Alpha Team\nLicense: Expat\nComment: alpha 1\.2\.3\.$/m);
  assert.match(out, /^Files: client\/node_modules\/beta\/\*\nCopyright: Bea\nLicense: BSD-3-clause$/m);
  assert.match(out, /^Files: client\/node_modules\/vite\/\*\n(.+\n){2}Comment: vite 1\.0\.0: its runtime helpers/m);
  for (const name of ['Expat', 'BSD-3-clause', 'Proprietary'])
    assert.equal(out.match(new RegExp(`^License: ${name}\\n `, 'gm'))?.length, 1, name);
  assert.doesNotMatch(out, /^$\n^$/m, 'no empty line inside a paragraph');
  assert.match(out, /^ \.$/m, 'blank lines of a licence text are written as " ."');
});

test('a licence without a text, or packages not installed, stop the build with the fix to make', (t) => {
  const unknown = fixtureClient([{ name: 'gamma', version: '1.0.0', license: 'WTFPL' }]);
  const missing = fixtureClient([{ name: 'delta', version: '1.0.0', license: 'MIT', missing: true }]);
  t.after(() => [unknown, missing].forEach((d) => rmSync(d, { recursive: true, force: true })));
  assert.throws(() => renderCopyright({ head: '', clientDir: unknown, textsDir }), /no text for the licence WTFPL: add it as .*licenses\/WTFPL/);
  assert.throws(() => renderCopyright({ head: '', clientDir: missing, textsDir }), /node_modules\/delta is missing: run npm ci/);
});
