import { describe, expect, test } from 'vitest';
import { recordEvents, withMember } from '../helpers.js';

type S = Awaited<ReturnType<typeof withMember>>;

const ADMINISTRATOR = 1;
const KICK_MEMBERS = 4096;
const MANAGE_ROLES_BELOW = 32768;
const MANAGE_ROLES = 65536;
const VIEW_CHANNEL = 262144;
const SEND_MESSAGES = 1048576;
const MANAGE_MESSAGES = 4194304;
const SPEAK = 549755813888;
const CONNECT_VOICE = 274877906944;

async function roleWith(s: S, name: string, bits: number, holder?: string) {
  const role = (await s.alice('POST', '/servers/1/roles', { name })).json;
  await s.alice('PATCH', `/servers/1/roles/${role.id}`, { permissions: bits });
  if (holder) await s.alice('PUT', `/servers/1/members/${holder}/roles/${role.id}`);
  return role as { id: string; position: number };
}

const send = (s: S, who: 'bob' | 'dave', content = 'salut') => s[who]('POST', '/servers/1/channels/7/messages', { content });

describe('roles', () => {
  test('a new role sits just above @everyone, with integer colour and display options', async () => {
    const s = await withMember();
    const events = recordEvents();
    const made = await s.alice('POST', '/servers/1/roles', { name: 'Animateur' });
    expect(made.json).toMatchObject({ name: 'Animateur', position: 1, color: null, hoisted: false, mentionable: false, permissions: 0 });
    const roles = (await s.bob('GET', '/servers/1/roles')).json as { name: string; position: number }[];
    expect(roles.map((r) => r.name)).toEqual(['Modérateur', 'Animateur', '@everyone']);
    const saved = await s.alice('PATCH', `/servers/1/roles/${made.json.id}`, { name: 'Anim', color: 4095, permissions: String(SPEAK), hoisted: true, mentionable: true });
    expect(saved.json).toMatchObject({ name: 'Anim', color: 4095, permissions: SPEAK, hoisted: true, mentionable: true });
    expect(events.some((d) => d.event.type === 'ROLE_UPDATE')).toBe(true);
  });

  test.each([
    [{ color: 0x1000000 }, 'Couleur invalide'],
    [{ color: '#fff' }, 'Couleur invalide'],
    [{ permissions: 2 ** 53 }, 'Permissions invalides'],
    [{ permissions: -1 }, 'Permissions invalides'],
    [{ hoisted: 'oui' }, 'Option invalide'],
  ])('a save with %j is refused', async (body, error) => {
    const s = await withMember();
    expect((await s.alice('PATCH', '/servers/1/roles/3', body)).json.error).toBe(error);
  });

  test('@everyone keeps its name and cannot be deleted, but its permissions save', async () => {
    const s = await withMember();
    const everyone = (await s.alice('GET', '/servers/1/roles')).json.find((r: { is_everyone: boolean }) => r.is_everyone);
    const r = await s.alice('PATCH', `/servers/1/roles/${everyone.id}`, { name: 'tous', permissions: 0 });
    expect(r.json).toMatchObject({ name: '@everyone', permissions: 0 });
    expect((await s.alice('DELETE', `/servers/1/roles/${everyone.id}`)).status).toBe(400);
  });

  test('deleting a role takes it from its members; giving one is told to everyone', async () => {
    const s = await withMember();
    const events = recordEvents();
    const role = await roleWith(s, 'Animateur', MANAGE_MESSAGES, s.daveId);
    expect(events.find((d) => d.event.type === 'MEMBER_ROLE_UPDATE')?.event).toMatchObject({ server_id: '1', user_id: s.daveId, role_ids: [role.id] });
    expect((await s.alice('GET', `/servers/1/roles/${role.id}/members`)).json.map((m: { username: string }) => m.username)).toEqual(['dave']);
    expect((await s.alice('DELETE', `/servers/1/roles/${role.id}`)).status).toBe(204);
    const detailed = (await s.alice('GET', '/servers/1/members/detailed')).json.find((m: { user_id: string }) => m.user_id === s.daveId);
    expect(detailed).toMatchObject({ roles: [], tags: [], is_owner: false, nickname: null });
  });
});

