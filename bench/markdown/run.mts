// Our markdown renderer against markdown-it on the same seeded chat corpus, and worst-case inputs.
import { performance } from 'node:perf_hooks';
import { createRequire } from 'node:module';
import { renderMarkdown } from '../../client/src/messaging/markdown/Markdown';
import { tokenizeInline } from '../../client/src/messaging/markdown/inline';
import { parseBlocks } from '../../client/src/messaging/markdown/blocks';

const require = createRequire(new URL('../node/package.json', import.meta.url));
const MarkdownIt = require('markdown-it') as new (opts?: object) => { render(s: string): string };
const md = new MarkdownIt({ linkify: true });

function rng(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x7fffffff;
  };
}

const WORDS = ['salut', 'tout', 'le', 'monde', 'on', 'se', 'voit', 'demain', 'pour', 'la', 'réunion', 'du', 'projet',
  'merci', 'beaucoup', 'je', 'regarde', 'ça', 'ce', 'soir', 'le', 'build', 'passe', 'enfin', 'bravo', 'équipe'];
const FORMS = [
  (w: string) => `**${w}**`, (w: string) => `*${w}*`, (w: string) => `\`${w}\``, (w: string) => `~~${w}~~`,
  (w: string) => `||${w}||`, () => '@alice', () => '<@42>', () => 'https://quillnest.example/docs/page?id=3.',
  (w: string) => `[${w}](https://quillnest.example/${w})`, () => ':wave:', () => '<t:1765800000:R>',
];

function corpus(count: number): string[] {
  const r = rng(42);
  const pick = <T,>(a: T[]) => a[Math.floor(r() * a.length)]!;
  const out: string[] = [];
  for (let i = 0; i < count; i++) {
    const kind = r();
    const sentence = () =>
      Array.from({ length: 3 + Math.floor(r() * 14) }, () => (r() < 0.15 ? pick(FORMS)(pick(WORDS)) : pick(WORDS))).join(' ');
    if (kind < 0.7) out.push(sentence());
    else if (kind < 0.8) out.push(`${sentence()}\n${sentence()}`);
    else if (kind < 0.86) out.push(`> ${sentence()}\n${sentence()}`);
    else if (kind < 0.92) out.push(`- ${sentence()}\n- ${sentence()}\n- ${sentence()}`);
    else if (kind < 0.96) out.push(`# ${sentence()}\n${sentence()}`);
    else out.push('```js\nconst total = items.reduce((a, b) => a + b.price, 0);\nconsole.log(total);\n```');
  }
  return out;
}

function throughput(fn: (s: string) => unknown, messages: string[], rounds: number): number {
  for (const m of messages) fn(m); // warm-up
  const times: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    for (const m of messages) fn(m);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return messages.length / (times[Math.floor(times.length / 2)]! / 1000);
}

const ours = (s: string) => renderMarkdown(s);
const messages = corpus(5000);
const rounds = Number(process.env.QN_BENCH_ROUNDS ?? 7);
const oursRate = throughput(ours, messages, rounds);
const mdRate = throughput((s) => md.render(s), messages, rounds);
console.log(`markdown: seeded chat corpus of ${messages.length} messages, median of ${rounds} rounds`);
console.log(`  ours (element tree)   ${Math.round(oursRate).toLocaleString('en')} msg/s`);
console.log(`  markdown-it (html)    ${Math.round(mdRate).toLocaleString('en')} msg/s`);
console.log(`  ratio                 ${(oursRate / mdRate).toFixed(2)} (goal >= 1.00)`);

const WORST: Record<string, (n: number) => string> = {
  'run of *': (n) => '*'.repeat(n),
  'run of _': (n) => '_'.repeat(n),
  'run of ~': (n) => '~'.repeat(n),
  'run of ` in a line': (n) => 'a' + '`'.repeat(n - 1),
  'run of ||': (n) => '|'.repeat(n),
  'unclosed ** words': (n) => '**a '.repeat(n / 4),
  'unclosed <@': (n) => '<@'.repeat(n / 2),
  'unclosed [': (n) => '[a]('.repeat(n / 4),
  'many > lines': (n) => '> a\n'.repeat(n / 4),
  'emoji-like :a': (n) => ':a'.repeat(n / 2),
  'http:// runs': (n) => 'http:// '.repeat(n / 8),
  '_a_ mixed': (n) => 'a_b _c'.repeat(n / 6),
  'digits list lines': (n) => '1.a\n'.repeat(n / 4),
};

function timeOne(s: string): number {
  const reps = 20;
  const t: number[] = [];
  for (let i = 0; i < reps; i++) {
    const t0 = performance.now();
    renderMarkdown(s);
    t.push(performance.now() - t0);
  }
  t.sort((a, b) => a - b);
  return t[Math.floor(reps / 2)]!;
}

console.log('  worst cases (median ms)         2,000 ch   8,000 ch   growth (linear ≈ 4)');
let worst8k = 0;
for (const [name, make] of Object.entries(WORST)) {
  timeOne(make(8000)); // warm-up
  const a = timeOne(make(2000));
  const b = timeOne(make(8000));
  worst8k = Math.max(worst8k, b);
  console.log(`  ${name.padEnd(30)} ${a.toFixed(3).padStart(8)}   ${b.toFixed(3).padStart(8)}   ${(b / Math.max(a, 1e-3)).toFixed(1)}`);
}
console.log(`  slowest worst case at 8,000 characters: ${worst8k.toFixed(2)} ms (goal < 20 ms)`);
// Keep the pure stages referenced so a refactor that drops them fails the build of this script.
void tokenizeInline;
void parseBlocks;
