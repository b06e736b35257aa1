import { describe, expect, test } from 'vitest';
import { mentions, recordActivity } from '../../src/domain/activity.js';
import { addMessage } from '../../src/domain/chat.js';
import { addChannel, rolesOf } from '../../src/domain/community.js';
import { PERM } from '../../src/domain/permissions.js';
import { recordEvents, signedInTrio, type Call } from '../helpers.js';

/** The trio plus carol, who owns the public "Club Lecture". */
async function withCarol() {
  const s = await signedInTrio();
  const { access_token } = (await s.call('POST', '/__test/seed/sessions', { body: { user_id: '3' }, headers: { 'content-type': 'application/json' } })).json as { access_token: string };
  const carol: Call = (method, url, body) =>
    s.app
      .inject({ method, url: `/api${url}`, payload: body as object | undefined, headers: { authorization: `Bearer ${access_token}` } })
      .then((r) => ({ status: r.statusCode, json: r.body ? r.json() : null }));
  const club = [...s.ctx.state.community.servers.values()].find((x) => x.name === 'Club Lecture')!;
  const livres = [...s.ctx.state.community.channels.values()].find((c) => c.server_id === club.id && c.name === 'livres')!;
  return { ...s, carol, club, livres };
}

describe('explore', () => {
  test('lists public servers only, with what a card needs to join', async () => {
    const { bob } = await withCarol();
    const list = (await bob('GET', '/explore')).json;
    expect(list).toEqual([
      expect.objectContaining({
        name: 'Club Lecture',
        description: expect.stringContaining('lecture'),
        member_count: 1,
        invite_code: 'club-lecture',
        tags: ['lecture', 'livres', 'discussion'],
      }),
    ]);
    expect(list[0]).not.toHaveProperty('owner_id');
  });

  test.each([
    ['', 1],
    ['?category=all', 1],
    ['?category=community', 1],
    ['?category=gaming', 0],
  ])('category %j → %i server(s)', async (qs, count) => {
    const { alice } = await withCarol();
    expect((await alice('GET', `/explore${qs}`)).json).toHaveLength(count);
  });

  test('an unknown category is refused', async () => {
    const { alice } = await withCarol();
    expect(await alice('GET', '/explore?category=jeux')).toMatchObject({ status: 400, json: { error: 'Catégorie invalide' } });
  });

  test('newest first; a server made public without a lasting invite has no code', async () => {
    const { dave } = await withCarol();
    const mine = (await dave('POST', '/servers', { name: 'Atelier' })).json;
    expect((await dave('PATCH', `/servers/${mine.id}`, { is_public: true, server_category: 'arts' })).status).toBe(200);
    const list = (await dave('GET', '/explore')).json;
    expect(list.map((s: { name: string }) => s.name)).toEqual(['Atelier', 'Club Lecture']);
    expect(list[0].invite_code).toBeNull();
    await dave('POST', `/servers/${mine.id}/invites`, { expires_hours: 24 });
    expect((await dave('GET', '/explore')).json[0].invite_code).toBeNull();
    const lasting = (await dave('POST', `/servers/${mine.id}/invites`, {})).json;
    expect((await dave('GET', '/explore')).json[0].invite_code).toBe(lasting.code);
  });

  test('signed out is refused', async () => {
    const { call } = await withCarol();
    expect((await call('GET', '/api/explore')).status).toBe(401);
  });
});

describe('joining a public server', () => {
  test('tells the members, once, and the server shows up for the joiner', async () => {
    const s = await withCarol();
    const seen = recordEvents();
    expect((await s.bob('POST', '/servers/join/club-lecture')).json).toMatchObject({ id: s.club.id, name: 'Club Lecture' });
    await s.bob('POST', '/servers/join/club-lecture');
    const joins = seen.filter((d) => d.event.type === 'MEMBER_JOIN');
    expect(joins).toHaveLength(1);
    expect(joins[0]).toMatchObject({ userIds: expect.arrayContaining(['2', '3']), event: { server_id: s.club.id, user_id: '2', username: 'bob' } });
    expect((await s.bob('GET', '/servers')).json.map((x: { name: string }) => x.name)).toContain('Club Lecture');
    expect((await s.bob('GET', '/explore')).json[0].member_count).toBe(2);
    expect(s.ctx.state.activity.log.filter((a) => a.type === 'server_join')).toHaveLength(1);
  });

  test('alice and bob start outside it; carol owns it', async () => {
    const { alice, bob, carol, club } = await withCarol();
    for (const who of [alice, bob]) expect((await who('GET', `/servers/${club.id}`)).status).toBe(404);
    expect((await carol('GET', `/servers/${club.id}`)).json.server).toMatchObject({ owner_id: '3', is_public: true });
  });
});