describe('escalation', () => {
  // bob holds "Modérateur" (position 1) plus a role managing roles; dave holds nothing.
  async function bobManages(s: S, bits = MANAGE_ROLES | MANAGE_MESSAGES | KICK_MEMBERS) {
    const role = await roleWith(s, 'Gestion', bits, '2');
    // roleWith put it at 1, pushing Modérateur to 2: bob's top is 2.
    return role;
  }

  test('a non-owner grants only bits they hold, and only to roles below their own', async () => {
    const s = await withMember();
    await bobManages(s);
    const low = (await s.bob('POST', '/servers/1/roles', { name: 'Bas' })).json;
    expect(low.position).toBe(1);
    expect((await s.bob('PATCH', `/servers/1/roles/${low.id}`, { permissions: MANAGE_MESSAGES })).status).toBe(200);
    const admin = await s.bob('PATCH', `/servers/1/roles/${low.id}`, { permissions: ADMINISTRATOR });
    expect(admin.json.error).toBe('Vous ne pouvez pas accorder une permission que vous n’avez pas');
    expect((await s.bob('PATCH', `/servers/1/roles/${low.id}`, { permissions: SEND_MESSAGES | MANAGE_MESSAGES })).status).toBe(200);
    // His own top role and anything above are out of reach.
    const top = (await s.alice('GET', '/servers/1/roles')).json[0];
    expect((await s.bob('PATCH', `/servers/1/roles/${top.id}`, { permissions: 0 })).json.error).toBe('Ce rôle est au-dessus du vôtre');
    expect((await s.bob('DELETE', `/servers/1/roles/${top.id}`)).status).toBe(403);
  });

  test('a member whose only role ranks just above @everyone may create roles, which land below it; without a role, not', async () => {
    const s = await withMember();
    await s.alice('PATCH', '/servers/1/roles/3', { permissions: 65536 });
    const made = await s.bob('POST', '/servers/1/roles', { name: 'Nouveau' });
    expect(made.json.position).toBe(1);
    expect((await s.bob('GET', '/servers/1/roles')).json.find((r: { id: string }) => r.id === '3').position).toBe(2);
    const everyone = (await s.alice('GET', '/servers/1/roles')).json.find((r: { is_everyone: boolean }) => r.is_everyone);
    await s.alice('PATCH', `/servers/1/roles/${everyone.id}`, { permissions: 65536 });
    expect((await s.dave('POST', '/servers/1/roles', { name: 'Interdit' })).json.error).toBe('Ce rôle est au-dessus du vôtre');
  });

  test('MANAGE_ROLES_BELOW assigns lower roles to lower members only', async () => {
    const s = await withMember();
    await roleWith(s, 'Chef', MANAGE_ROLES_BELOW, '2');
    const low = (await s.alice('POST', '/servers/1/roles', { name: 'Bas' })).json;
    expect((await s.bob('PUT', `/servers/1/members/${s.daveId}/roles/${low.id}`)).status).toBe(204);
    const mod = (await s.alice('GET', '/servers/1/roles')).json.find((r: { name: string }) => r.name === 'Modérateur');
    // Modérateur is bob's highest role: he cannot hand it out.
    expect((await s.bob('PUT', `/servers/1/members/${s.daveId}/roles/${mod.id}`)).status).toBe(403);
    expect((await s.bob('PUT', `/servers/1/members/1/roles/${low.id}`)).json.error).toBe('Impossible d’agir sur le propriétaire');
    expect((await s.dave('PUT', `/servers/1/members/2/roles/${low.id}`)).status).toBe(403);
  });

  test.each([
    ['bob himself, a role carrying rights he lacks', '2', ADMINISTRATOR, 'Vous ne pouvez pas vous attribuer un rôle vous-même'],
    ['bob himself, even a role without rights', '2', 0, 'Vous ne pouvez pas vous attribuer un rôle vous-même'],
    ['dave, a role carrying a right bob lacks', 'dave', KICK_MEMBERS, 'Vous ne pouvez pas accorder une permission que vous n’avez pas'],
    ['dave, every right', 'dave', 2 ** 53 - 1, 'Vous ne pouvez pas accorder une permission que vous n’avez pas'],
  ])('MANAGE_ROLES_BELOW gives no escalation: bob gives %s', async (_what, to, bits, error) => {
    const s = await withMember();
    await roleWith(s, 'Chef', MANAGE_ROLES_BELOW | MANAGE_MESSAGES, '2');
    // alice's new role lands below bob's
    const role = await roleWith(s, 'Tout', bits);
    const target = to === 'dave' ? s.daveId : to;
    expect(await s.bob('PUT', `/servers/1/members/${target}/roles/${role.id}`)).toEqual({ status: 403, json: { error } });
    expect(s.ctx.state.community.members.get('1')!.get(target)!.role_ids).not.toContain(role.id);
    // a role whose rights he holds goes to dave; the owner and administrators may give themselves roles
    const fine = await roleWith(s, 'Modéré', MANAGE_MESSAGES);
    expect((await s.bob('PUT', `/servers/1/members/${s.daveId}/roles/${fine.id}`)).status).toBe(204);
    expect((await s.alice('PUT', `/servers/1/members/1/roles/${role.id}`)).status).toBe(204);
  });

  test('an administrator may give themselves a lower role', async () => {
    const s = await withMember();
    await roleWith(s, 'Admin', ADMINISTRATOR, '2');
    const low = await roleWith(s, 'Bas', KICK_MEMBERS);
    expect((await s.bob('PUT', `/servers/1/members/2/roles/${low.id}`)).status).toBe(204);
  });

  test('roles are reordered below the caller only, among the positions the listed roles hold', async () => {
    const s = await withMember();
    const events = recordEvents();
    const a = await roleWith(s, 'A', 0);
    const b = await roleWith(s, 'B', 0);
    // B 1, A 2, Modérateur 3
    const names = async () => ((await s.alice('GET', '/servers/1/roles')).json as { name: string }[]).map((r) => r.name);
    expect(await names()).toEqual(['Modérateur', 'A', 'B', '@everyone']);
    const moved = await s.alice('PATCH', '/servers/1/roles/reorder', { role_ids: [b.id, '3', a.id] });
    expect(moved.status).toBe(200);
    expect((moved.json as { name: string; position: number }[]).map((r) => [r.name, r.position])).toEqual([['B', 3], ['Modérateur', 2], ['A', 1], ['@everyone', 0]]);
    expect(await names()).toEqual(['B', 'Modérateur', 'A', '@everyone']);
    expect(events.filter((d) => d.event.type === 'ROLE_UPDATE').length).toBeGreaterThanOrEqual(3);
    // bob manages roles with "Chef" (now on top of his): he moves what ranks below it, never above it nor @everyone
    const chef = await roleWith(s, 'Chef', MANAGE_ROLES, '2');
    expect((await s.alice('PATCH', '/servers/1/roles/reorder', { role_ids: [chef.id, b.id] })).status).toBe(200);
    expect((await s.bob('PATCH', '/servers/1/roles/reorder', { role_ids: [a.id, '3'] })).status).toBe(200);
    expect((await s.bob('PATCH', '/servers/1/roles/reorder', { role_ids: [a.id, chef.id] })).json.error).toBe('Ce rôle est au-dessus du vôtre');
    const everyone = (await s.alice('GET', '/servers/1/roles')).json.find((r: { is_everyone: boolean }) => r.is_everyone);
    for (const body of [{ role_ids: [] }, { role_ids: [a.id, a.id] }, { role_ids: [everyone.id, a.id] }, { role_ids: ['999'] }, {}]) {
      expect((await s.alice('PATCH', '/servers/1/roles/reorder', body)).status).toBe(400);
    }
    expect((await s.dave('PATCH', '/servers/1/roles/reorder', { role_ids: [a.id] })).status).toBe(403);
  });

  test('kicking needs a higher rank than the target', async () => {
    const s = await withMember();
    await roleWith(s, 'Videur', KICK_MEMBERS, s.daveId);
    // dave's top role ranks 1, bob's Modérateur 2.
    expect((await s.dave('POST', '/servers/1/members/2/kick')).json.error).toBe('Ce membre a un rôle égal ou supérieur au vôtre');
    expect((await s.bob('GET', '/servers/1')).status).toBe(200);
  });

  test('clan tags need MANAGE_ROLES; names are checked', async () => {
    const s = await withMember();
    expect((await s.dave('POST', '/servers/1/tags', { name: 'ALPHA', color: 7506394 })).status).toBe(403);
    const tag = (await s.alice('POST', '/servers/1/tags', { name: 'ALPHA', color: 7506394 })).json;
    expect(tag).toMatchObject({ name: 'ALPHA', color: 7506394 });
    for (const name of ['alpha', 'A B', 'X'.repeat(17), '']) expect((await s.alice('POST', '/servers/1/tags', { name })).status).toBe(400);
    expect((await s.alice('PUT', `/servers/1/members/${s.daveId}/tags/${tag.id}`)).status).toBe(204);
    const dave = (await s.bob('GET', '/servers/1/members/detailed')).json.find((m: { user_id: string }) => m.user_id === s.daveId);
    expect(dave.tags).toEqual([{ id: tag.id, name: 'ALPHA', color: 7506394 }]);
    expect((await s.alice('DELETE', `/servers/1/tags/${tag.id}`)).status).toBe(204);
    expect((await s.bob('GET', '/servers/1/members/detailed')).json.find((m: { user_id: string }) => m.user_id === s.daveId).tags).toEqual([]);
  });
});

