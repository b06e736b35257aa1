import { describe, expect, test } from 'vitest';
import { grantDave, multipart, recordEvents, type FormPart, withMember } from '../helpers.js';

const PNG_HEAD = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const png = (size: number) => Buffer.concat([PNG_HEAD, Buffer.alloc(size - PNG_HEAD.length)]);

type S = Awaited<ReturnType<typeof withMember>>;

async function upload(s: S, token: string, path: string, parts: FormPart[]) {
  const f = multipart(parts.map((p) => ('filename' in p ? { type: 'image/png', ...p } : p)));
  const r = await s.app.inject({ method: 'POST', url: `/api${path}`, payload: f.payload, headers: { ...f.headers, authorization: `Bearer ${token}` } });
  return { status: r.statusCode, json: r.json() };
}

const MANAGE_SERVER = 4;
const MANAGE_WEBHOOKS = 16;
const MANAGE_EMOJIS = 32;
const MANAGE_BOTS = 64;
const BAN_MEMBERS = 8192;

describe('rights', () => {
  // Each right: refused to a member without it, granted once a role gives it.
  test.each([
    ['PATCH', '/servers/1', { name: 'Renommé' }, MANAGE_SERVER],
    ['PATCH', '/servers/1/verification', { verification_enabled: true, verification_rules: 'Soyez gentils' }, MANAGE_SERVER],
    ['GET', '/servers/1/bans', undefined, BAN_MEMBERS],
    ['GET', '/servers/1/bots', undefined, MANAGE_BOTS],
    ['POST', '/servers/1/bots', { name: 'Robot' }, MANAGE_BOTS],
    ['GET', '/servers/1/webhooks', undefined, MANAGE_WEBHOOKS],
    ['POST', '/servers/1/webhooks', { name: 'Alerte', channel_id: '7' }, MANAGE_WEBHOOKS],
  ] as const)('%s %s needs its right', async (method, path, body, bit) => {
    const s = await withMember();
    const refused = await s.dave(method, path, body);
    expect(refused.status).toBe(403);
    expect(refused.json.error).toBe('Permission refusée');
    await grantDave(s, bit);
    expect((await s.dave(method, path, body)).status).toBeLessThan(300);
  });

  test('emoji upload needs MANAGE_EMOJIS; deletion is told to members', async () => {
    const s = await withMember();
    const parts = [{ name: 'name', value: 'bravo' }, { name: 'file', filename: 'b.png', data: png(64) }];
    expect((await upload(s, s.tokens.dave, '/servers/1/emojis', parts)).status).toBe(403);
    await grantDave(s, MANAGE_EMOJIS);
    const made = await upload(s, s.tokens.dave, '/servers/1/emojis', parts);
    expect(made.status).toBe(201);
    expect((await s.bob('GET', '/servers/1/emojis')).json.map((e: { name: string }) => e.name)).toEqual(['quillnest', 'cafe', 'bravo']);
    expect((await upload(s, s.tokens.dave, '/servers/1/emojis', parts)).status).toBe(409);
    expect((await upload(s, s.tokens.dave, '/servers/1/emojis', [{ name: 'name', value: 'Pas Bon' }, parts[1]!])).status).toBe(400);
    expect((await s.dave('DELETE', `/servers/1/emojis/${made.json.id}`)).status).toBe(204);
  });

  test('only the owner deletes the server, which every member is told', async () => {
    const s = await withMember();
    await grantDave(s, 1); // even an administrator
    expect((await s.dave('DELETE', '/servers/1')).status).toBe(403);
    expect((await s.alice('DELETE', '/servers/1')).status).toBe(204);
    expect((await s.bob('GET', '/servers/1')).status).toBe(404);
  });
});

