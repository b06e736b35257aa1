import { describe, expect, test } from 'vitest';
import { grantDave, withMember } from '../helpers.js';


const MANAGE_SERVER = 4;
const VIEW_GUILD_INSIGHTS = 8;

describe('statistics', () => {
  test.each([
    ['VIEW_GUILD_INSIGHTS', VIEW_GUILD_INSIGHTS],
    ['MANAGE_SERVER', MANAGE_SERVER],
  ])('need %s (or the other one)', async (_n, bit) => {
    const s = await withMember();
    expect(await s.dave('GET', '/servers/1/stats')).toMatchObject({ status: 403, json: { error: 'Permission refusée' } });
    await grantDave(s, bit);
    expect((await s.dave('GET', '/servers/1/stats')).status).toBe(200);
  });

  test('come from the state: members, channels, the demo history, and who made signed-in calls', async () => {
    const s = await withMember();
    // carol made no call here; bob and dave did, and alice does with this one.
    await s.bob('GET', '/servers');
    const stats = (await s.alice('GET', '/servers/1/stats')).json;
    // The demo members joined when the demo was built, so today too.
    expect(stats).toMatchObject({ member_count: 4, online_count: 3, channel_count: 4, new_members_today: 4 });
    expect(stats.active_hours).toHaveLength(24);
    expect(stats.top_channels[0]).toMatchObject({ id: '7', name: 'général' });
    expect(stats.message_count_week).toBeGreaterThan(0);
    await s.bob('POST', '/servers/1/channels/7/messages', { content: 'encore un' });
    const after = (await s.alice('GET', '/servers/1/stats')).json;
    expect([after.message_count_today, after.message_count_week]).toEqual([stats.message_count_today + 1, stats.message_count_week + 1]);
  });
});

describe('leaderboard', () => {
  test('any member reads it, in rank order; a bad period is refused; outsiders get 404', async () => {
    const s = await withMember();
    for (const content of ['un', 'deux']) await s.dave('POST', '/servers/1/channels/7/messages', { content });
    const all = (await s.dave('GET', '/servers/1/leaderboard?period=all')).json as { rank: number; username: string; messages: number }[];
    expect(all.map((e) => e.rank)).toEqual(all.map((_, i) => i + 1));
    expect(all.map((e) => e.messages)).toEqual([...all.map((e) => e.messages)].sort((a, b) => b - a));
    expect(all.find((e) => e.username === 'dave')).toMatchObject({ messages: 2, active_days: 1 });
    expect((await s.dave('GET', '/servers/1/leaderboard')).status).toBe(200);
    expect((await s.dave('GET', '/servers/1/leaderboard?period=year')).json.error).toBe('Période invalide (week, month ou all)');
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/leaderboard')).status).toBe(404);
  });
});
