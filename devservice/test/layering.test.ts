import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';

const SRC = fileURLToPath(new URL('../src', import.meta.url));

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? sources(join(dir, e.name)) : e.name.endsWith('.ts') ? [join(dir, e.name)] : []));
}

/** Every import of each source file (type imports included), as specifiers and resolved local files. */
const graph = new Map(
  sources(SRC).map((file) => {
    const specs = [...readFileSync(file, 'utf8').matchAll(/^(?:import|export)[^'"]*?from '([^']+)'/gm)].map((m) => m[1]!);
    const local = specs.filter((s) => s.startsWith('.')).map((s) => resolve(dirname(file), s.replace(/\.js$/, '.ts')));
    return [file, { specs, local }] as const;
  }),
);

test('the domain imports neither the HTTP framework nor the HTTP layer', () => {
  const offending = [...graph]
    .filter(([file]) => file.includes('/domain/'))
    .flatMap(([file, { specs, local }]) => [
      ...specs.filter((s) => /^(fastify|@fastify\/|ws$)/.test(s)).map((s) => `${relative(SRC, file)} -> ${s}`),
      ...local.filter((l) => !l.includes('/domain/')).map((l) => `${relative(SRC, file)} -> ${relative(SRC, l)}`),
    ]);
  expect(offending).toEqual([]);
});

test('no module imports itself through others', () => {
  const cycles: string[] = [];
  const done = new Set<string>();
  const path: string[] = [];
  const visit = (file: string) => {
    if (path.includes(file)) return void cycles.push([...path.slice(path.indexOf(file)), file].map((f) => relative(SRC, f)).join(' -> '));
    if (done.has(file)) return;
    path.push(file);
    for (const next of graph.get(file)?.local ?? []) visit(next);
    path.pop();
    done.add(file);
  };
  for (const file of graph.keys()) visit(file);
  expect(cycles).toEqual([]);
});