describe('quick search', () => {
  /** dave joins Quillnest Café, which gets `coulisses`, hidden from @everyone; erin shares nothing with anyone. */
  async function fixture() {
    const s = await withCarol();
    await s.dave('POST', '/servers/join/quillnest-cafe');
    await s.call('POST', '/__test/seed/users', { body: { users: [{ username: 'erin', email: 'erin@quillnest.test', password: 'quillnest-demo' }] } });
    const state = s.ctx.state;
    const hidden = addChannel(state, { server_id: '1', name: 'coulisses', type: 'text' });
    const everyone = rolesOf(state, '1').find((r) => r.is_everyone)!;
    state.community.overrides.set(hidden.id, new Map([[everyone.id, { target_id: everyone.id, target_type: 'role' as const, allow: 0, deny: 2 ** PERM.VIEW_CHANNEL }]]));
    addMessage(state, { server_id: '1', channel_id: hidden.id, author_id: '1', content: 'Réunion secrète jeudi' });
    return s;
  }
  type Who = 'alice' | 'carol' | 'dave';
  const names = (rows: { name?: string; username?: string; content?: string }[]) => rows.map((r) => r.name ?? r.username ?? r.content);

  test.each<[string, Who, string, string[], string[], string[]]>([
    ['a word only in Club Lecture, not a member', 'alice', 'petit prince', [], [], []],
    ['the same word, as a member', 'carol', 'PETIT PRINCE', ['Bienvenue au club ! Ce mois-ci : « Le Petit Prince ».'], [], []],
    ['another server’s channel name', 'alice', 'livres', [], [], []],
    ['a channel name, as a member', 'carol', 'LIVRES', [], [], ['livres']],
    ['a hidden channel, for its owner (accents ignored)', 'alice', 'secrete', ['Réunion secrète jeudi'], [], []],
    ['a hidden channel, for a member without the right', 'dave', 'secrète', [], [], []],
    ['a hidden channel’s name, for that member', 'dave', 'coulisses', [], [], []],
    ['people sharing a server', 'dave', 'car', [], ['carol'], []],
    ['someone sharing nothing', 'alice', 'erin', [], [], []],
  ])('%s', async (_, who, q, messages, users, channels) => {
    const s = await fixture();
    const ask = who === 'carol' ? s.carol : s[who];
    const res = await ask('GET', `/search?q=${encodeURIComponent(q)}`);
    expect(res.status).toBe(200);
    expect([names(res.json.messages), names(res.json.users), names(res.json.channels)]).toEqual([messages, users, channels]);
  });

  test('results carry where they are; an invisible user shows offline', async () => {
    const s = await fixture();
    s.ctx.state.users.byId.get('3')!.status = 'invisible';
    const res = (await s.alice('GET', '/search?q=ca')).json;
    expect(res.users).toContainEqual({ id: '3', username: 'carol', avatar: null, status: 'offline' });
    expect(res.channels).toContainEqual(expect.objectContaining({ name: 'Salon vocal', server_id: '1', server_name: 'Quillnest Café' }));
    const msg = (await s.alice('GET', '/search?q=secrète')).json.messages[0];
    expect(msg).toMatchObject({ server_id: '1', channel_name: 'coulisses', author_username: 'alice' });
  });

  test.each(['', 'a', '  a  '])('query %j is too short', async (q) => {
    const s = await fixture();
    expect(await s.alice('GET', `/search?q=${encodeURIComponent(q)}`)).toMatchObject({ status: 400, json: { error: 'Requête trop courte' } });
  });
});

