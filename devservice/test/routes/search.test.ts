import { describe, expect, test } from 'vitest';
import { checkQuery, fold, searchTexts } from '../../src/domain/search.js';
import { signedInTrio } from '../helpers.js';

const CH = '/servers/1/channels/7';
const q = (text: string) => `q=${encodeURIComponent(text)}`;

describe('matching', () => {
  test.each([
    ['été', 'Un ÉTÉ chaud', true],
    ['ETE', 'un été chaud', true],
    ['ça', 'Ca marche', true],
    ['a.b', 'axb', false],
    ['a.b', 'voir a.b ici', true],
    ['(x', 'f(x)', true],
    ['café', 'cafe', true],
    ['bonjour', 'bon jour', false],
  ])('%j in %j: %s', (query, text, hit) => {
    expect(searchTexts([{ t: text, at: '2026-01-01' }], query, (m) => m.t, (m) => m.at)).toHaveLength(hit ? 1 : 0);
  });

  test('newest first, fifty at most, missing text never matches', () => {
    const msgs = Array.from({ length: 60 }, (_, i) => ({ t: i === 3 ? null : `mot ${i}`, at: new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString() }));
    const found = searchTexts(msgs, 'mot', (m) => m.t, (m) => m.at);
    expect(found).toHaveLength(50);
    expect(found[0]!.t).toBe('mot 59');
    expect(found.map((m) => m.at)).toEqual([...found.map((m) => m.at)].sort().reverse());
  });

  test.each([
    ['a', { error: 'Requête trop courte' }],
    ['  a  ', { error: 'Requête trop courte' }],
    ['', { error: 'Requête trop courte' }],
    [undefined, { error: 'Requête trop courte' }],
    ['  ab ', { q: 'ab' }],
    ['x'.repeat(200), { q: 'x'.repeat(200) }],
    ['x'.repeat(201), { error: 'Requête trop longue' }],
  ])('query %j', (raw, expected) => {
    expect(checkQuery(raw)).toEqual(expected);
  });

  test('folding drops accents and case but not other letters', () => {
    expect(fold('ÉLÈVE Ñandú İ')).toBe('eleve nandu i');
  });
});

describe('search endpoints', () => {
  test('a channel member finds messages in any case and accent, newest first, as message objects', async () => {
    const { alice, bob } = await signedInTrio();
    await bob('POST', `${CH}/messages`, { content: 'Le Gâteau est prêt' });
    await alice('POST', `${CH}/messages`, { content: 'encore du gateau ?' });
    await alice('POST', `${CH}/messages`, { content: 'rien à voir' });
    const r = await alice('GET', `${CH}/messages/search?${q(' GATEAU ')}`);
    expect(r.status).toBe(200);
    expect(r.json.map((m: any) => m.content)).toEqual(['encore du gateau ?', 'Le Gâteau est prêt']);
    expect(r.json[1]).toMatchObject({ author_username: 'bob', author_avatar: null, created_at: expect.any(String), channel_id: '7' });
  });

  test('a participant searches the direct conversation; the answer carries the author fields', async () => {
    const { alice, bob } = await signedInTrio();
    const dm = (await alice('GET', '/dms')).json[0].id as string;
    await bob('POST', `/dms/${dm}/messages`, { content: 'Le mot-clé zéphyr est là' });
    const r = await alice('GET', `/dms/${dm}/messages/search?${q('ZEPHYR')}`);
    expect(r.status).toBe(200);
    expect(r.json).toEqual([expect.objectContaining({ content: 'Le mot-clé zéphyr est là', author_username: 'bob', sender_username: 'bob' })]);
  });

  test.each([
    ['an outsider in a channel', 'dave', `${CH}/messages/search?${q('bonjour')}`, 404],
    ['a channel of another server id', 'alice', `/servers/999/channels/7/messages/search?${q('bonjour')}`, 404],
    ['a stranger in a conversation', 'dave', 'DM', 404],
    ['a missing conversation', 'alice', `/dms/999999/messages/search?${q('bonjour')}`, 404],
    ['a one-character query', 'alice', `${CH}/messages/search?${q('a')}`, 400],
    ['no query', 'alice', `${CH}/messages/search`, 400],
    ['a long query', 'alice', `${CH}/messages/search?${q('x'.repeat(201))}`, 400],
  ] as const)('%s: as %s on %s answers %i', async (_name, who, url, status) => {
    const s = await signedInTrio();
    const dm = (await s.alice('GET', '/dms')).json[0].id as string;
    const r = await s[who]('GET', url === 'DM' ? `/dms/${dm}/messages/search?${q('bonjour')}` : url);
    expect(r.status).toBe(status);
    // an outsider learns nothing from the refusal: the same text as for a missing place
    if (status === 400) expect(r.json.error).toMatch(/^Requête trop (courte|longue)$/);
  });
});
