import { describe, expect, test } from 'vitest';
import { PERM } from '../../src/domain/permissions.js';
import { multipart, recordEvents, withMember } from '../helpers.js';

type Service = Awaited<ReturnType<typeof withMember>>;

/**
 * alice makes a text channel that @everyone may not see, lets dave see it through his own override, and posts
 * there (a mention of bob and a file); bob, moderator of the server, is left without the view right.
 */
async function hiddenChannel() {
  const s = await withMember();
  const ch = (await s.alice('POST', '/servers/1/channels', { name: 'secret', type: 'text' })).json;
  const everyone = [...s.ctx.state.community.roles.values()].find((r) => r.server_id === '1' && r.is_everyone)!;
  const view = 2 ** PERM.VIEW_CHANNEL;
  expect((await s.alice('PUT', `/channels/${ch.id}/permissions/${everyone.id}`, { target_type: 'role', allow: 0, deny: view })).status).toBe(200);
  expect((await s.alice('PUT', `/channels/${ch.id}/permissions/${s.daveId}`, { target_type: 'member', allow: view, deny: 0 })).status).toBe(200);
  const seen = recordEvents();
  const msg = (await s.alice('POST', `/servers/1/channels/${ch.id}/messages`, { content: 'le code est 1234 @bob', has_attachments: true })).json;
  const form = multipart([{ name: 'files', filename: 'plan.txt', type: 'text/plain', data: Buffer.from('plan secret') }]);
  const up = await s.app.inject({ method: 'POST', url: `/api/servers/1/channels/${ch.id}/messages/${msg.id}/attachments`, ...form, headers: { ...form.headers, authorization: `Bearer ${s.tokens.alice}` } });
  const file = up.json().attachments[0].url as string;
  return { ...s, cid: ch.id as string, mid: msg.id as string, file, seen };
}

const fetchFile = (s: Service, url: string, token: string) => s.app.inject({ method: 'GET', url, headers: { authorization: `Bearer ${token}` } });

