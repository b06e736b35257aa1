import { describe, expect, test } from 'vitest';
import { ApiError } from '../../src/domain/errors.js';
import { createState } from '../../src/domain/state.js';
import { AUDIT_LIMIT, auditView, changedFields, purgeRequest, recordAudit } from '../../src/domain/moderation.js';
import { AUTOMOD_TEXT, containsBlockedWord, countLinks, countMentions, defaultAutomod, enforceAutomod, isShouting } from '../../src/domain/moderationAutomod.js';

const NOW = Date.UTC(2030, 0, 1, 12);
const on = (over: Partial<ReturnType<typeof defaultAutomod>>) => ({ ...defaultAutomod(), enabled: true, ...over });
const refusal = (fn: () => void): string | null => {
  try {
    fn();
    return null;
  } catch (e) {
    if (!(e instanceof ApiError) || e.status !== 400) throw e;
    return e.message;
  }
};

describe('blocked words', () => {
  test.each([
    ['gros spoiler', ['spoiler'], true],
    ['GROS SPOILER!', ['spoiler'], true],
    ['(spoiler)', ['spoiler'], true],
    ['des spoilers', ['spoiler'], false],
    ['antispoiler', ['spoiler'], false],
    ['spoiler_alert', ['spoiler'], false],
    ['un gros mot ici', ['gros mot'], true],
    ['élève', ['élève'], true],
    ['relève', ['lève'], false],
    ['ＳＰＯＩＬＥＲ', ['spoiler'], true], // full-width letters fold to the same word
    ['a.b', ['a.b'], true],
    ['axb', ['a.b'], false], // the word is text, not a pattern
  ])('%j with %j → %s', (content, words, blocked) => {
    expect(containsBlockedWord(content, words)).toBe(blocked);
  });
});

describe('counters', () => {
  test.each([
    ['@alice @bob', 2],
    ['<@12> et <@!13> et <@&14>', 3],
    ['alice@example.org', 0],
    ['@@', 0],
  ])('mentions in %j: %i', (content, n) => expect(countMentions(content)).toBe(n));

  test.each([
    ['https://a.example et http://b.example/x?y=1', 2],
    ['ftp://a.example', 0],
    ['www.example.org', 0],
  ])('links in %j: %i', (content, n) => expect(countLinks(content)).toBe(n));

  test.each([
    ['JE CRIE TRÈS FORT', true],
    ['OK SUPER', false], // under 10 letters
    ['Bonjour TOUT LE MONDE', false], // 11 of 18 letters
    ['Bonjour TOUT LE MONDE ICI AUSSI', true], // 20 of 26
    ['Bonjour Tout Le Monde Ici', false],
    ['1234567890 !!!', false],
  ])('shouting %j: %s', (content, loud) => expect(isShouting(content)).toBe(loud));
});

describe('enforceAutomod', () => {
  test('off, or a message without text, passes whatever the rules', () => {
    expect(refusal(() => enforceAutomod({ ...on({ blocked_words: ['x'] }), enabled: false }, 'x', [], NOW))).toBeNull();
    expect(refusal(() => enforceAutomod(on({ blocked_words: ['x'] }), null, [], NOW))).toBeNull();
  });

  test.each([
    ['at the mention limit', on({ max_mentions: 2 }), '@a @b', null],
    ['over the mention limit', on({ max_mentions: 2 }), '@a @b @c', AUTOMOD_TEXT.mentions(2)],
    ['mentions unlimited at 0', on({ max_mentions: 0 }), '@a @b @c @d', null],
    ['over the link limit', on({ max_links: 1 }), 'https://a.example https://b.example', AUTOMOD_TEXT.links(1)],
    ['caps with anti-CAPS off', on({}), 'JE CRIE TRÈS FORT', null],
    ['caps with anti-CAPS on', on({ anti_caps: true }), 'JE CRIE TRÈS FORT', AUTOMOD_TEXT.caps],
    ['a word before anything else', on({ blocked_words: ['zut'], max_mentions: 1 }), 'zut @a @b', AUTOMOD_TEXT.word],
  ])('%s', (_n, config, content, error) => {
    expect(refusal(() => enforceAutomod(config, content, [], NOW))).toBe(error);
  });

  test.each([
    ['the same text 10 s later', [{ at: NOW - 10_000, content: 'Achetez !' }], 'achetez !', AUTOMOD_TEXT.spam],
    ['the same text 30 s later', [{ at: NOW - 30_000, content: 'achetez' }], 'achetez', null],
    ['another text right after', [{ at: NOW - 1000, content: 'un' }], 'deux', null],
    ['a sixth message within 10 s', Array.from({ length: 5 }, (_, i) => ({ at: NOW - 9000 + i, content: `m${i}` })), 'encore', AUTOMOD_TEXT.spam],
    ['a sixth message over 10 s', Array.from({ length: 5 }, (_, i) => ({ at: NOW - 10_000 + i, content: `m${i}` })), 'encore', null],
  ])('anti-spam: %s', (_n, recent, content, error) => {
    expect(refusal(() => enforceAutomod(on({ anti_spam: true }), content, recent, NOW))).toBe(error);
  });
});

describe('audit recorder', () => {
  test('newest first, actor name looked up, empty details dropped, oldest entries let go past the limit', () => {
    const state = createState();
    state.users.byId.set('1', { id: '1', username: 'alice' } as never);
    for (let i = 0; i < AUDIT_LIMIT + 2; i++) recordAudit(state, 's', '1', 'MEMBER_KICK', { target_name: `m${i}`, details: {} }, NOW + i);
    recordAudit(state, 'other', '9', 'MEMBER_JOIN', {}, NOW);
    const log = auditView(state, 's');
    expect(log).toHaveLength(AUDIT_LIMIT);
    expect(log[0]).toMatchObject({ action: 'MEMBER_KICK', username: 'alice', target_name: `m${AUDIT_LIMIT + 1}`, details: null });
    expect(log.at(-1)!.target_name).toBe('m2');
    expect(auditView(state, 'other')[0]).toMatchObject({ username: null, target_name: null });
  });

  test('changedFields keeps only what differs, as shown values', () => {
    expect(changedFields({ a: 1, b: 'x', c: null, d: true, f: ['q'] } as Record<string, unknown>, { a: 1, b: 'y', c: 'z', d: null, e: ['p'], f: ['q'] })).toEqual({
      b: 'y',
      c: 'z',
      d: '—',
      e: '["p"]',
    });
  });
});

describe('purgeRequest', () => {
  test.each([
    [{}, { before: null, limit: 100 }],
    [{ limit: 1, before: '' }, { before: null, limit: 1 }],
    [{ limit: '1000' }, { before: null, limit: 1000 }],
    [{ limit: 5, before: '2030-01-01T12:00:00Z' }, { before: NOW, limit: 5 }],
    [{ limit: 5, before: '2030-01-01T13:00:00.000+01:00' }, { before: NOW, limit: 5 }],
  ])('%j', (body, read) => expect(purgeRequest(body)).toEqual(read));
});