describe('mutual servers', () => {
  test.each<[string, 'alice' | 'bob', string, { name: string; member_role_names: string[] }[]]>([
    ['bob, a moderator of alice’s server', 'alice', '2', [{ name: 'Quillnest Café', member_role_names: ['Modérateur'] }]],
    ['carol, a plain member (no @everyone)', 'alice', '3', [{ name: 'Quillnest Café', member_role_names: [] }]],
    ['carol’s own public server is not shared with bob', 'bob', '3', [{ name: 'Quillnest Café', member_role_names: [] }]],
  ])('%s', async (_, who, uid, expected) => {
    const s = await withCarol();
    expect((await s[who]('GET', `/users/${uid}/mutual-servers`)).json).toEqual(expected.map((e) => expect.objectContaining(e)));
  });

  test('a server joined is shared from then on; an unknown user is 404', async () => {
    const s = await withCarol();
    await s.bob('POST', '/servers/join/club-lecture');
    expect((await s.carol('GET', '/users/2/mutual-servers')).json.map((x: { name: string }) => x.name)).toEqual(['Quillnest Café', 'Club Lecture']);
    expect((await s.dave('GET', '/users/2/mutual-servers')).json).toEqual([]);
    expect((await s.alice('GET', '/users/999/mutual-servers')).status).toBe(404);
  });

  test('another user’s profile has no e-mail and shows invisible as offline', async () => {
    const s = await withCarol();
    s.ctx.state.users.byId.get('2')!.status = 'invisible';
    const profile = (await s.alice('GET', '/users/2')).json;
    expect(profile).toMatchObject({ username: 'bob', status: 'offline' });
    expect(JSON.stringify(profile)).not.toContain('@quillnest.test');
  });
});

describe('activity page', () => {
  const page = (ask: Call, qs = 'offset=0&limit=20') => ask('GET', `/activity-feed?${qs}`).then((r) => r.json);
  const lines = (items: { type: string; actor: { username: string }; server: { name: string } | null }[]) =>
    items.map((i) => `${i.type} ${i.actor.username} ${i.server?.name}`);

  // bob joins Club Lecture: carol is a member there, alice is his friend, dave is neither.
  test.each<[string, string[], string[], string[]]>([
    ['everyone', ['server_join bob Club Lecture'], ['friend_join_server bob Club Lecture'], []],
    ['friends', [], ['friend_join_server bob Club Lecture'], []],
    ['nobody', [], [], []],
  ])('bob’s activity visible to %s', async (visibility, carol, alice, dave) => {
    const s = await withCarol();
    await s.bob('PUT', '/user/settings', { activity_visibility: visibility });
    await s.bob('POST', '/servers/join/club-lecture');
    expect([lines(await page(s.carol)), lines(await page(s.alice)), lines(await page(s.dave)), lines(await page(s.bob))]).toEqual([carol, alice, dave, []]);
  });

  test('a pin shows to those who see its channel, with the channel and server', async () => {
    const s = await withCarol();
    await s.dave('POST', '/servers/join/quillnest-cafe');
    const msg = (await s.bob('POST', '/servers/1/channels/7/messages', { content: 'à épingler' })).json;
    expect((await s.alice('POST', `/servers/1/channels/7/messages/${msg.id}/pin`)).status).toBe(204);
    expect(await page(s.dave)).toEqual([
      expect.objectContaining({ type: 'message_pin', actor: expect.objectContaining({ username: 'alice' }), channel: { id: '7', name: 'général' }, server: { id: '1', name: 'Quillnest Café' } }),
    ]);
    const everyone = rolesOf(s.ctx.state, '1').find((r) => r.is_everyone)!;
    s.ctx.state.community.overrides.set('7', new Map([[everyone.id, { target_id: everyone.id, target_type: 'role' as const, allow: 0, deny: 2 ** PERM.VIEW_CHANNEL }]]));
    const pins = (ask: Call) => page(ask).then((items) => items.filter((i: { type: string }) => i.type === 'message_pin'));
    expect([await pins(s.dave), await pins(s.carol), await pins(s.bob)]).toEqual([[], [], []]);
  });

  test('pages by offset over what the viewer may see, newest first', async () => {
    const s = await withCarol();
    const state = s.ctx.state;
    for (let i = 0; i < 25; i++) {
      recordActivity(state, { type: 'server_join', actor_id: '3', server_id: '1', channel_id: null }, new Date(Date.UTC(2026, 0, 1, 0, i)));
      // joins elsewhere, which bob may not see, are interleaved and skipped
      recordActivity(state, { type: 'server_join', actor_id: s.daveId, server_id: s.club.id, channel_id: null }, new Date(Date.UTC(2026, 0, 1, 0, i, 30)));
    }
    const first = await page(s.bob, 'offset=0&limit=20');
    const second = await page(s.bob, 'offset=20&limit=20');
    expect([first.length, second.length]).toEqual([20, 5]);
    const times = [...first, ...second].map((i: { timestamp: string }) => i.timestamp);
    expect(times).toEqual([...times].sort().reverse());
    expect(new Set(times).size).toBe(25);
  });

  test.each(['offset=-1', 'offset=x', 'offset=0&limit=0', 'offset=0&limit=101', 'limit=2.5'])('%s is refused', async (qs) => {
    const s = await withCarol();
    expect((await s.alice('GET', `/activity-feed?${qs}`)).status).toBe(400);
  });
});

