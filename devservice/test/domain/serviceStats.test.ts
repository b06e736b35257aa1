import { describe, expect, test } from 'vitest';
import { addMessage } from '../../src/domain/chat.js';
import { addChannel, addServer } from '../../src/domain/community.js';
import { addDmMessage, openDm } from '../../src/domain/dms.js';
import { serviceStats } from '../../src/domain/serviceStats.js';
import { createState } from '../../src/domain/state.js';
import { addUser } from '../../src/domain/users.js';

// A fixed local clock: Tuesday 10 March 2026, 12:00 on the service machine.
const NOW = new Date(2026, 2, 10, 12, 0);
const at = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute).toISOString();

function fixture() {
  const state = createState();
  for (const name of ['ana', 'ben']) addUser(state, { username: name, email: `${name}@x.test`, password: 'x', password_hash: 'x' });
  const [ana, ben] = [...state.users.byId.keys()] as [string, string];
  const servers = ['Atelier', 'Bazar', 'Calme'].map((name) => addServer(state, { name, owner_id: ana }));
  const channels = servers.map((s) => addChannel(state, { server_id: s.id, name: 'g', type: 'text' }));
  const post = (i: number, created_at: string) => addMessage(state, { server_id: servers[i]!.id, channel_id: channels[i]!.id, author_id: ben, content: 'x', created_at });
  return { state, ana, ben, post };
}

describe('service statistics', () => {
  test('the seven local days, today and the week’s top servers on a fixed clock', () => {
    const { state, ana, ben, post } = fixture();
    post(0, at(10, 9));
    post(0, at(10, 0, 0)); // today's first minute
    post(0, at(9, 23, 59)); // yesterday
    post(1, at(4, 0, 10)); // six days ago: the first bar
    post(1, at(3, 23, 59)); // seven days ago: counted in the total only
    addDmMessage(state, { dm_id: openDm(state, ana, ben).dm.id, sender_id: ana, content: 'salut', created_at: at(10, 11) });
    const stats = serviceStats(state, NOW);
    expect(stats).toMatchObject({ total_users: 2, total_messages: 6, messages_today: 3, total_servers: 3, total_channels: 3 });
    expect(stats.messages_per_day).toEqual([
      { day: '2026-03-04', count: 1 },
      { day: '2026-03-05', count: 0 },
      { day: '2026-03-06', count: 0 },
      { day: '2026-03-07', count: 0 },
      { day: '2026-03-08', count: 0 },
      { day: '2026-03-09', count: 1 },
      { day: '2026-03-10', count: 3 },
    ]);
    // Calme had nothing this week and is left out
    expect(stats.top_servers).toEqual([
      { name: 'Atelier', messages: 3 },
      { name: 'Bazar', messages: 1 },
    ]);
  });

  test('an empty service still has its seven days', () => {
    const stats = serviceStats(createState(), NOW);
    expect(stats.messages_per_day.map((d) => d.count)).toEqual([0, 0, 0, 0, 0, 0, 0]);
    expect(stats).toMatchObject({ total_messages: 0, messages_today: 0, top_servers: [] });
  });
});
