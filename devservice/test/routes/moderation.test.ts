import { describe, expect, test } from 'vitest';
import { grantDave, recordEvents, withMember } from '../helpers.js';

const VIEW_AUDIT_LOG = 2;
const MANAGE_SERVER = 4;
const MANAGE_MESSAGES = 2 ** 22;
const MSGS = '/servers/1/channels/7/messages';

describe('rights', () => {
  // A plain member is refused; any one of the listed rights opens the door.
  test.each([
    ['GET', '/servers/1/audit', undefined, [VIEW_AUDIT_LOG, MANAGE_SERVER]],
    ['GET', '/servers/1/automod', undefined, [MANAGE_SERVER]],
    ['PUT', '/servers/1/automod', { enabled: true }, [MANAGE_SERVER]],
    ['GET', '/servers/1/reports', undefined, [MANAGE_MESSAGES]],
    ['POST', '/channels/7/purge', { limit: 1 }, [MANAGE_MESSAGES]],
  ] as const)('%s %s', async (method, path, body, bits) => {
    for (const bit of bits) {
      const s = await withMember();
      expect(await s.dave(method, path, body)).toMatchObject({ status: 403, json: { error: 'Permission refusée' } });
      await grantDave(s, bit);
      expect((await s.dave(method, path, body)).status).toBe(200);
    }
  });

  test('every route of the admin views needs a live session', async () => {
    const s = await withMember();
    const routes: [string, string][] = [
      ['GET', '/servers/1/audit'],
      ['GET', '/servers/1/automod'],
      ['PUT', '/servers/1/automod'],
      ['GET', '/servers/1/stats'],
      ['GET', '/servers/1/reports'],
      ['PATCH', '/servers/1/reports/1'],
      ['POST', '/channels/7/purge'],
      ['GET', '/servers/1/events'],
      ['POST', '/servers/1/events'],
      ['PUT', '/servers/1/events/1'],
      ['DELETE', '/servers/1/events/1'],
      ['POST', '/events/1/attend'],
      ['GET', '/servers/1/channels/7/feeds'],
      ['POST', '/servers/1/channels/7/feeds'],
      ['DELETE', '/servers/1/feeds/1'],
      ['PATCH', '/servers/1/feeds/1/toggle'],
      ['PUT', '/servers/1/channels/7/github-webhook-token'],
      ['GET', '/servers/1/tickets'],
      ['POST', '/servers/1/tickets'],
      ['PATCH', '/servers/1/tickets/1'],
      ['GET', '/servers/1/ticket-categories'],
      ['POST', '/servers/1/ticket-categories'],
      ['GET', '/servers/1/leaderboard'],
    ];
    await s.call('POST', '/__test/expire-tokens', { body: { user_id: '1' } });
    for (const [method, path] of routes) {
      const none = await s.call(method as 'GET', `/api${path}`, { body: method === 'GET' || method === 'DELETE' ? undefined : {} });
      const expired = await s.alice(method as 'GET', path, method === 'GET' || method === 'DELETE' ? undefined : {});
      expect([method, path, none.status, expired.status]).toEqual([method, path, 401, 401]);
    }
  });

  test('someone outside the server gets 404, as for a server that does not exist', async () => {
    const s = await withMember();
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/audit')).status).toBe(404);
    expect((await s.dave('POST', '/channels/7/purge', { limit: 1 })).status).toBe(404);
  });
});

