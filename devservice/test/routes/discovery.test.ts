import { describe, expect, test } from 'vitest';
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
