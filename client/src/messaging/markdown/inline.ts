// Single left-to-right scan of one line. At each position the first form that matches wins and its
// inside is never scanned again. Every closing delimiter is found through tables built once per
// line, so a line is tokenised in time proportional to its length whatever it contains.

export type InlineToken =
  | { kind: 'text'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'boldItalic' | 'bold' | 'italic' | 'underline' | 'strike' | 'spoiler'; text: string }
  | { kind: 'mention'; text: string }
  | { kind: 'everyone'; text: string }
  | { kind: 'timestamp'; seconds: number; format: TimestampFormat; raw: string }
  | { kind: 'link'; text: string; href: string }
  | { kind: 'bareLink'; href: string; trailing: string }
  | { kind: 'emoji'; name: string; raw: string };

export type TimestampFormat = 'R' | 'r' | 'D' | 'd' | 'F' | 'f' | 't' | 'T';

const isWord = (c: string | undefined) =>
  c !== undefined && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c === '_');
const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
const isEmojiChar = (c: string | undefined) =>
  c !== undefined && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c === '_');
const WHITESPACE = /\s/g;

/**
 * Finds closing delimiters for one line. The scan only moves right, so each answer is remembered:
 * a hit at j still answers every later search starting at or before j, and a miss answers every
 * later search. Each delimiter's part of the line is therefore examined about once.
 */
class Closers {
  private readonly memo = new Map<string, { from: number; at: number }>();
  constructor(private readonly s: string) {}

  find(key: string, from: number, search: (from: number) => number): number {
    const m = this.memo.get(key);
    if (m && from >= m.from && (m.at === -1 || from <= m.at)) return m.at;
    const at = from >= this.s.length ? -1 : search(from);
    this.memo.set(key, { from, at });
    return at;
  }

  literal(lit: string, from: number): number {
    return this.find(lit, from, (f) => this.s.indexOf(lit, f));
  }
}

/** First closing underscore run at or after `from` that no word character follows. */
function nextUnderscore(s: string, run: string, from: number): number {
  for (let k = s.indexOf(run, from); k !== -1; k = s.indexOf(run, k + 1)) {
    if (!isWord(s[k + run.length])) return k;
  }
  return -1;
}

const TRAILING_PUNCT = new Set(['.', ',', ';', ':', '!', '?', "'", '"']);

/** Splits a bare URL into the linked part and the trailing punctuation/parentheses left as text. */
export function splitBareLink(url: string): { href: string; trailing: string } {
  let end = url.length;
  while (end > 0 && TRAILING_PUNCT.has(url[end - 1]!)) end--;
  let trailing = url.slice(end);
  let href = url.slice(0, end);
  let open = 0;
  let close = 0;
  for (const c of href) {
    if (c === '(') open++;
    else if (c === ')') close++;
  }
  while (href.endsWith(')') && close > open) {
    href = href.slice(0, -1);
    close--;
    trailing = ')' + trailing;
  }
  return { href, trailing };
}

const PAIRED: ReadonlyArray<[string, InlineToken['kind']]> = [
  ['***', 'boldItalic'],
  ['**', 'bold'],
  ['*', 'italic'],
];