describe('audit log', () => {
  test('earlier routes leave entries, newest first, with actor, target and details', async () => {
    const s = await withMember(); // dave's join is the first entry
    const ch = (await s.alice('POST', '/servers/1/channels', { name: 'bac-à-sable' })).json;
    await s.alice('DELETE', `/servers/1/channels/${ch.id}`);
    const role = (await s.alice('POST', '/servers/1/roles', { name: 'Helper' })).json;
    await s.alice('PATCH', `/servers/1/roles/${role.id}`, { color: 0xff0000 });
    await s.alice('PATCH', `/servers/1/roles/${role.id}`, { color: 0xff0000 }); // no change, no entry
    await s.alice('DELETE', `/servers/1/roles/${role.id}`);
    await s.alice('PATCH', '/servers/1', { name: 'Café renommé', description: '' });
    const carolMsg = (await s.ctx.state.chat.byChannel.get('7'))!.find((m) => m.author_id === '3')!;
    await s.bob('POST', `${MSGS}/${carolMsg.id}/pin`);
    await s.bob('DELETE', `${MSGS}/${carolMsg.id}`);
    const own = (await s.bob('POST', MSGS, { content: 'à moi' })).json;
    await s.bob('DELETE', `${MSGS}/${own.id}`); // one's own message is no moderation
    await s.alice('POST', `/servers/1/members/${s.daveId}/kick`);
    await s.call('POST', '/__test/bans', { body: { server_id: '1', user_id: '3', reason: 'spam' } });
    await s.alice('DELETE', '/servers/1/bans/3');

    const log = (await s.alice('GET', '/servers/1/audit')).json as { action: string; username: string; target_name: string | null; details: Record<string, unknown> | null }[];
    expect(log.map((e) => e.action)).toEqual([
      'MEMBER_UNBAN',
      'MEMBER_BAN',
      'MEMBER_KICK',
      'MESSAGE_DELETE',
      'MESSAGE_PIN',
      'SERVER_UPDATE',
      'ROLE_DELETE',
      'ROLE_UPDATE',
      'ROLE_CREATE',
      'CHANNEL_DELETE',
      'CHANNEL_CREATE',
      'MEMBER_JOIN',
    ]);
    expect(log[2]).toMatchObject({ username: 'alice', target_name: 'dave' });
    expect(log[1]).toMatchObject({ username: 'alice', target_name: 'carol', details: { raison: 'spam' } });
    expect(log[3]).toMatchObject({ username: 'bob', target_name: 'carol', details: { canal: '#général' } });
    // Only what changed: the description was already empty.
    expect(log[5]!.details).toEqual({ name: 'Café renommé' });
    expect(log[7]!.details).toEqual({ color: 0xff0000 });
    expect(log[11]).toMatchObject({ username: 'dave', target_name: null });
  });

  test('giving and taking a role are role changes naming the member; a no-op writes nothing', async () => {
    const s = await withMember();
    await s.alice('PUT', `/servers/1/members/${s.daveId}/roles/3`);
    await s.alice('PUT', `/servers/1/members/${s.daveId}/roles/3`);
    await s.alice('DELETE', `/servers/1/members/${s.daveId}/roles/3`);
    const log = (await s.alice('GET', '/servers/1/audit')).json.filter((e: { action: string }) => e.action === 'ROLE_UPDATE');
    expect(log.map((e: { details: unknown }) => e.details)).toEqual([
      { membre: 'dave', changement: 'retiré' },
      { membre: 'dave', changement: 'attribué' },
    ]);
    expect(log[0]).toMatchObject({ username: 'alice', target_name: 'Modérateur' });
  });

  test('leaving is recorded under the leaver', async () => {
    const s = await withMember();
    await s.dave('POST', '/servers/1/leave');
    expect((await s.alice('GET', '/servers/1/audit')).json[0]).toMatchObject({ action: 'MEMBER_LEAVE', username: 'dave' });
  });
});