describe('channel overrides', () => {
  const everyoneId = async (s: S) => (await s.alice('GET', '/servers/1/roles')).json.find((r: { is_everyone: boolean }) => r.is_everyone).id as string;

  test('@everyone, then roles, then the member; owner and administrators pass over them', async () => {
    const s = await withMember();
    const ev = await everyoneId(s);
    const put = (target: string, body: object) => s.alice('PUT', `/channels/7/permissions/${target}`, body);
    expect((await put(ev, { target_type: 'role', allow: 0, deny: SEND_MESSAGES })).status).toBe(200);
    expect((await send(s, 'dave')).json.error).toBe('Permission refusée');
    expect((await send(s, 'bob')).status).toBe(403);
    expect((await s.alice('POST', '/servers/1/channels/7/messages', { content: 'moi' })).status).toBe(201);
    // Another channel is untouched.
    expect((await s.dave('POST', '/servers/1/channels/8/messages', { content: 'x' })).status).toBe(403);
    // A role allowance wins over @everyone's denial...
    expect((await put('3', { target_type: 'role', allow: SEND_MESSAGES, deny: 0 })).status).toBe(200);
    expect((await send(s, 'bob')).status).toBe(201);
    // ...and the member's own denial over the role's allowance.
    expect((await put('2', { target_type: 'member', allow: 0, deny: SEND_MESSAGES })).status).toBe(200);
    expect((await send(s, 'bob')).status).toBe(403);
    // An administrator role passes over every override.
    await roleWith(s, 'Admin', ADMINISTRATOR, '2');
    expect((await send(s, 'bob')).status).toBe(201);
    // Back to inherit: dave writes again.
    expect((await s.alice('DELETE', `/channels/7/permissions/${ev}`)).status).toBe(204);
    expect((await send(s, 'dave')).status).toBe(201);
  });

  test('an override of a channel right applies to it: managing messages in one channel', async () => {
    const s = await withMember();
    const bobs = (await send(s, 'bob', 'à effacer')).json;
    expect((await s.dave('DELETE', `/servers/1/channels/7/messages/${bobs.id}`)).status).toBe(403);
    await s.alice('PUT', `/channels/7/permissions/${s.daveId}`, { target_type: 'member', allow: MANAGE_MESSAGES, deny: 0 });
    expect((await s.dave('DELETE', `/servers/1/channels/7/messages/${bobs.id}`)).status).toBeLessThan(300);
  });

  test('exact on 53 bits, disjoint, of this server, and told to members', async () => {
    const s = await withMember();
    const events = recordEvents();
    const ok = await s.alice('PUT', '/channels/7/permissions/3', { target_type: 'role', allow: SPEAK, deny: SEND_MESSAGES });
    expect(ok.json).toEqual({ target_id: '3', target_type: 'role', allow: 549755813888, deny: 1048576 });
    expect(events.find((d) => d.event.type === 'CHANNEL_PERMISSION_UPDATE')?.event).toEqual({ type: 'CHANNEL_PERMISSION_UPDATE', server_id: '1', channel_id: '7' });
    const refusals: [object, number][] = [
      [{ target_type: 'role', allow: CONNECT_VOICE, deny: CONNECT_VOICE }, 400],
      [{ target_type: 'role', allow: 2 ** 53, deny: 0 }, 400],
      [{ target_type: 'role', allow: 1.5, deny: 0 }, 400],
      [{ target_type: 'group', allow: 0, deny: 0 }, 400],
    ];
    for (const [body, status] of refusals) expect((await s.alice('PUT', '/channels/7/permissions/3', body)).status).toBe(status);
    // A role of another server is no target here.
    const other = (await s.alice('POST', '/servers', { name: 'Autre' })).json;
    const foreign = (await s.alice('POST', `/servers/${other.id}/roles`, { name: 'X' })).json;
    expect((await s.alice('PUT', `/channels/7/permissions/${foreign.id}`, { target_type: 'role', allow: 0, deny: 0 })).status).toBe(404);
    expect((await s.dave('PUT', '/channels/7/permissions/3', { target_type: 'role', allow: 0, deny: 0 })).status).toBe(403);
    expect((await s.dave('GET', '/channels/7/permissions')).json).toHaveLength(1);
  });

  test.each([
    ['allow the view right to his own role in a channel he may not see', 'hidden', 'PUT', 'low', { target_type: 'role', allow: VIEW_CHANNEL, deny: 0 }, 404],
    ['lift @everyone’s denial in a channel he may not see', 'hidden', 'PUT', 'everyone', { target_type: 'role', allow: 0, deny: 0 }, 404],
    ['delete @everyone’s denial in a channel he may not see', 'hidden', 'DELETE', 'everyone', undefined, 404],
    ['allow a right he lacks in this channel', 'muted', 'PUT', 'low', { target_type: 'role', allow: SEND_MESSAGES, deny: 0 }, 403],
    ['lift a denial of a right he lacks in this channel', 'muted', 'PUT', 'everyone', { target_type: 'role', allow: 0, deny: 0 }, 403],
    ['delete a denial of a right he lacks in this channel', 'muted', 'DELETE', 'everyone', undefined, 403],
  ] as const)('bob, who manages roles, may not %s', async (_what, where, method, target, body, status) => {
    const s = await withMember();
    await roleWith(s, 'Gestion', MANAGE_ROLES | SEND_MESSAGES | VIEW_CHANNEL, '2');
    const low = (await s.bob('POST', '/servers/1/roles', { name: 'Bas' })).json;
    const ev = await everyoneId(s);
    const cid = where === 'hidden' ? (await s.alice('POST', '/servers/1/channels', { name: 'caché' })).json.id : '7';
    await s.alice('PUT', `/channels/${cid}/permissions/${ev}`, { target_type: 'role', allow: 0, deny: where === 'hidden' ? VIEW_CHANNEL : SEND_MESSAGES });
    const targetId = target === 'low' ? low.id : ev;
    expect((await s.bob(method, `/channels/${cid}/permissions/${targetId}`, body)).status).toBe(status);
    expect(s.ctx.state.community.overrides.get(cid)?.get(ev)?.deny).toBe(where === 'hidden' ? VIEW_CHANNEL : SEND_MESSAGES);
    expect(s.ctx.state.community.overrides.get(cid)?.get(low.id)).toBeUndefined();
    // in a channel where nothing is taken from him, the same edits go through
    expect((await s.bob('PUT', `/channels/8/permissions/${low.id}`, { target_type: 'role', allow: SEND_MESSAGES, deny: 0 })).status).toBe(200);
  });

  test('a non-owner cannot allow in a channel what they do not hold', async () => {
    const s = await withMember();
    await roleWith(s, 'Gestion', MANAGE_ROLES | SEND_MESSAGES, '2');
    const low = (await s.bob('POST', '/servers/1/roles', { name: 'Bas' })).json;
    const put = (allow: number) => s.bob('PUT', `/channels/7/permissions/${low.id}`, { target_type: 'role', allow, deny: 0 });
    expect((await put(SEND_MESSAGES)).status).toBe(200);
    expect((await put(ADMINISTRATOR)).status).toBe(403);
  });
});
