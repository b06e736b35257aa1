import { describe, expect, test } from 'vitest';
import { markedExcerpt } from './excerpt';

/** The excerpt written with the marks in brackets. */
const shown = (content: string | null, q: string) => markedExcerpt(content, q).map((s) => (s.mark ? `[${s.text}]` : s.text)).join('');

describe('search excerpt', () => {
  test.each([
    ['a dot is a dot', 'a.b et axb', 'a.b', '[a.b] et axb'],
    ['the marks keep their own case', 'bonjour et BONJOUR, Bonjour', 'Bonjour', '[bonjour] et [BONJOUR], [Bonjour]'],
    ['parenthesis', 'f(x) = (x)', '(x', 'f[(x]) = [(x])'],
    ['star', '2*3 = 6, 2x3', '2*3', '[2*3] = 6, 2x3'],
    ['backslash', 'C:\\dossier et C:dossier', 'C:\\d', '[C:\\d]ossier et C:dossier'],
    ['dollar', 'coût 5$ ou 5 $', '5$', 'coût [5$] ou 5 $'],
    ['overlapping occurrences', 'aaaa', 'aa', '[aa][aa]'],
    ['after a letter whose lower case is longer', 'İstanbul et Ankara', 'bul', 'İstan[bul] et Ankara'],
    ['markdown goes before marking', '**gras** et `code`', 'gras', '[gras] et code'],
    ['a link keeps its label', 'voir [le site](https://ex.test/site)', 'site', 'voir le [site]'],
    ['nothing found', 'rien ici', 'zz', 'rien ici'],
  ])('%s', (_n, content, q, expected) => {
    expect(shown(content, q)).toBe(expected);
  });

  test('no content gives an empty excerpt', () => {
    expect(markedExcerpt(null, 'ab')).toEqual([]);
    expect(markedExcerpt('', 'ab')).toEqual([]);
  });

  test('the pieces join back into the simplified text', () => {
    const text = 'Ünïcode ÉTÉ été Été';
    expect(markedExcerpt(text, 'été').map((s) => s.text).join('')).toBe(text);
    expect(markedExcerpt(text, 'été').filter((s) => s.mark).map((s) => s.text)).toEqual(['ÉTÉ', 'été', 'Été']);
  });
});