describe('AutoMod', () => {
  test('a save replaces the whole configuration: missing fields take defaults, words are stored lower case once', async () => {
    const s = await withMember();
    expect((await s.alice('GET', '/servers/1/automod')).json).toEqual({ enabled: false, blocked_words: [], max_mentions: 0, max_links: 0, anti_spam: false, anti_caps: false });
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['Spoiler', ' spoiler ', 'zut'], max_links: 2, anti_caps: true });
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['spoiler'] });
    expect((await s.bob('GET', '/servers/1/automod')).status).toBe(403);
    expect((await s.alice('GET', '/servers/1/automod')).json).toEqual({ enabled: true, blocked_words: ['spoiler'], max_mentions: 0, max_links: 0, anti_spam: false, anti_caps: false });
  });

  test.each([
    ['101 words', { blocked_words: Array.from({ length: 101 }, (_, i) => `mot${i}`) }, 'Maximum 100 mots bloqués'],
    ['mentions over 20', { max_mentions: 21 }, 'Nombre de mentions invalide (0 à 20)'],
    ['links as text', { max_links: '3' }, 'Nombre de liens invalide (0 à 10)'],
    ['a word that is no text', { blocked_words: [3] }, 'Liste de mots invalide'],
    ['enabled as text', { enabled: 'oui' }, 'Valeur « activé » invalide'],
  ])('refuses %s and keeps the saved rules', async (_name, body, error) => {
    const s = await withMember();
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['zut'] });
    expect(await s.alice('PUT', '/servers/1/automod', body)).toMatchObject({ status: 400, json: { error } });
    expect((await s.alice('GET', '/servers/1/automod')).json.blocked_words).toEqual(['zut']);
  });

  test('new messages breaking a rule are refused with a French text and not stored; a save is audited', async () => {
    const s = await withMember();
    const before = s.ctx.state.chat.byChannel.get('7')!.length;
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['spoiler'], max_mentions: 2, max_links: 1, anti_caps: true });
    const cases: [string, number, string?][] = [
      ['gros spoiler', 400, 'Message bloqué par l’AutoMod : il contient un mot interdit.'],
      ['GROS SPOILER !', 400, 'Message bloqué par l’AutoMod : il contient un mot interdit.'],
      ['des spoilers partout', 201],
      ['@alice @bob @carol', 400, 'Message bloqué par l’AutoMod : trop de mentions (2 maximum).'],
      ['@alice @bob', 201],
      ['https://a.example https://b.example', 400, 'Message bloqué par l’AutoMod : trop de liens (1 maximum).'],
      ['JE CRIE TRÈS FORT ICI', 400, 'Message bloqué par l’AutoMod : trop de majuscules.'],
      ['OK SUPER', 201],
    ];
    for (const [content, status, error] of cases) {
      const r = await s.dave('POST', MSGS, { content });
      expect([content, r.status, r.json.error]).toEqual([content, status, error]);
    }
    expect(s.ctx.state.chat.byChannel.get('7')!.length).toBe(before + 3);
    expect((await s.alice('GET', '/servers/1/audit')).json[0]).toMatchObject({ action: 'SERVER_UPDATE', target_name: 'AutoMod' });
    // Off again: everything goes through.
    await s.alice('PUT', '/servers/1/automod', { enabled: false, blocked_words: ['spoiler'] });
    expect((await s.dave('POST', MSGS, { content: 'gros spoiler' })).status).toBe(201);
  });

  test('threads follow the channel’s rules, for their first message and their replies', async () => {
    const s = await withMember();
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['spoiler'] });
    const THREADS = '/servers/1/channels/7/threads';
    const before = s.ctx.state.threads.size;
    expect((await s.dave('POST', THREADS, { first_message: 'gros spoiler' })).json.error).toBe('Message bloqué par l’AutoMod : il contient un mot interdit.');
    expect(s.ctx.state.threads.size).toBe(before);
    const { thread } = (await s.dave('POST', THREADS, { first_message: 'bonjour' })).json;
    expect((await s.dave('POST', `${THREADS}/${thread.id}/messages`, { content: 'SPOILER' })).status).toBe(400);
    expect((await s.dave('POST', `${THREADS}/${thread.id}/messages`, { content: 'sans souci' })).status).toBe(201);
  });

  test('forum posts, their replies and scheduled messages follow the rules too', async () => {
    const s = await withMember();
    const POSTS = '/servers/1/channels/9/posts';
    const post = (await s.dave('POST', POSTS, { title: 'Question', content: 'bonjour' })).json;
    const posts = (await s.dave('GET', POSTS)).json.length;
    await s.alice('PUT', '/servers/1/automod', { enabled: true, blocked_words: ['spoiler'] });
    const later = new Date(Date.now() + 3_600_000).toISOString();
    const cases: [string, string, Record<string, unknown>][] = [
      ['a post title', POSTS, { title: 'Gros spoiler', content: 'rien' }],
      ['a post text', POSTS, { title: 'Rien', content: 'un spoiler' }],
      ['a reply', `${POSTS}/${post.id}/replies`, { content: 'spoiler !' }],
      ['a scheduled message', '/servers/1/channels/7/scheduled', { content: 'spoiler demain', send_at: later }],
    ];
    for (const [what, path, body] of cases) {
      const r = await s.dave('POST', path, body);
      expect([what, r.status, r.json.error]).toEqual([what, 400, 'Message bloqué par l’AutoMod : il contient un mot interdit.']);
    }
    expect((await s.dave('GET', POSTS)).json).toHaveLength(posts);
    expect((await s.dave('GET', `${POSTS}/${post.id}`)).json.replies).toEqual([]);
    expect((await s.dave('GET', '/servers/1/channels/7/scheduled')).json).toEqual([]);
  });

  test('anti-spam refuses the same text twice in a row', async () => {
    const s = await withMember();
    await s.alice('PUT', '/servers/1/automod', { enabled: true, anti_spam: true });
    expect((await s.dave('POST', MSGS, { content: 'achetez' })).status).toBe(201);
    expect(await s.dave('POST', MSGS, { content: 'Achetez ' })).toMatchObject({ status: 400, json: { error: 'Message bloqué par l’AutoMod : envoi répété (anti-spam).' } });
    expect((await s.bob('POST', MSGS, { content: 'achetez' })).status).toBe(201);
  });
});

