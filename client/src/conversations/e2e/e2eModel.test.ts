import { describe, expect, test } from 'vitest';
import { appendOnce, readEntry, sentEntry, UNREADABLE, withHistory, type DecryptedMessage } from './e2eModel';

const NOW = new Date('2026-03-01T10:00:00.000Z');
const ME = { id: '1', username: 'alice', avatar: '/a.png' };

describe('my sent message', () => {
  test.each([
    ['the service’s fields first', { id: '9', sender_id: '7', sender_username: 'alice2', sender_avatar: '/s.png', created_at: '2026-01-01T00:00:00Z' }, ME, { id: '9', sender_id: '7', sender_username: 'alice2', sender_avatar: '/s.png', created_at: '2026-01-01T00:00:00Z' }],
    ['else mine', {}, ME, { sender_id: '1', sender_username: 'alice', sender_avatar: '/a.png', created_at: NOW.toISOString() }],
    ['else placeholders', {}, null, { sender_id: '', sender_username: 'Moi', sender_avatar: null, created_at: NOW.toISOString() }],
    ['fields of the wrong type count as missing', { id: {}, sender_username: 3, created_at: null }, { username: 'alice' }, { sender_username: '3', created_at: NOW.toISOString() }],
  ])('%s', (_what, answer, me, expected) => {
    const m = sentEntry(answer as never, 'bonjour', me, NOW);
    expect(m).toMatchObject({ content: 'bonjour', ...expected });
    expect(m.id).toEqual(typeof (answer as { id?: unknown }).id === 'string' ? (answer as { id: string }).id : expect.stringMatching(/^[\w-]{32,36}$/));
  });

  test('ids made up for missing ones differ', () => {
    expect(sentEntry({}, 'a', null, NOW).id).not.toBe(sentEntry({}, 'a', null, NOW).id);
  });
});

describe('a history or live entry', () => {
  test.each([
    ['read', { id: '3', sender_id: '2', sender_username: 'bob', sender_avatar: '/b.png', created_at: 'x' }, 'salut', { content: 'salut', sender_username: 'bob', sender_avatar: '/b.png' }],
    ['unreadable', { id: '3', sender_id: '2', sender_username: 'bob' }, null, { content: UNREADABLE }],
    ['no sender name: the partner’s, no avatar', { id: '3', sender_id: '2', sender_username: '' }, 'x', { sender_username: 'bob', sender_avatar: null }],
  ])('%s', (_what, entry, text, expected) => {
    expect(readEntry(entry, text, 'bob')).toMatchObject(expected);
  });
});

describe('the list', () => {
  const m = (id: string): DecryptedMessage => ({ id, content: id, sender_id: '', sender_username: '', sender_avatar: null, created_at: '' });
  test('history comes first in its order; what was added here and is not in it yet stays after it', () => {
    expect(withHistory([m('2'), m('5')], [m('1'), m('2'), m('3')]).map((x) => x.id)).toEqual(['1', '2', '3', '5']);
  });
  test('a message already listed is not added twice', () => {
    const list = [m('1')];
    expect(appendOnce(list, m('1'))).toBe(list);
    expect(appendOnce(list, m('2')).map((x) => x.id)).toEqual(['1', '2']);
  });
});
