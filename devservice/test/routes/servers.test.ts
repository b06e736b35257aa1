import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio, withMember } from '../helpers.js';

const MSGS = '/servers/1/channels/7/messages';
const signedIn = signedInTrio;


describe('demo server', () => {
  test('alice owns Quillnest Café with its category and four channels; bob is a moderator', async () => {
    const { alice, bob } = await signedIn();
    expect((await alice('GET', '/servers')).json).toEqual([{ id: '1', name: 'Quillnest Café', icon: null, owner_id: '1' }]);
    const detail = (await bob('GET', '/servers/1')).json;
    expect(detail.channels.map((c: { name: string; type: string }) => [c.name, c.type])).toEqual([
      ['général', 'text'],
      ['annonces', 'announcement'],
      ['entraide', 'forum'],
      ['Salon vocal', 'voice'],
    ]);
    expect(detail.member_count).toBe(3);
    const mod = detail.roles.find((r: { name: string }) => r.name === 'Modérateur');
    expect(mod.permissions).toBe(4194304);
    expect(detail.my_role_ids).toEqual([mod.id]);
    expect((await bob('GET', '/servers/1/categories')).json).toEqual([{ id: '4', server_id: '1', name: 'Général', position: 0 }]);
  });

  test.each([
    ['GET', '/servers/1'],
    ['GET', '/servers/1/categories'],
    ['GET', '/servers/1/members'],
    ['POST', '/servers/1/channels'],
    ['PATCH', '/servers/1/channels/reorder'],
    ['DELETE', '/servers/1/channels/7'],
    ['POST', '/channels/7/hide'],
  ] as const)('a non-member gets 404 on %s %s', async (method, url) => {
    const { dave } = await signedIn();
    const r = await dave(method, url, method === 'GET' || method === 'DELETE' ? undefined : { name: 'x', channel_ids: ['7'] });
    expect(r.status).toBe(404);
    expect(r.json.error).toBe('Serveur introuvable');
  });
});

describe('creating servers', () => {
  test('a new server has an @everyone role, its owner as only member, and the owner hears about it', async () => {
    const { alice, dave } = await signedIn();
    const seen = recordEvents();
    const created = await dave('POST', '/servers', { name: '  Atelier  ' });
    expect(created.status).toBe(201);
    expect(created.json).toMatchObject({ name: 'Atelier', owner_id: expect.any(String) });
    const detail = (await dave('GET', `/servers/${created.json.id}`)).json;
    expect(detail).toMatchObject({ channels: [], my_role_ids: [], member_count: 1, boost_level: 0 });
    expect(detail.roles).toEqual([expect.objectContaining({ is_everyone: true })]);
    expect(seen).toEqual([{ to: 'users', userIds: [created.json.owner_id], event: expect.objectContaining({ type: 'SERVER_UPDATE', server_id: created.json.id }) }]);
    expect((await alice('GET', `/servers/${created.json.id}`)).status).toBe(404);
  });

  test.each([
    [{}, 'Nom du serveur requis'],
    [{ name: '   ' }, 'Nom du serveur requis'],
    [{ name: 'x'.repeat(101) }, 'Nom trop long (100 caractères maximum)'],
  ])('server creation refuses %j', async (body, error) => {
    const { alice } = await signedIn();
    const r = await alice('POST', '/servers', body);
    expect(r).toEqual({ status: 400, json: { error } });
    expect((await alice('GET', '/servers')).json).toHaveLength(1);
  });
});