// A line without any of these characters is plain text.
const MAY_FORMAT = /[`*_~|<@[:]|https?:\/\//;

export function tokenizeInline(line: string): InlineToken[] {
  if (!MAY_FORMAT.test(line)) return line ? [{ kind: 'text', text: line }] : [];
  const s = line;
  const n = s.length;
  const at = (j: number, lit: string) => s.startsWith(lit, j);
  const closers = new Closers(s);
  const tokens: InlineToken[] = [];
  let found: InlineToken | null = null;

  // The end (exclusive) of the form matching at i, with its token in `found`; -1 when none.
  const matchAt = (i: number): number => {
    const c = s[i]!;
    if (c === '`') {
      const j = closers.literal('`', i + 1);
      if (j > i + 1) {
        found = { kind: 'code', text: s.slice(i + 1, j) };
        return j + 1;
      }
    }
    if (c === '*') {
      for (const [delim, kind] of PAIRED) {
        if (!at(i, delim)) continue;
        const j = closers.literal(delim, i + delim.length + 1);
        if (j !== -1) {
          found = { kind, text: s.slice(i + delim.length, j) } as InlineToken;
          return j + delim.length;
        }
      }
    }
    if (c === '_' && !isWord(s[i - 1])) {
      if (at(i, '__')) {
        const j = closers.find('__b', i + 3, (f) => nextUnderscore(s, '__', f));
        if (j !== -1) {
          found = { kind: 'underline', text: s.slice(i + 2, j) };
          return j + 2;
        }
      }
      const j = closers.find('_b', i + 2, (f) => nextUnderscore(s, '_', f));
      if (j !== -1) {
        found = { kind: 'italic', text: s.slice(i + 1, j) };
        return j + 1;
      }
    }
    if (c === '~' && at(i, '~~')) {
      const j = closers.literal('~~', i + 3);
      if (j !== -1) {
        found = { kind: 'strike', text: s.slice(i + 2, j) };
        return j + 2;
      }
    }
    if (c === '|' && at(i, '||')) {
      const j = closers.literal('||', i + 3);
      if (j !== -1) {
        found = { kind: 'spoiler', text: s.slice(i + 2, j) };
        return j + 2;
      }
    }
    if (c === '<') {
      if (at(i, '<@')) {
        const j = closers.literal('>', i + 2);
        if (j > i + 2) {
          found = { kind: 'mention', text: s.slice(i, j + 1) };
          return j + 1;
        }
      }
      if (at(i, '<t:')) {
        let k = i + 3;
        while (isDigit(s[k])) k++;
        const letter = s[k + 1];
        if (k > i + 3 && s[k] === ':' && letter !== undefined && 'RrDdFftT'.includes(letter) && s[k + 2] === '>') {
          const raw = s.slice(i, k + 3);
          found = { kind: 'timestamp', seconds: Number(s.slice(i + 3, k)), format: letter as TimestampFormat, raw };
          return k + 3;
        }
      }
    }
    if (c === '@') {
      for (const word of ['@everyone', '@here']) {
        if (at(i, word)) {
          found = { kind: 'everyone', text: word };
          return i + word.length;
        }
      }
      let k = i + 1;
      while (isWord(s[k])) k++;
      if (k > i + 1) {
        found = { kind: 'mention', text: s.slice(i, k) };
        return k;
      }
    }
    if (c === '[') {
      const close = closers.literal(']', i + 1);
      if (close > i + 1 && s[close + 1] === '(') {
        const urlStart = close + 2;
        const scheme = at(urlStart, 'https://') ? 8 : at(urlStart, 'http://') ? 7 : 0;
        if (scheme) {
          const paren = closers.literal(')', urlStart + scheme);
          if (paren > urlStart + scheme) {
            found = { kind: 'link', text: s.slice(i + 1, close), href: s.slice(urlStart, paren) };
            return paren + 1;
          }
        }
      }
    }
    if (c === 'h') {
      const scheme = at(i, 'https://') ? 8 : at(i, 'http://') ? 7 : 0;
      if (scheme) {
        let end = closers.find('space', i + scheme, (f) => {
          WHITESPACE.lastIndex = f;
          return WHITESPACE.exec(s)?.index ?? -1;
        });
        if (end === -1) end = n;
        if (end > i + scheme) {
          found = { kind: 'bareLink', ...splitBareLink(s.slice(i, end)) };
          return end;
        }
      }
    }
    if (c === ':') {
      let k = i + 1;
      while (isEmojiChar(s[k])) k++;
      if (k > i + 1 && s[k] === ':') {
        found = { kind: 'emoji', name: s.slice(i + 1, k), raw: s.slice(i, k + 1) };
        return k + 1;
      }
    }
    return -1;
  };

  let textStart = 0;
  let i = 0;
  while (i < n) {
    const end = matchAt(i);
    if (end === -1) {
      i++;
      continue;
    }
    if (i > textStart) tokens.push({ kind: 'text', text: s.slice(textStart, i) });
    tokens.push(found!);
    i = textStart = end;
  }
  if (n > textStart) tokens.push({ kind: 'text', text: s.slice(textStart) });
  return tokens;
}
