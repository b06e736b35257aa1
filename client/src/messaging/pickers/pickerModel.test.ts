import { describe, expect, test } from 'vitest';
import { EMOJI_CATEGORIES, searchEmojis } from './emojiData';
import { GLOBAL_STICKERS } from './globalStickers';
import { MAX_RECENT_EMOJIS, RECENT_EMOJIS_KEY, readRecentEmojis, recordRecentEmoji } from './recentEmojis';
import { parseSticker, stickerImageUrl, stickerMessage } from './stickerFormat';

const memory = (initial?: string) => {
  const data = new Map<string, string>(initial === undefined ? [] : [[RECENT_EMOJIS_KEY, initial]]);
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
};

describe('recent emojis', () => {
  test('a repeated pick moves to the front once; the list keeps the 18 most recent', () => {
    const s = memory();
    recordRecentEmoji('😀', s);
    recordRecentEmoji('🔥', s);
    expect(recordRecentEmoji('😀', s)).toEqual(['😀', '🔥']);
    const many = EMOJI_CATEGORIES[0]!.emojis.slice(1, 20);
    expect(many).toHaveLength(19);
    for (const e of many) recordRecentEmoji(e, s);
    const list = readRecentEmojis(s);
    expect(list).toHaveLength(MAX_RECENT_EMOJIS);
    expect(list[0]).toBe(many[18]);
    expect(list).not.toContain('😀');
    expect(JSON.parse(s.data.get(RECENT_EMOJIS_KEY)!)).toEqual(list);
  });

  test.each([
    ['not JSON', '[😀'],
    ['an object', '{"a":1}'],
    ['a string', '"😀"'],
    ['null', 'null'],
  ])('an unreadable value (%s) counts as empty and is replaced by the next pick', (_n, raw) => {
    const s = memory(raw);
    expect(readRecentEmojis(s)).toEqual([]);
    expect(recordRecentEmoji('👍', s)).toEqual(['👍']);
  });

  test('entries that are not strings are dropped; a custom emoji is not recorded', () => {
    const s = memory(JSON.stringify(['👍', 3, null, '👍', '🎉']));
    expect(readRecentEmojis(s)).toEqual(['👍', '🎉']);
    expect(recordRecentEmoji(':quillnest:', s)).toEqual(['👍', '🎉']);
    expect(s.data.get(RECENT_EMOJIS_KEY)).toBe(JSON.stringify(['👍', 3, null, '👍', '🎉']));
  });
});

describe('sticker format', () => {
  test.each([
    ['image', '[sticker:chat](/uploads/ab/sticker.png)', { kind: 'image', name: 'chat', url: '/uploads/ab/sticker.png' }],
    ['emoji', '[sticker:🔥:fire]', { kind: 'emoji', emoji: '🔥', name: 'fire' }],
    ['emoji with several code points', '[sticker:❤️:heart]', { kind: 'emoji', emoji: '❤️', name: 'heart' }],
    ['the shortest emoji part: the name keeps later colons', '[sticker:a:b:c]', { kind: 'emoji', emoji: 'a', name: 'b:c' }],
    ['trailing space', '[sticker:🔥:fire] ', null],
    ['leading text', 'vois [sticker:🔥:fire]', null],
    ['"]" inside an image name', '[sticker:a]b](https://x.test/a.png)', null],
    ['")" inside the URL', '[sticker:a](https://x.test/a(1).png)', null],
    ['no name', '[sticker:🔥:]', null],
    ['no emoji', '[sticker::fire]', null],
    ['missing bracket', '[sticker:🔥:fire', null],
    ['missing URL part', '[sticker:chat](', null],
    ['not a sticker', '[lien](https://x.test)', null],
    ['empty', '', null],
  ])('%s', (_n, text, expected) => {
    expect(parseSticker(text)).toEqual(expected);
  });

  test('written and read back', () => {
    const img = { id: '1', name: 'chat', url: '/uploads/ab/sticker.png', category: 'server' as const };
    expect(stickerMessage(img)).toBe('[sticker:chat](/uploads/ab/sticker.png)');
    for (const g of GLOBAL_STICKERS) expect(parseSticker(stickerMessage(g))).toEqual({ kind: 'emoji', emoji: g.emoji, name: g.name });
    expect(parseSticker(stickerMessage(img))).toEqual({ kind: 'image', name: 'chat', url: img.url });
  });

  test.each([
    ['/uploads/ab/x.png', '/uploads/ab/x.png'],
    ['https://cdn.test/x.png', 'https://cdn.test/x.png'],
    ['HTTP://cdn.test/x.png', 'HTTP://cdn.test/x.png'],
    ['javascript:alert(1)', null],
    ['data:image/png;base64,AAAA', null],
    ['//evil.test/x.png', null],
    ['uploads/x.png', null],
  ])('image URL %s', (url, expected) => {
    expect(stickerImageUrl(url)).toBe(expected);
  });

  test('twenty global stickers in two categories', () => {
    expect(GLOBAL_STICKERS).toHaveLength(20);
    expect(GLOBAL_STICKERS.filter((s) => s.category === 'Animaux').map((s) => s.name)).toEqual([
      'cat', 'dog', 'frog', 'fox', 'panda', 'lion', 'penguin', 'butterfly', 'octopus', 'unicorn',
    ]);
  });
});

describe('emoji catalogue', () => {
  test('categories in order, each tab showing its first emoji', () => {
    expect(EMOJI_CATEGORIES.map((c) => `${c.icon} ${c.name}`)).toEqual([
      '😀 Smileys', '👋 Gestes', '❤️ Cœurs', '🐶 Animaux', '🍎 Nourriture', '⚽ Sports', '🌍 Nature', '🚗 Objets',
    ]);
  });

  test.each([
    ['🔥', ['🔥']],
    ['FIRE', ['🔥']],
    ['pizza', ['🍕']],
    ['   ', []],
    ['zzzz', []],
  ])('search %j', (q, expected) => {
    expect(searchEmojis(q)).toEqual(expected);
  });

  test('a name shared by several shortcodes finds each emoji once', () => {
    const cats = searchEmojis('cat');
    expect(cats).toContain('🐱');
    expect(new Set(cats).size).toBe(cats.length);
  });
});