describe('invites, joining and leaving', () => {
  test('a preview needs no sign-in; joining adds the member once and tells the others', async () => {
    const s = await signedIn();
    const code = (await s.alice('POST', '/servers/1/invites', { max_uses: 1, expires_hours: null })).json.code;
    const preview = await s.call('GET', `/api/invites/${code}`);
    expect(preview.json).toEqual({ code, server: { id: '1', name: 'Quillnest Café', icon: null, member_count: 3 } });
    const seen = recordEvents();
    expect((await s.dave('POST', `/servers/join/${code}`)).json).toMatchObject({ id: '1', name: 'Quillnest Café' });
    expect(seen.map((d) => d.event.type)).toEqual(['MEMBER_JOIN', 'SERVER_UPDATE']);
    expect((await s.dave('GET', '/servers')).json).toHaveLength(1);
    // max_uses reached
    expect((await s.call('GET', `/api/invites/${code}`)).status).toBe(404);
  });

  test.each(['nope', ''])('an unknown code %j is refused', async (code) => {
    const s = await signedIn();
    const r = await s.dave('POST', `/servers/join/${code}`);
    expect(r.status).toBe(404);
  });

  test('the owner cannot leave; a member can, and no longer sees the server', async () => {
    const { alice, bob } = await signedIn();
    expect(await alice('POST', '/servers/1/leave')).toEqual({ status: 400, json: { error: 'Le propriétaire ne peut pas quitter son serveur' } });
    const seen = recordEvents();
    expect((await bob('POST', '/servers/1/leave')).status).toBe(204);
    expect((seen[0] as { userIds: string[] }).userIds.sort()).toEqual(['1', '2', '3']);
    expect((await bob('GET', '/servers')).json).toEqual([]);
    expect((await bob('GET', '/servers/1')).status).toBe(404);
  });

  test('a plain member cannot create invites when @everyone lacks the right', async () => {
    const { alice, dave, ctx } = await signedIn();
    const everyone = [...ctx.state.community.roles.values()].find((r) => r.server_id === '1' && r.is_everyone)!;
    everyone.permissions = 0;
    const code = (await alice('POST', '/servers/1/invites', {})).json.code;
    await dave('POST', `/servers/join/${code}`);
    expect((await dave('POST', '/servers/1/invites', {})).status).toBe(403);
  });
});

describe('members', () => {
  test('detailed members list their roles without @everyone', async () => {
    const { alice, dave } = await signedIn();
    const members = (await alice('GET', '/servers/1/members/detailed')).json as { user_id: string; roles: { name: string }[] }[];
    expect(members.find((m) => m.user_id === '2')!.roles.map((r) => r.name)).toEqual(['Modérateur']);
    expect(members.find((m) => m.user_id === '3')!.roles).toEqual([]);
    expect((await dave('GET', '/servers/1/members/detailed')).status).toBe(404);
  });

  test('the owner kicks a member, who is told; nobody kicks the owner', async () => {
    const { alice, bob, dave, daveId } = await withMember();
    const seen = recordEvents();
    expect((await dave('POST', '/servers/1/members/1/kick')).status).toBe(403);
    expect((await bob('POST', '/servers/1/members/1/kick')).status).toBe(403);
    expect((await alice('POST', `/servers/1/members/${daveId}/kick`)).status).toBe(204);
    expect(seen.find((d) => d.event.type === 'MEMBER_KICKED')).toMatchObject({ userIds: [daveId] });
    expect((await dave('GET', MSGS)).status).toBe(404);
  });

  test('accepting the rules sets verified_at', async () => {
    const { bob } = await signedIn();
    expect((await bob('GET', '/servers/1')).json.member).toEqual({ verified_at: null });
    expect((await bob('POST', '/servers/1/verify')).status).toBe(204);
    expect((await bob('GET', '/servers/1')).json.member.verified_at).toEqual(expect.any(String));
  });
});

describe('what the composer offers in a server', () => {
  test('commands and emojis of the demo server, for members only; the emoji image is served to members', async () => {
    const { alice, dave, app, tokens } = await signedIn();
    expect((await alice('GET', '/servers/1/commands')).json).toContainEqual({ name: 'meteo', description: 'Donne la météo du jour', bot_name: 'Météo' });
    const emojis = (await alice('GET', '/servers/1/emojis')).json;
    expect(emojis.map((e: any) => e.name)).toEqual(['quillnest', 'cafe']);
    const img = (token: string) => app.inject({ method: 'GET', url: emojis[0].url, headers: { authorization: `Bearer ${token}` } });
    expect((await img(tokens.bob)).statusCode).toBe(200);
    expect((await img(tokens.bob)).headers['content-type']).toBe('image/svg+xml');
    expect((await img(tokens.dave)).statusCode).toBe(404);
    expect((await dave('GET', '/servers/1/emojis')).status).toBe(404);
  });
});