describe('activity panel', () => {
  test('others’ messages, mentions of me and reactions to mine, in servers and channels I see', async () => {
    const s = await withCarol();
    const mine = (await s.alice('POST', '/servers/1/channels/7/messages', { content: 'ma question' })).json;
    await s.bob('POST', '/servers/1/channels/7/messages', { content: 'une remarque' });
    await s.bob('POST', '/servers/1/channels/7/messages', { content: 'merci @Alice !' });
    await s.bob('PUT', `/servers/1/channels/7/messages/${mine.id}/reactions/${encodeURIComponent('👍')}`);
    await s.alice('PUT', `/servers/1/channels/7/messages/${mine.id}/reactions/${encodeURIComponent('🎉')}`);
    const items = (await s.alice('GET', '/activity-feed?limit=50')).json as { type: string; user: { username: string }; channel_name: string; content: string }[];
    expect(items.slice(0, 3).map((i) => [i.type, i.user.username, i.content])).toEqual(
      expect.arrayContaining([
        ['mention', 'bob', 'merci @Alice !'],
        ['message', 'bob', 'une remarque'],
        ['reaction', 'bob', 'ma question'],
      ]),
    );
    expect(items.every((i) => i.user.username !== 'alice' && i.channel_name !== 'livres')).toBe(true);
    expect(items.filter((i) => i.type === 'reaction' && i.content === 'ma question')).toHaveLength(1);
    expect((await s.alice('GET', '/activity-feed?limit=2')).json).toHaveLength(2);
  });

  test.each([
    ['@alice', true],
    ['salut @ALICE, ça va', true],
    ['<@1> regarde', true],
    ['@alicette', false],
    ['mail@alice', false],
    ['alice sans arobase', false],
  ])('%j mentions alice: %s', (text, expected) => {
    expect(mentions(text, { id: '1', username: 'alice' })).toBe(expected);
  });
});

describe('service statistics', () => {
  test('alice, a platform administrator, reads them; bob and carol are refused', async () => {
    const s = await withCarol();
    const stats = (await s.alice('GET', '/admin/stats')).json;
    expect(stats).toMatchObject({ total_servers: 2, total_users: 4, messages_per_day: expect.any(Array), top_servers: expect.any(Array) });
    expect(stats.messages_per_day).toHaveLength(7);
    for (const ask of [s.bob, s.carol, s.dave]) expect(await ask('GET', '/admin/stats')).toMatchObject({ status: 403, json: { error: expect.any(String) } });
    expect((await s.call('GET', '/api/admin/stats')).status).toBe(401);
    expect([(await s.alice('GET', '/users/me')).json.is_admin, (await s.bob('GET', '/users/me')).json.is_admin]).toEqual([true, false]);
  });
});
