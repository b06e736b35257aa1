import { beforeEach, describe, expect, test } from 'vitest';
import { MAX_PER_CHANNEL, useMessageStore, type Message } from './messageStore';

const msg = (id: number | string, extra: Partial<Message> = {}): Message => ({ id: String(id), channel_id: 'c', content: `m${id}`, ...extra });
const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => msg(from + i));
const ids = (channelId = 'c') => (useMessageStore.getState().messagesByChannel[channelId] ?? []).map((m) => m.id);
const store = () => useMessageStore.getState();

beforeEach(() => store().reset());

describe('merging pages', () => {
  test('already loaded ids are skipped; prepend goes before, append after', () => {
    store().addMessages('c', range(10, 20));
    store().addMessages('c', range(5, 12), true);
    store().addMessages('c', range(18, 23));
    expect(ids()).toEqual(range(5, 23).map((m) => m.id));
  });

  test.each([
    ['prepend keeps the first 500, dropping the newest', true, ['0', '499']],
    ['append keeps the last 500, dropping the oldest', false, ['100', '599']],
  ])('%s', (_name, prepend, [first, last]) => {
    if (prepend) {
      store().addMessages('c', range(300, 600));
      store().addMessages('c', range(0, 300), true);
    } else {
      store().addMessages('c', range(0, 300));
      store().addMessages('c', range(300, 600));
    }
    expect(ids()).toHaveLength(MAX_PER_CHANNEL);
    expect([ids()[0], ids().at(-1)]).toEqual([first, last]);
  });

  test('addMessage files under channel_id, ignores duplicates, keeps the last 500 and gives lists', () => {
    store().addMessages('c', range(0, 500));
    store().addMessage(msg(500));
    store().addMessage(msg(500, { content: 'doublon' }));
    store().addMessage({ id: 'x', channel_id: 'other' });
    expect(ids()).toHaveLength(500);
    expect(ids()[0]).toBe('1');
    expect(store().messagesByChannel.c!.at(-1)!.content).toBe('m500');
    expect(store().messagesByChannel.other).toEqual([{ id: 'x', channel_id: 'other', attachments: [], reactions: [] }]);
  });
});

describe('changing loaded messages', () => {
  test('update merges fields; unknown ids change nothing; delete and clear remove', () => {
    store().addMessages('c', range(0, 3));
    const before = store().messagesByChannel;
    store().updateMessage('c', 'nope', { content: 'x' });
    expect(store().messagesByChannel).toBe(before);
    store().updateMessage('c', '1', { content: 'modifié', edited_at: '2024-01-01T00:00:00Z' });
    expect(store().messagesByChannel.c![1]).toMatchObject({ id: '1', content: 'modifié', edited_at: '2024-01-01T00:00:00Z' });
    store().deleteMessage('c', '0');
    expect(ids()).toEqual(['1', '2']);
    store().clearChannel('c');
    expect(ids()).toEqual([]);
  });

  test('reactions: count up with me, count down, summary gone at zero, unknown emoji ignored', () => {
    store().addMessages('c', [msg(1)]);
    const r = () => store().messagesByChannel.c![0]!.reactions;
    store().addReaction('c', '1', '🎉', 'u2', false);
    store().addReaction('c', '1', '🎉', 'me', true);
    store().addReaction('c', '1', '👍', 'u2', false);
    expect(r()).toEqual([
      { emoji: '🎉', count: 2, me: true },
      { emoji: '👍', count: 1, me: false },
    ]);
    store().removeReaction('c', '1', '🎉', 'me', true);
    expect(r()![0]).toEqual({ emoji: '🎉', count: 1, me: false });
    store().removeReaction('c', '1', '🎉', 'u2', false);
    store().removeReaction('c', '1', '🔥', 'u2', false);
    expect(r()).toEqual([{ emoji: '👍', count: 1, me: false }]);
  });

  test('attachments merge by id, in order', () => {
    const a = (id: string) => ({ id, url: `/uploads/${id}`, filename: id, content_type: 'text/plain', size: 1 });
    store().addMessages('c', [msg(1, { attachments: [a('a')] })]);
    store().mergeAttachments('c', '1', [a('a'), a('b'), a('c'), a('b')]);
    expect(store().messagesByChannel.c![0]!.attachments!.map((x) => x.id)).toEqual(['a', 'b', 'c']);
  });
});