describe('a channel hidden by its overrides', () => {
  test.each([
    ['GET', 'history', (c: string) => `/servers/1/channels/${c}/messages`, undefined],
    ['POST', 'sending', (c: string) => `/servers/1/channels/${c}/messages`, { content: 'coucou' }],
    ['GET', 'pins', (c: string) => `/servers/1/channels/${c}/pins`, undefined],
    ['PUT', 'reactions', (c: string, m: string) => `/servers/1/channels/${c}/messages/${m}/reactions/%F0%9F%91%8D`, undefined],
    ['GET', 'search', (c: string) => `/servers/1/channels/${c}/messages/search?q=code`, undefined],
    ['POST', 'polls', (c: string) => `/servers/1/channels/${c}/polls`, { question: 'Q ?', options: ['a', 'b'] }],
    ['GET', 'scheduled messages', (c: string) => `/servers/1/channels/${c}/scheduled`, undefined],
    ['POST', 'attachments', (c: string, m: string) => `/servers/1/channels/${c}/messages/${m}/attachments`, {}],
    ['GET', 'threads', (c: string) => `/servers/1/channels/${c}/threads`, undefined],
    ['GET', 'tasks', (c: string) => `/channels/${c}/tasks`, undefined],
    ['GET', 'overrides', (c: string) => `/channels/${c}/permissions`, undefined],
    ['POST', 'forward', (_c: string, m: string) => `/messages/${m}/forward`, { channel_id: '7' }],
    ['POST', 'translate', (_c: string, m: string) => `/messages/${m}/translate`, { target_lang: 'fr' }],
    ['POST', 'remind', (_c: string, m: string) => `/messages/${m}/remind`, { remind_at: new Date(Date.now() + 3_600_000).toISOString() }],
    ['GET', 'earlier versions', (_c: string, m: string) => `/messages/${m}/edits`, undefined],
    ['POST', 'save', () => '/saved', 'mid'],
    ['GET', 'who reacted', (_c: string, m: string) => `/reactions?message_id=${m}&emoji=x`, undefined],
  ] as const)('%s %s: a member without the view right gets the 404 of a missing channel or message', async (method, _what, path, body) => {
    const s = await hiddenChannel();
    const r = await s.bob(method, path(s.cid, s.mid), body === 'mid' ? { message_id: s.mid } : body);
    expect(r.status).toBe(404);
    expect(r.json.error).toMatch(/^(Canal|Message) introuvable$/);
    // what the owner and a member let in by his own override do is unchanged
    expect((await s.dave('GET', `/servers/1/channels/${s.cid}/messages`)).status).toBe(200);
  });

  test('the report route refuses too, and reports about it stay out of the list of a moderator who does not see it', async () => {
    const s = await hiddenChannel();
    const refused = await s.bob('POST', `/messages/${s.mid}/report`, { reason: 'spam' });
    expect(refused).toEqual({ status: 404, json: { error: 'Message introuvable', message: 'Message introuvable' } });
    expect((await s.dave('POST', `/messages/${s.mid}/report`, { reason: 'spam' })).status).toBe(201);
    const bobsList = (await s.bob('GET', '/servers/1/reports')).json as any[];
    expect(bobsList.map((r) => r.message_id)).not.toContain(s.mid);
    const alicesList = (await s.alice('GET', '/servers/1/reports')).json as any[];
    expect(alicesList.find((r) => r.message_id === s.mid)).toMatchObject({ message_content: 'le code est 1234 @bob' });
    const report = alicesList.find((r) => r.message_id === s.mid);
    expect((await s.bob('PATCH', `/servers/1/reports/${report.id}`, { status: 'dismissed' })).status).toBe(404);
  });

  test('its files stay its own: no forward by an outsider, no fetch', async () => {
    const s = await hiddenChannel();
    expect((await fetchFile(s, s.file, s.tokens.dave)).statusCode).toBe(200);
    expect((await s.bob('POST', `/messages/${s.mid}/forward`, { channel_id: '7' })).status).toBe(404);
    expect((await fetchFile(s, s.file, s.tokens.bob)).statusCode).toBe(404);
    // nor may anyone forward into it without seeing it
    const general = (await s.bob('POST', '/servers/1/channels/7/messages', { content: 'à transférer' })).json;
    expect((await s.bob('POST', `/messages/${general.id}/forward`, { channel_id: s.cid })).status).toBe(404);
  });

  test('it is left out of the channel lists, unread counts, mentions and live events of those who may not see it', async () => {
    const s = await hiddenChannel();
    const names = async (call: Service['bob']) => ((await call('GET', '/servers/1/channels')).json as any[]).map((c) => c.name);
    expect(await names(s.bob)).not.toContain('secret');
    expect(await names(s.alice)).toContain('secret');
    expect(((await s.bob('GET', '/servers/1')).json.channels as any[]).map((c) => c.id)).not.toContain(s.cid);
    expect(((await s.dave('GET', '/servers/1')).json.channels as any[]).map((c) => c.id)).toContain(s.cid);
    expect(((await s.bob('GET', '/unread')).json as any[]).map((u) => u.channel_id)).not.toContain(s.cid);
    expect(((await s.bob('GET', '/user/mentions')).json as any[]).map((m) => m.message_id)).not.toContain(s.mid);
    const created = s.seen.find((d) => d.event.type === 'MESSAGE_CREATE');
    expect(created).toMatchObject({ to: 'users' });
    expect((created as { userIds: string[] }).userIds.sort()).toEqual(['1', s.daveId].sort());
    // A rename or a move would tell its new name to everyone.
    expect((await s.alice('PATCH', `/servers/1/channels/${s.cid}`, { name: 'plus-secret' })).status).toBe(200);
    expect((await s.alice('PATCH', `/channels/${s.cid}/move`, { category_id: null })).status).toBe(200);
    const updates = s.seen.filter((d) => d.event.type === 'CHANNEL_UPDATE');
    expect(updates).toHaveLength(2);
    for (const u of updates) expect((u as { userIds: string[] }).userIds.sort()).toEqual(['1', s.daveId].sort());
  });
});
