import { describe, expect, test } from 'vitest';
import { callOutcome, liveStatus, matchesSearch, mutualText, onlineFriends, splitFriends } from './friendModel';
import type { FriendEntry } from './friendsApi';

const entry = (over: Partial<FriendEntry>): FriendEntry => ({
  id: 'f1',
  friend_id: 'u1',
  username: 'bob',
  discriminator: '0042',
  avatar: null,
  status: 'accepted',
  direction: 'received',
  ...over,
});

describe('online friends', () => {
  const idle = entry({ id: 'a', friend_id: 'idle', user_status: 'online' });
  const stranger = entry({ id: 'b', friend_id: 'new', user_status: 'online' });
  const storeOffline = entry({ id: 'c', friend_id: 'gone', user_status: 'online' });
  const busy = entry({ id: 'd', friend_id: 'busy', user_status: 'dnd' });
  const unknown = entry({ id: 'e', friend_id: 'nobody' });
  const statuses = { idle: 'idle', gone: 'offline' };

  test.each([
    ['idle in the store', idle, 'idle'],
    ['unknown to the store, service says online', stranger, 'online'],
    ['the store wins over the service', storeOffline, 'offline'],
    ['service status kept as is', busy, 'dnd'],
    ['nothing known', unknown, 'offline'],
  ])('%s', (_name, friend, expected) => {
    expect(liveStatus(friend, statuses)).toBe(expected);
  });

  test('only exactly online counts', () => {
    expect(onlineFriends([idle, stranger, storeOffline, busy, unknown], statuses).map((f) => f.id)).toEqual(['b']);
  });
});

test('entries split into friends, received and sent', () => {
  const list = [
    entry({ id: '1' }),
    entry({ id: '2', status: 'pending', direction: 'sent' }),
    entry({ id: '3', status: 'pending', direction: 'incoming' }),
    entry({ id: '4', status: 'pending', direction: '' }),
  ];
  const { friends, received, sent } = splitFriends(list);
  expect([friends, received, sent].map((l) => l.map((e) => e.id))).toEqual([['1'], ['3', '4'], ['2']]);
});

test.each([
  ['BO', true],
  ['b#00', true],
  ['bob#0042', true],
  ['0042', true],
  ['bob#0043', false],
  ['  ', true],
])('search %j', (q, expected) => {
  expect(matchesSearch(entry({}), q)).toBe(expected);
});

test.each([
  [{ mutual_friends: 1, mutual_servers: 0 }, '1 ami en commun'],
  [{ mutual_friends: 0, mutual_servers: 3 }, '3 serveurs en commun'],
  [{ mutual_friends: 2, mutual_servers: 1 }, '2 amis en commun · 1 serveur en commun'],
  [{ mutual_friends: 0, mutual_servers: 0 }, ''],
])('mutual line %j', (s, expected) => {
  expect(mutualText(s)).toBe(expected);
});

test.each([
  ['ended', 75, '1:15', false],
  ['ended', 5, '0:05', false],
  ['ended', 3600, '60:00', false],
  ['ended', null, 'Terminé', false],
  ['missed', null, 'Manqué', true],
  ['declined', 0, 'Refusé', true],
  ['ringing', null, 'En cours', false],
  ['active', 12, 'En cours', false],
])('call %s %s → %s', (status, duration_s, text, missed) => {
  expect(callOutcome({ status, duration_s })).toEqual({ text, missed });
});