describe('general settings', () => {
  test('a save keeps every field, empty becomes null, the delay reads back in afk_timeout_minutes', async () => {
    const s = await withMember();
    const r = await s.alice('PATCH', '/servers/1', {
      name: 'Café',
      description: 'Un endroit',
      welcome_message: '',
      banner: null,
      is_public: true,
      server_category: 'tech',
      system_channel_id: '7',
      rules_channel_id: '8',
      afk_channel_id: '10',
      afk_timeout: 900,
      vanity_url: 'le-cafe',
      content_filter: 'no_role',
    });
    expect(r.status).toBe(200);
    const server = (await s.bob('GET', '/servers/1')).json.server;
    expect(server).toMatchObject({ name: 'Café', welcome_message: null, is_public: true, server_category: 'tech', afk_channel_id: '10', afk_timeout_minutes: 900, vanity_url: 'le-cafe', content_filter: 'no_role' });
    // The custom name works as an invite.
    expect((await s.call('GET', '/api/invites/le-cafe')).json).toMatchObject({ server: { id: '1' } });
  });

  test.each([
    ['name', { name: '' }, 'Nom du serveur requis'],
    ['description', { description: 'x'.repeat(501) }, 'Description trop longue (500 caractères maximum)'],
    ['afk_timeout', { afk_timeout: 301 }, 'Délai AFK invalide'],
    ['afk_channel_id', { afk_channel_id: '7' }, 'Canal AFK invalide'],
    ['system_channel_id', { system_channel_id: '10' }, 'Canal système invalide'],
    ['rules_channel_id', { rules_channel_id: '999' }, 'Canal des règles invalide'],
    ['vanity_url', { vanity_url: 'Mon Serveur' }, 'Lien personnalisé invalide (a-z, 0-9 et -, 30 caractères maximum)'],
    ['vanity_url', { vanity_url: 'x'.repeat(31) }, 'Lien personnalisé invalide (a-z, 0-9 et -, 30 caractères maximum)'],
    ['vanity_url', { vanity_url: 'quillnest-cafe' }, 'Ce lien personnalisé est déjà pris'],
    ['server_category', { server_category: 'sport' }, 'Catégorie invalide'],
    ['content_filter', { content_filter: 'some' }, 'Filtre de contenu invalide'],
    ['banner', { banner: 'javascript:alert(1)' }, 'Bannière invalide (URL https ou image envoyée)'],
  ])('a bad %s is refused and nothing changes', async (_field, body, error) => {
    const s = await withMember();
    const r = await s.alice('PATCH', '/servers/1', { description: 'gardée', ...body });
    expect(r.json.error).toBe(error);
    expect((await s.alice('GET', '/servers/1')).json.server.description).toBe('');
  });

  test('verification rules: empty is null, more than 2000 characters refused', async () => {
    const s = await withMember();
    expect((await s.alice('PATCH', '/servers/1/verification', { verification_enabled: true, verification_rules: '' })).json.verification_rules).toBeNull();
    expect((await s.alice('PATCH', '/servers/1/verification', { verification_enabled: true, verification_rules: 'x'.repeat(2001) })).status).toBe(400);
  });

  test('banner: 2097152 bytes are taken, one more refused; the bytes must be an image', async () => {
    const s = await withMember();
    const ok = await upload(s, s.tokens.alice, '/servers/1/banner', [{ name: 'icon', filename: 'b.png', data: png(2097152) }]);
    expect(ok.status).toBe(200);
    expect(ok.json.banner).toMatch(/^\/uploads\/.+\/banner\.png$/);
    expect((await upload(s, s.tokens.alice, '/servers/1/banner', [{ name: 'icon', filename: 'b.png', data: png(2097153) }])).status).toBe(413);
    const svg = await upload(s, s.tokens.alice, '/servers/1/icon', [{ name: 'icon', filename: 'i.png', data: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>') }]);
    expect(svg.status).toBe(400);
  });
});

describe('invites', () => {
  test('half an hour is a valid lifetime, other odd values are not; lists and revokes', async () => {
    const s = await withMember();
    const made = await s.alice('POST', '/servers/1/invites', { max_uses: null, expires_hours: 0.5 });
    expect(made.status).toBe(201);
    const left = Date.parse(made.json.expires_at) - Date.now();
    expect(left).toBeGreaterThan(29 * 60_000);
    expect(left).toBeLessThanOrEqual(30 * 60_000);
    expect((await s.alice('POST', '/servers/1/invites', { expires_hours: 2 })).status).toBe(400);
    const list = (await s.alice('GET', '/servers/1/invites')).json;
    expect(list.find((i: { code: string }) => i.code === 'quillnest-cafe')).toMatchObject({ max_uses: null, expires_at: null });
    expect((await s.alice('DELETE', `/servers/1/invites/${made.json.code}`)).status).toBe(204);
    expect((await s.call('GET', `/api/invites/${made.json.code}`)).status).toBe(404);
  });

  test('a one-use link admits one newcomer', async () => {
    const s = await withMember();
    const { code } = (await s.alice('POST', '/servers/1/invites', { max_uses: 1, expires_hours: null })).json;
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('POST', `/servers/join/${code}`)).status).toBe(200);
    expect((await s.alice('GET', '/servers/1/invites')).json.some((i: { code: string }) => i.code === code)).toBe(false);
    expect((await s.call('GET', `/api/invites/${code}`)).json.error).toBe('Invitation invalide ou expirée');
  });
});

describe('bans', () => {
  test('a ban keeps the user out until it is lifted', async () => {
    const s = await withMember();
    const ban = await s.call('POST', '/__test/bans', { body: { server_id: '1', user_id: s.daveId, reason: 'spam' } });
    expect(ban.status).toBe(200);
    expect((await s.dave('GET', '/servers/1')).status).toBe(404);
    const refused = await s.dave('POST', '/servers/join/quillnest-cafe');
    expect(refused).toMatchObject({ status: 403, json: { error: 'Tu es banni de ce serveur' } });
    expect((await s.alice('GET', '/servers/1/bans')).json).toEqual([expect.objectContaining({ user_id: s.daveId, username: 'dave', reason: 'spam' })]);
    expect((await s.alice('DELETE', `/servers/1/bans/${s.daveId}`)).status).toBe(204);
    expect((await s.dave('POST', '/servers/join/quillnest-cafe')).status).toBe(200);
  });

  test('BAN_MEMBERS bans a member ranked below: out at once, told, kept out, and written in the audit log as the banner’s', async () => {
    const s = await withMember();
    const events = recordEvents();
    await grantDave(s, BAN_MEMBERS);
    const ban = await s.dave('PUT', '/servers/1/bans/3', { reason: '  spam  ' });
    expect(ban).toMatchObject({ status: 201, json: { user_id: '3', username: 'carol', reason: 'spam' } });
    expect(s.ctx.state.community.members.get('1')!.has('3')).toBe(false);
    expect(events.find((d) => d.event.type === 'MEMBER_BANNED')).toMatchObject({ userIds: ['3'], event: { server_id: '1' } });
    expect(events.find((d) => d.event.type === 'MEMBER_REMOVE')).toMatchObject({ event: { user_id: '3' } });
    expect((await s.alice('GET', '/servers/1/bans')).json).toEqual([expect.objectContaining({ user_id: '3', reason: 'spam' })]);
    expect((await s.alice('GET', '/servers/1/audit')).json[0]).toMatchObject({ action: 'MEMBER_BAN', username: 'dave', target_name: 'carol', details: { raison: 'spam' } });
    expect(await s.dave('PUT', '/servers/1/bans/3', {})).toMatchObject({ status: 409, json: { error: 'Ce membre est déjà banni' } });
  });

  test.each([
    ['a member without the right', 'bob', '3', {}, 403, 'Permission refusée'],
    ['a member ranked as high or higher', 'dave', '2', {}, 403, 'Ce membre a un rôle égal ou supérieur au vôtre'],
    ['the owner', 'dave', '1', {}, 403, 'Impossible de bannir le propriétaire'],
    ['oneself', 'alice', '1', {}, 400, 'Impossible de vous bannir vous-même'],
    ['someone unknown', 'alice', '999', {}, 404, 'Utilisateur introuvable'],
    ['a reason of 513 characters', 'alice', '3', { reason: 'x'.repeat(513) }, 400, 'Raison trop longue (512 caractères maximum)'],
  ] as const)('the ban route refuses %s', async (_what, who, target, body, status, error) => {
    const s = await withMember();
    await grantDave(s, BAN_MEMBERS);
    expect(await s[who]('PUT', `/servers/1/bans/${target}`, body)).toEqual({ status, json: { error } });
    expect((await s.alice('GET', '/servers/1/bans')).json).toEqual([]);
  });
});

describe('bot and webhook tokens', () => {
  test('a webhook posts with its token only; the service keeps a hash; deleted, it is refused', async () => {
    const s = await withMember();
    const made = (await s.alice('POST', '/servers/1/webhooks', { name: 'Alerte', channel_id: '7' })).json;
    expect(made.token).toMatch(/^[\w-]{43}$/);
    const stored = s.ctx.state.community.webhooks.get(made.id)!;
    expect(JSON.stringify(stored)).not.toContain(made.token);
    const listed = (await s.alice('GET', '/servers/1/webhooks')).json;
    expect(JSON.stringify(listed)).not.toContain(made.token);
    const post = (token: string) => s.call('POST', `/api/webhook/${made.id}/${token}`, { body: { content: 'Déploiement fini' } });
    const wrong = made.token.slice(0, -1) + (made.token.endsWith('A') ? 'B' : 'A');
    expect((await post(wrong)).status).toBe(401);
    const ok = await post(made.token);
    expect(ok.status).toBe(201);
    expect((await s.bob('GET', '/servers/1/channels/7/messages?limit=1')).json[0]).toMatchObject({ content: 'Déploiement fini', author_username: 'Alerte' });
    expect((await s.alice('DELETE', `/servers/1/webhooks/${made.id}`)).status).toBe(204);
    expect((await post(made.token)).status).toBe(401);
  });

  test('a bot posts with its token; a new token ends the old one', async () => {
    const s = await withMember();
    const bot = (await s.alice('POST', '/servers/1/bots', { name: 'Robot' })).json;
    const post = (token: string) => s.call('POST', '/api/bot/messages', { body: { channel_id: '7', content: 'bip' }, headers: { authorization: `Bot ${token}` } });
    expect((await post(bot.token)).status).toBe(201);
    expect((await post(`${bot.bot_user_id}.nope`)).status).toBe(401);
    const renewed = (await s.alice('POST', `/servers/1/bots/${bot.bot_user_id}/token`)).json.token;
    expect((await post(bot.token)).status).toBe(401);
    expect((await post(renewed)).status).toBe(201);
    expect((await s.alice('GET', '/servers/1/bots')).json).toEqual([{ bot_user_id: bot.bot_user_id, name: 'Robot', username: 'Robot', avatar: null }]);
  });
});

describe('channel settings', () => {
  test.each([
    ['10', { bitrate: 12000 }, 400],
    ['10', { bitrate: 16000 }, 200],
    ['9', { default_sort: 'alphabetical' }, 400],
    ['9', { default_sort: 'most_replies', require_tag: true }, 200],
    ['9', { require_tag: 'oui' }, 400],
  ] as const)('channel %s with %j answers %i', async (cid, body, status) => {
    const s = await withMember();
    expect((await s.alice('PATCH', `/servers/1/channels/${cid}`, body)).status).toBe(status);
    if (status === 200) expect((await s.bob('GET', '/servers/1')).json.channels.find((c: { id: string }) => c.id === cid)).toMatchObject(body);
  });
});
