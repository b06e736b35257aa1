import { describe, expect, test } from 'vitest';
import {
  canCreate,
  createLabel,
  markerIndex,
  mergeMissing,
  newMessagesLabel,
  onArrival,
  positionToRemember,
  isAtEnd,
  replyExcerpt,
  toggleSelected,
  typingLine,
  withReactionEvent,
  type FriendPick,
  type GroupMessage,
  type GroupReaction,
} from './groupModel';

const msg = (reactions: GroupReaction[]): GroupMessage => ({ id: 'm1', sender_id: '2', content: 'x', created_at: '2026-01-01T10:00:00Z', reactions });
const chip = (count: number, me: boolean, users: string[]): GroupReaction => ({ emoji: '👍', count, me, users });

describe('the "mine" rule of a reaction event', () => {
  test.each([
    // [label, chips before, added, by me, name, chips after]
    ['another adds a new emoji', [], true, false, 'bob', [chip(1, false, ['bob'])]],
    ['I add a new emoji', [], true, true, 'alice', [chip(1, true, ['alice'])]],
    ['I add to another’s chip: it becomes mine', [chip(1, false, ['bob'])], true, true, 'alice', [chip(2, true, ['bob', 'alice'])]],
    ['another adds to my chip: it stays mine', [chip(1, true, ['alice'])], true, false, 'bob', [chip(2, true, ['alice', 'bob'])]],
    ['another removes from my chip: it stays mine', [chip(2, true, ['alice', 'carol'])], false, false, 'carol', [chip(1, true, ['alice'])]],
    ['I remove mine: it stops being mine', [chip(2, true, ['alice', 'bob'])], false, true, 'alice', [chip(1, false, ['bob'])]],
    ['another removes from a chip not mine', [chip(2, false, ['bob', 'carol'])], false, false, 'bob', [chip(1, false, ['carol'])]],
    ['the last one removed: the chip goes', [chip(1, false, ['bob'])], false, false, 'bob', []],
    ['a member unknown to the list still counts', [chip(1, false, ['bob'])], true, false, null, [chip(2, false, ['bob'])]],
  ] as const)('%s', (_label, before, added, isMe, name, after) => {
    const out = withReactionEvent(msg([...before]), '👍', added, isMe, name);
    expect(out.reactions).toEqual(after);
  });

  test('a removal for an emoji without a chip changes nothing, other chips are left alone', () => {
    const other: GroupReaction = { emoji: '🎉', count: 1, me: false, users: ['bob'] };
    const m = msg([other]);
    expect(withReactionEvent(m, '👍', false, false, 'bob')).toBe(m);
    expect(withReactionEvent(m, '👍', true, false, 'carol').reactions).toEqual([other, chip(1, false, ['carol'])]);
  });
});

describe('first unread marker', () => {
  const ids = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `m${i + 1}` }));
  test.each([
    ['3 unread of 50: above the 48th', 50, 3, 47],
    ['1 unread: above the last', 50, 1, 49],
    ['more unread than loaded: above the first', 10, 25, 0],
    ['as many unread as loaded', 10, 10, 0],
    ['none unread: no marker', 50, 0, -1],
    ['nothing loaded: no marker', 0, 4, -1],
  ])('%s', (_label, count, unread, index) => {
    expect(markerIndex(ids(count), unread)).toBe(index);
  });
});

describe('scroll decisions at their thresholds', () => {
  test.each([
    // [added, distance from the end, decision]
    [1, 0, 'follow'],
    [1, 79, 'follow'],
    [1, 80, 'count'],
    [1, 500, 'count'],
    [2, 0, 'count'],
    [0, 0, 'none'],
  ] as const)('%i added at %i px from the end → %s', (added, distance, decision) => {
    expect(onArrival(added, distance)).toBe(decision);
  });

  test.each([
    [79, true],
    [80, false],
  ])('%i px from the end is at the end: %s', (distance, atEnd) => expect(isAtEnd(distance)).toBe(atEnd));

  test.each([
    // [scrollTop, distance from the end, remembered]
    [1200, 201, 1200],
    [1200, 200, null],
    [0, 5000, 0],
    [900, 10, null],
  ])('at %i with %i px below → %s', (top, distance, kept) => {
    expect(positionToRemember(top, distance)).toBe(kept);
  });

  test.each([
    [1, '↓ 1 nouveau message'],
    [2, '↓ 2 nouveaux messages'],
    [12, '↓ 12 nouveaux messages'],
  ])('the jump button for %i', (n, label) => expect(newMessagesLabel(n)).toBe(label));
});

describe('typing line and reply excerpt', () => {
  test.each([
    [[], ''],
    [['bob'], "bob est en train d'écrire..."],
    [['bob', 'carol'], 'bob, carol écrivent...'],
    [['bob', 'carol', 'dave'], 'bob, carol, dave écrivent...'],
  ])('%j → %j', (names, line) => expect(typingLine(names)).toBe(line));

  test.each([
    [null, 'Message supprimé'],
    ['**Gras** et `code`', 'Gras et code'],
    ['x'.repeat(80), 'x'.repeat(60)],
    ['', ''],
  ])('quote of %j', (content, excerpt) => expect(replyExcerpt(content)).toBe(excerpt));
});

describe('creation selection', () => {
  const friend = (i: number): FriendPick => ({ id: `u${i}`, username: `ami${i}` });
  const pick = (n: number) => Array.from({ length: n }, (_, i) => friend(i + 1)).reduce(toggleSelected, [] as FriendPick[]);

  test.each([
    [0, false],
    [1, false],
    [2, true],
    [10, true],
  ])('%i selected: create enabled %s', (n, enabled) => {
    expect(canCreate(pick(n), false)).toBe(enabled);
    expect(canCreate(pick(n), true)).toBe(false);
  });

  test('the 11th is ignored, a click on a selected friend takes it out, and there is room again', () => {
    const ten = pick(10);
    expect(toggleSelected(ten, friend(11))).toBe(ten);
    const nine = toggleSelected(ten, friend(4));
    expect(nine.map((f) => f.id)).not.toContain('u4');
    expect(toggleSelected(nine, friend(11)).map((f) => f.id)).toContain('u11');
  });

  test('a result naming the user by user_id is picked by it', () => {
    const picked = toggleSelected([], { user_id: '7', username: 'sept' });
    expect(toggleSelected(picked, { id: '7', username: 'sept' })).toEqual([]);
  });

  test.each([
    [2, false, 'Créer (2 membres)'],
    [3, true, 'Création...'],
  ])('label for %i (busy %s)', (n, busy, label) => expect(createLabel(n, busy)).toBe(label));
});

describe('merging a refreshed page', () => {
  const at = (id: string, minute: number): GroupMessage => ({ id, sender_id: '1', content: id, created_at: `2026-01-01T10:${String(minute).padStart(2, '0')}:00Z` });
  test('adds only the missing messages, in time order, and keeps the list when nothing is new', () => {
    const list = [at('a', 1), at('c', 3)];
    expect(mergeMissing(list, [at('b', 2), at('c', 3), at('d', 4)]).map((m) => m.id)).toEqual(['a', 'b', 'c', 'd']);
    expect(mergeMissing(list, [at('c', 3)])).toBe(list);
  });
});
