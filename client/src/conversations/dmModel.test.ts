import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  dmTypingText,
  entryStatus,
  relativeTime,
  secondLine,
  sections,
  shownReaders,
  toChannelMessage,
  typingNotifier,
  unreadLabel,
  withReader,
  type ConversationEntry,
} from './dmModel';

describe('conversation rows', () => {
  const direct = (over: Partial<ConversationEntry>): ConversationEntry => ({ id: 'd', username: 'bob', last_message_content: null, ...over });
  const group = (over: Partial<ConversationEntry>): ConversationEntry => ({ id: 'g', is_group: true, name: 'Annual', last_message_content: null, ...over });

  test.each([
    ['direct, no message: status label', direct({}), 'online', 'En ligne'],
    ['direct, idle', direct({}), 'idle', 'Absent'],
    ['direct, dnd', direct({}), 'dnd', 'Ne pas déranger'],
    ['direct, invisible reads as offline', direct({}), 'invisible', 'Hors ligne'],
    ['direct, unknown status', direct({}), 'streaming', 'Hors ligne'],
    ['direct, markdown simplified', direct({ last_message_content: '**salut** `toi`' }), 'online', 'salut toi'],
    ['direct, attachment only', direct({ last_message_content: '' }), 'online', '📎 Pièce jointe'],
    ['group, no message: member count', group({ member_count: 4 }), 'offline', '4 membres'],
    ['group, no message, count unknown', group({}), 'offline', '? membres'],
    ['group, message with author', group({ last_message_content: 'yo', last_message_author: 'carol' }), 'offline', 'carol : yo'],
    ['group, message without author', group({ last_message_content: 'yo' }), 'offline', 'yo'],
    ['group, attachment with author', group({ last_message_content: '', last_message_author: 'carol' }), 'offline', 'carol : 📎 Pièce jointe'],
  ])('%s', (_name, entry, status, expected) => {
    expect(secondLine(entry, status)).toBe(expected);
  });

  test.each([
    ['the presence store wins over the entry', { u1: 'idle' as const }, 'online', 'idle'],
    ['the entry when the store does not know the user', {}, 'dnd', 'dnd'],
    ['offline when neither knows', {}, null, 'offline'],
  ])('status: %s', (_name, statuses, entryStatusValue, expected) => {
    expect(entryStatus({ other_user_id: 'u1', status: entryStatusValue }, statuses)).toBe(expected);
  });

  test.each([
    [1, '1 message non lu'],
    [2, '2 messages non lus'],
    [150, '150 messages non lus'],
  ])('unread label for %i', (n, text) => expect(unreadLabel(n)).toBe(text));
});

describe('filter and sections', () => {
  const list: ConversationEntry[] = [
    { id: '1', username: 'Joanna' },
    { id: '2', is_group: true, name: 'Annual' },
    { id: '3', username: 'bob' },
    { id: '4', username: 'Hannah', is_archived: true },
    { id: '5', username: 'zed', is_archived: true },
    { id: '6', is_group: true, name: 'Jeux' },
  ];
  const ids = (l: ConversationEntry[]) => l.map((e) => e.id);

  test('"ann" keeps Joanna and Annual in their sections, and the archived match', () => {
    const s = sections(list, '  ANN ');
    expect(ids(s.groups)).toEqual(['2']);
    expect(ids(s.directs)).toEqual(['1']);
    expect(ids(s.archived)).toEqual(['4']);
  });

  test('an empty filter keeps everything in the service order', () => {
    const s = sections(list, '   ');
    expect(ids(s.groups)).toEqual(['2', '6']);
    expect(ids(s.directs)).toEqual(['1', '3']);
    expect(ids(s.archived)).toEqual(['4', '5']);
  });

  test('no match anywhere', () => {
    expect(sections(list, 'xyz')).toEqual({ groups: [], directs: [], archived: [] });
  });
});

