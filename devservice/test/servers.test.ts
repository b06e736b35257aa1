import { describe, expect, test } from 'vitest';
import { ALICE, service, BOB, DAVE, recordEvents } from './helpers.js';




async function signedIn() {
  const s = await service();
  await s.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
  const token = async (creds: { email: string; password: string }) =>
    (await s.call('POST', '/api/auth/login', { body: creds })).json.access_token as string;
  const [alice, bob, dave] = [await token(ALICE), await token(BOB), await token(DAVE)];
  const as = (tok: string) => (method: 'GET' | 'POST' | 'PUT' | 'DELETE' | 'PATCH', url: string, body?: unknown) =>
    s.app
      .inject({ method, url: `/api${url}`, payload: body as object | undefined, headers: { authorization: `Bearer ${tok}` } })
      .then((r) => ({ status: r.statusCode, json: r.body ? r.json() : null }));
  return { ...s, alice: as(alice), bob: as(bob), dave: as(dave) };
}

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

describe('creating servers and channels', () => {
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

  test('channel creation needs MANAGE_CHANNELS; the event reaches every member, author included', async () => {
    const { alice, bob } = await signedIn();
    const denied = await bob('POST', '/servers/1/channels', { name: 'nope' });
    expect(denied).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    const seen = recordEvents();
    const r = await alice('POST', '/servers/1/channels', { name: ' détente ', type: 'voice', category_id: '4', user_limit: 5, slowmode_delay: 30, topic: 'ignored' });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ name: 'détente', type: 'voice', category_id: '4', position: 4, user_limit: 5, slowmode_delay: 0, topic: null, hidden: false });
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ to: 'users', event: { type: 'CHANNEL_CREATE', server_id: '1' } });
    expect((seen[0] as { userIds: string[] }).userIds.sort()).toEqual(['1', '2', '3']);
  });

  test.each([
    [{ name: 'x', type: 'category' }, 'Type de canal invalide'],
    [{ name: 'x', category_id: '999' }, 'Catégorie introuvable'],
    [{ name: 'x', slowmode_delay: -1 }, 'Mode lent invalide'],
    [{ name: 'x', topic: 'y'.repeat(1025) }, 'Description invalide (1024 caractères maximum)'],
    [{ type: 'text' }, 'Nom du canal requis'],
  ])('channel creation refuses %j and creates nothing', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', '/servers/1/channels', body)).toEqual({ status: 400, json: { error } });
    expect((await alice('GET', '/servers/1')).json.channels).toHaveLength(4);
  });
});

describe('ordering, moving, archiving, hiding', () => {
  test('reorder swaps the listed channels among their own positions', async () => {
    const { alice, bob } = await signedIn();
    await alice('POST', '/servers/1/channels', { name: 'hors-catégorie' });
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['9', '7', '8'] })).status).toBe(200);
    const names = (await bob('GET', '/servers/1')).json.channels.map((c: { name: string }) => c.name);
    expect(names).toEqual(['entraide', 'hors-catégorie', 'général', 'annonces', 'Salon vocal']);
    expect((await bob('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', '9'] })).status).toBe(403);
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', '7'] })).status).toBe(400);
    expect((await alice('PATCH', '/servers/1/channels/reorder', { channel_ids: ['7', 'nope'] })).status).toBe(400);
  });

  test('moving to no category and back; deleting a category keeps its channels', async () => {
    const { alice } = await signedIn();
    const moved = await alice('PATCH', '/channels/8/move', { category_id: null });
    expect(moved.json).toMatchObject({ id: '8', category_id: null });
    expect((await alice('PATCH', '/channels/8/move', { category_id: '42' })).status).toBe(400);
    expect((await alice('DELETE', '/servers/1/categories/4')).status).toBe(204);
    const detail = (await alice('GET', '/servers/1')).json;
    expect(detail.channels.every((c: { category_id: null }) => c.category_id === null)).toBe(true);
    expect(detail.channels).toHaveLength(4);
    expect((await alice('GET', '/servers/1/categories')).json).toEqual([]);
  });

  test('archive toggles for everyone; hiding is per user', async () => {
    const { alice, bob } = await signedIn();
    expect((await alice('PATCH', '/servers/1/channels/8/archive')).json.archived).toBe(true);
    expect((await bob('GET', '/servers/1')).json.channels.find((c: { id: string }) => c.id === '8').archived).toBe(true);
    expect((await alice('PATCH', '/servers/1/channels/8/archive')).json.archived).toBe(false);
    expect((await bob('POST', '/channels/9/hide')).status).toBe(204);
    const hidden = (who: typeof alice) => who('GET', '/servers/1').then((r) => r.json.channels.find((c: { id: string }) => c.id === '9').hidden);
    expect(await hidden(bob)).toBe(true);
    expect(await hidden(alice)).toBe(false);
    await bob('DELETE', '/channels/9/hide');
    expect(await hidden(bob)).toBe(false);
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
