import { describe, expect, test } from 'vitest';
import { addMessage } from '../../src/domain/chat.js';
import { addChannel, addMember, addServer, membersOf } from '../../src/domain/community.js';
import { createState } from '../../src/domain/state.js';
import { leaderboard, readPeriod, serverStats } from '../../src/domain/stats.js';
import { addUser } from '../../src/domain/users.js';

// A fixed local clock: Wednesday 12 June 2030, 15:30 on the service machine.
const NOW = new Date(2030, 5, 12, 15, 30).getTime();
const local = (day: number, hour: number, minute = 0) => new Date(2030, 5, day, hour, minute).getTime();
const MIN = 60_000;

/** A server of alice (owner), bob, carol and dave with two text channels; messages at the given local times. */
function fixture() {
  const state = createState();
  for (const name of ['alice', 'bob', 'carol', 'dave', 'eve']) addUser(state, { username: name, email: `${name}@x.test`, password: 'x', password_hash: 'x' });
  const [alice, bob, carol, dave, eve] = [...state.users.byId.keys()] as [string, string, string, string, string];
  const server = addServer(state, { name: 'S', owner_id: alice });
  for (const u of [bob, carol, dave]) addMember(state, server.id, u);
  const joined = (u: string, t: number) => (membersOf(state, server.id).get(u)!.joined_at = new Date(t).toISOString());
  joined(alice, local(1, 9));
  joined(bob, local(6, 9)); // within the week
  joined(carol, local(12, 0)); // today, at midnight
  joined(dave, local(5, 15, 29)); // seven days and one minute ago
  const general = addChannel(state, { server_id: server.id, name: 'général', type: 'text' });
  const random = addChannel(state, { server_id: server.id, name: 'random', type: 'text' });
  addChannel(state, { server_id: server.id, name: 'vocal', type: 'voice' });
  const post = (ch: { id: string }, author: string, t: number) =>
    addMessage(state, { channel_id: ch.id, server_id: server.id, author_id: author, content: 'x', created_at: new Date(t).toISOString() });
  return { state, server, general, random, post, users: { alice, bob, carol, dave, eve } };
}

describe('serverStats', () => {
  test('days, the week, hours and top channels on a fixed clock', () => {
    const { state, server, general, random, post, users } = fixture();
    post(general, users.bob, local(12, 0)); // today, hour 0
    post(general, users.bob, local(12, 15, 29));
    post(random, users.carol, local(12, 15, 0));
    post(random, users.carol, local(12, 15, 10));
    post(random, users.carol, local(11, 23, 59)); // yesterday: the week only
    post(general, users.alice, NOW - 7 * 1440 * MIN + MIN); // just inside the week
    post(general, users.alice, NOW - 7 * 1440 * MIN - MIN); // just outside
    post(general, users.alice, NOW + MIN); // not yet
    const s = serverStats(state, server.id, NOW);
    expect(s).toMatchObject({ member_count: 4, message_count_today: 4, message_count_week: 6, channel_count: 3, new_members_today: 1, new_members_week: 2 });
    expect(s.active_hours).toHaveLength(24);
    expect(s.active_hours[0]).toBe(1);
    expect(s.active_hours[15]).toBe(3);
    expect(s.active_hours.reduce((a, b) => a + b, 0)).toBe(4);
    expect(s.top_channels).toEqual([
      { id: general.id, name: 'général', messages: 3 },
      { id: random.id, name: 'random', messages: 3 },
    ]);
  });

  test('online: seen within five minutes, or connected now; non-members never count', () => {
    const { state, server, users } = fixture();
    state.presence.seen.set(users.alice, NOW - 5 * MIN + 1000);
    state.presence.seen.set(users.bob, NOW - 5 * MIN);
    state.presence.seen.set(users.eve, NOW);
    expect(serverStats(state, server.id, NOW).online_count).toBe(1);
    expect(serverStats(state, server.id, NOW, (id) => id === users.dave || id === users.eve).online_count).toBe(2);
  });

  test('an empty server answers zeros, not errors', () => {
    const state = createState();
    addUser(state, { id: '1', username: 'solo', email: 's@x.test', password: 'x', password_hash: 'x' });
    const server = addServer(state, { name: 'Vide', owner_id: '1' });
    membersOf(state, server.id).clear();
    expect(serverStats(state, server.id, NOW)).toEqual({
      member_count: 0,
      online_count: 0,
      message_count_today: 0,
      message_count_week: 0,
      channel_count: 0,
      new_members_today: 0,
      new_members_week: 0,
      top_channels: [],
      active_hours: Array.from({ length: 24 }, () => 0),
    });
  });
});

describe('leaderboard', () => {
  test('by messages, then active days, then name; each period has its window; members only', () => {
    const { state, server, general, random, post, users } = fixture();
    // bob: 3 messages on one day; carol: 3 on three days; dave: 3 on three days too; alice: 1; eve is no member.
    for (const m of [0, 1, 2]) post(general, users.bob, local(12, 10, m));
    for (const d of [12, 11, 10]) post(random, users.carol, local(d, 9));
    for (const d of [12, 11, 10]) post(general, users.dave, local(d, 8));
    post(general, users.alice, local(1, 12)); // eleven days ago: the month and all
    post(general, users.eve, local(12, 9));
    post(general, users.bob, local(12, 15, 31)); // after now
    // long ago: all only
    for (const m of [0, 1, 2, 3]) post(general, users.alice, new Date(2029, 0, 1, 12, m).getTime());

    const week = leaderboard(state, server.id, 'week', NOW);
    expect(week.map((e) => [e.rank, e.username, e.messages, e.active_days])).toEqual([
      [1, 'carol', 3, 3],
      [2, 'dave', 3, 3],
      [3, 'bob', 3, 1],
    ]);
    expect(leaderboard(state, server.id, 'month', NOW).map((e) => e.username)).toEqual(['carol', 'dave', 'bob', 'alice']);
    expect(leaderboard(state, server.id, 'all', NOW).map((e) => [e.username, e.messages, e.active_days])).toEqual([
      ['alice', 5, 2],
      ['carol', 3, 3],
      ['dave', 3, 3],
      ['bob', 3, 1],
    ]);
    expect(week[0]).toMatchObject({ user_id: users.carol, avatar: null });
  });

  test.each([
    [undefined, 'month'],
    ['', 'month'],
    ['week', 'week'],
    ['all', 'all'],
  ])('period %j reads as %s', (raw, period) => {
    expect(readPeriod(raw)).toBe(period);
  });

  test.each(['year', 'WEEK', 'toString'])('period %s is refused', (raw) => {
    expect(() => readPeriod(raw)).toThrow('Période invalide (week, month ou all)');
  });
});