describe('reports', () => {
  test('moderators list the server’s reports, newest first, and settle them; a deleted message reads null', async () => {
    const s = await withMember();
    const m1 = (await s.dave('POST', MSGS, { content: 'premier' })).json;
    const m2 = (await s.dave('POST', MSGS, { content: 'second' })).json;
    await s.alice('POST', `/messages/${m1.id}/report`, { reason: 'spam', comment: 'encore' });
    await s.bob('POST', `/messages/${m2.id}/report`, { reason: 'other' });
    await s.dave('DELETE', `${MSGS}/${m1.id}`);
    const list = (await s.bob('GET', '/servers/1/reports')).json;
    expect(list).toMatchObject([
      { status: 'pending', reason: 'other', reporter_username: 'bob', message_content: 'second', comment: null },
      { status: 'pending', reason: 'spam', reporter_username: 'alice', message_content: null, comment: 'encore' },
    ]);
    expect(Number.isFinite(Date.parse(list[0].created_at))).toBe(true);
    expect((await s.bob('PATCH', `/servers/1/reports/${list[0].id}`, { status: 'resolved' })).json.status).toBe('resolved');
    expect(await s.bob('PATCH', `/servers/1/reports/${list[1].id}`, { status: 'pending' })).toMatchObject({ status: 400 });
    expect((await s.bob('PATCH', '/servers/1/reports/999', { status: 'dismissed' })).status).toBe(404);
    expect((await s.bob('GET', '/servers/1/reports')).json.map((r: { status: string }) => r.status)).toEqual(['resolved', 'pending']);
  });
});

describe('purge', () => {
  test('deletes the newest `limit` messages before `before`, tells who sees the channel, and audits the count', async () => {
    const s = await withMember();
    const all = s.ctx.state.chat.byChannel.get('7')!;
    const total = all.length;
    const cut = all[total - 50]!;
    const events = recordEvents();
    const r = await s.bob('POST', '/channels/7/purge', { before: cut.created_at, limit: 100 });
    expect(r.json).toEqual({ deleted: 100 });
    const left = s.ctx.state.chat.byChannel.get('7')!;
    expect(left.length).toBe(total - 100);
    // The 50 newest stay, and so do those older than the purged hundred.
    expect(left.slice(-50)[0]!.id).toBe(cut.id);
    const purge = events.find((e) => e.event.type === 'CHANNEL_PURGE')!;
    expect(purge.event).toMatchObject({ channel_id: '7', deleted: 100 });
    expect(purge.to === 'users' && [...purge.userIds].sort()).toEqual(['1', '2', '3', s.daveId].sort());
    expect((await s.alice('GET', '/servers/1/audit')).json[0]).toMatchObject({ action: 'MESSAGE_DELETE', username: 'bob', target_name: '#général', details: { canal: '#général', messages: 100 } });
    expect((await s.bob('POST', '/channels/7/purge', { limit: 1000 })).json).toEqual({ deleted: total - 100 });
    expect(s.ctx.state.chat.byChannel.get('7')).toEqual([]);
  });

  test.each([
    [{ limit: 0 }, 'Nombre de messages invalide (1 à 1000)'],
    [{ limit: 1001 }, 'Nombre de messages invalide (1 à 1000)'],
    [{ limit: 2.5 }, 'Nombre de messages invalide (1 à 1000)'],
    [{ limit: 5, before: '2026-01-01T10:00' }, 'Date invalide (ISO 8601 avec fuseau attendu)'],
    [{ limit: 5, before: 'hier' }, 'Date invalide (ISO 8601 avec fuseau attendu)'],
  ])('refuses %j and deletes nothing', async (body, error) => {
    const s = await withMember();
    const n = s.ctx.state.chat.byChannel.get('7')!.length;
    expect(await s.bob('POST', '/channels/7/purge', body)).toMatchObject({ status: 400, json: { error } });
    expect(s.ctx.state.chat.byChannel.get('7')!.length).toBe(n);
  });

  test('only text channels are purged', async () => {
    const s = await withMember();
    expect(await s.alice('POST', '/channels/10/purge', {})).toMatchObject({ status: 400, json: { error: 'Seuls les canaux textuels peuvent être purgés' } });
  });
});