describe('relative time', () => {
  const now = Date.parse('2026-06-01T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const s = 1000;
  const min = 60 * s;
  const h = 60 * min;
  const d = 24 * h;
  test.each([
    [0, 'now'],
    [59 * s, 'now'],
    [min, '1m'],
    [59 * min + 59 * s, '59m'],
    [h, '1h'],
    [23 * h + 59 * min, '23h'],
    [d, '1j'],
    [7 * d - 1, '6j'],
    [7 * d, '1sem'],
    [30 * d - 1, '4sem'],
    [30 * d, '1mois'],
    [95 * d, '3mois'],
  ])('%i ms ago → %s', (age, text) => expect(relativeTime(ago(age), now)).toBe(text));

  test('nothing for an absent or unreadable time', () => {
    expect(relativeTime(undefined, now)).toBe('');
    expect(relativeTime('hier', now)).toBe('');
  });
});

describe('translation into the channel shape', () => {
  const full = {
    id: 'm1',
    sender_id: 'u2',
    sender_username: 'bob',
    sender_avatar: '/a.png',
    content: 'salut',
    reply_to_id: 'm0',
    reply_to: { content: 'coucou', sender_username: 'alice' },
    attachments: [{ id: 'a', url: '/f', filename: 'f.txt', content_type: 'text/plain', size: 1 }],
    reactions: [{ emoji: '👍', count: 1, me: false }],
    created_at: '2026-06-01T10:00:00Z',
    edited_at: '2026-06-01T10:05:00Z',
  };

  test('a history message keeps its edit time and reply', () => {
    expect(toChannelMessage('dm1', full)).toEqual({
      id: 'm1',
      channel_id: 'dm1',
      author_id: 'u2',
      author_username: 'bob',
      author_avatar: '/a.png',
      author_discriminator: '0000',
      content: 'salut',
      reply_to: 'm0',
      reply_to_content: 'coucou',
      reply_to_username: 'alice',
      attachments: full.attachments,
      reactions: full.reactions,
      type: 'default',
      pinned: false,
      created_at: full.created_at,
      edited_at: full.edited_at,
    });
  });

  test('an event message gets the defaults', () => {
    const m = toChannelMessage('dm1', { id: 'm2', sender_id: 'u2', edited_at: '2026-06-01T10:05:00Z' }, true);
    expect(m).toMatchObject({
      author_username: 'Utilisateur',
      author_avatar: null,
      reply_to: null,
      reply_to_content: null,
      attachments: [],
      reactions: [],
      pinned: false,
      edited_at: null,
    });
  });

  test('a history message without a name stays nameless; a reply without its source has no content', () => {
    const m = toChannelMessage('dm1', { id: 'm3', reply_to_id: 'gone' });
    expect(m.author_username).toBeUndefined();
    expect(m).toMatchObject({ reply_to: 'gone', reply_to_content: null, edited_at: null });
  });
});

describe('read receipts', () => {
  test('once per reader and message, never me, a default name', () => {
    let r = withReader({}, 'm1', { user_id: 'u2', username: 'bob', avatar: '/b.png' }, 'me');
    r = withReader(r, 'm1', { user_id: 'u2', username: 'bob' }, 'me');
    r = withReader(r, 'm1', { user_id: 'me', username: 'alice' }, 'me');
    r = withReader(r, 'm1', { user_id: 'abcdef12' }, 'me');
    r = withReader(r, 'm1', { username: 'anonyme' }, 'me');
    expect(r).toEqual({
      m1: [
        { user_id: 'u2', username: 'bob', avatar: '/b.png' },
        { user_id: 'abcdef12', username: 'abcd', avatar: null },
      ],
    });
  });

  test('the same reader on another message counts there', () => {
    const r = withReader(withReader({}, 'm1', { user_id: 'u2' }, 'me'), 'm2', { user_id: 'u2' }, 'me');
    expect(Object.keys(r)).toEqual(['m1', 'm2']);
  });

  test('the bar shows the newest loaded message that has readers', () => {
    const receipts = { m1: [{ user_id: 'u2', username: 'bob', avatar: null }], m3: [] };
    expect(shownReaders([{ id: 'm1' }, { id: 'm2' }, { id: 'm3' }], receipts)).toEqual(receipts.m1);
    expect(shownReaders([{ id: 'm2' }], receipts)).toEqual([]);
  });
});

test.each([
  [[], null],
  [['bob'], "bob est en train d'écrire..."],
  [['bob', 'carol', 'dave'], "bob, carol, dave sont en train d'écrire..."],
])('typing line for %j', (names, text) => expect(dmTypingText(names)).toBe(text));

describe('typing notices', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('sent 400 ms after the last key press, then not again within 2 s', () => {
    const send = vi.fn();
    const n = typingNotifier(send);
    n.keyPress();
    vi.advanceTimersByTime(300);
    n.keyPress();
    vi.advanceTimersByTime(399);
    expect(send).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(send).toHaveBeenCalledTimes(1);

    // 1 s later: still inside the spacing
    vi.advanceTimersByTime(600);
    n.keyPress();
    vi.advanceTimersByTime(400);
    expect(send).toHaveBeenCalledTimes(1);

    // more than 2 s after the first notice
    vi.advanceTimersByTime(700);
    n.keyPress();
    vi.advanceTimersByTime(400);
    expect(send).toHaveBeenCalledTimes(2);
  });

  test('stop drops a pending notice', () => {
    const send = vi.fn();
    const n = typingNotifier(send);
    n.keyPress();
    n.stop();
    vi.advanceTimersByTime(1000);
    expect(send).not.toHaveBeenCalled();
  });
});
