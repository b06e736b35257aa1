import { describe, expect, test } from 'vitest';
import WebSocket from 'ws';
import { publish, publishToChannel } from '../src/domain/events.js';
import { ALICE, BOB, DAVE, service } from './helpers.js';


async function started(opts: { channelAccess?: boolean } = {}) {
  const s = await service();
  await s.app.listen({ port: 0, host: '127.0.0.1' });
  if (opts.channelAccess) s.ctx.gateway!.channelAccess = () => true;
  const port = (s.app.server.address() as { port: number }).port;
  const login = async (who: { email: string; password: string }) => (await s.call('POST', '/api/auth/login', { body: who })).json.access_token as string;
  const ticket = async (token: string) => (await s.call('POST', '/api/auth/ws-ticket', { token, body: {} })).json.ticket as string;
  return { ...s, port, login, ticket };
}

/** A socket that keeps every frame it receives, so tests can wait for one. */
function open(port: number, ticket: string) {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/ws?ticket=${encodeURIComponent(ticket)}`);
  const frames: Record<string, unknown>[] = [];
  const waiters: (() => void)[] = [];
  ws.on('message', (d) => {
    frames.push(JSON.parse(d.toString()));
    waiters.splice(0).forEach((w) => w());
  });
  const next = (type: string, pred: (f: Record<string, unknown>) => boolean = () => true) =>
    new Promise<Record<string, unknown>>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${type}; got ${JSON.stringify(frames)}`)), 3000);
      const check = () => {
        const i = frames.findIndex((f) => f.type === type && pred(f));
        if (i >= 0) {
          clearTimeout(timer);
          resolve(frames.splice(i, 1)[0]!);
        } else waiters.push(check);
      };
      check();
    });
  const opened = new Promise<void>((resolve, reject) => {
    ws.once('open', () => resolve());
    ws.once('unexpected-response', (_req, res) => reject(new Error(`status ${res.statusCode}`)));
    ws.once('error', reject);
  });
  const closed = new Promise<number>((resolve) => ws.once('close', (code) => resolve(code)));
  return { ws, frames, next, opened, closed };
}

describe('gateway connection', () => {
  test('a ticket opens one connection only, and the first frame is PRESENCE_INIT with my true status', async () => {
    const g = await started();
    const token = await g.login(ALICE);
    const t = await g.ticket(token);
    const a = open(g.port, t);
    await a.opened;
    const init = await a.next('PRESENCE_INIT');
    expect(init.users).toEqual(
      expect.arrayContaining([
        { user_id: '1', status: 'online', activity_type: null, activity_name: null, activity_detail: null },
        expect.objectContaining({ user_id: '2', status: 'offline' }),
      ]),
    );
    await expect(open(g.port, t).opened).rejects.toThrow('status 401');
    a.ws.close();
  });

  test.each([
    ['missing', ''],
    ['unknown', '?ticket=nope'],
  ])('%s ticket is refused before the upgrade', async (_name, query) => {
    const g = await started();
    const ws = new WebSocket(`ws://127.0.0.1:${g.port}/ws${query}`);
    const status = await new Promise((resolve) => ws.once('unexpected-response', (_req, res) => resolve(res.statusCode)));
    expect(status).toBe(401);
  });

  test('an expired ticket is refused', async () => {
    const g = await started();
    const t = await g.ticket(await g.login(ALICE));
    g.ctx.state.sessions.wsTickets.get(t)!.expires_at = Date.now() - 1;
    await expect(open(g.port, t).opened).rejects.toThrow('status 401');
  });

  test('HEARTBEAT is answered; malformed frames keep the connection', async () => {
    const g = await started();
    const a = open(g.port, await g.ticket(await g.login(ALICE)));
    await a.opened;
    a.ws.send('{oops');
    a.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await a.next('HEARTBEAT_ACK');
    a.ws.close();
  });
});

describe('fan-out and presence', () => {
  test('publish reaches every connection of the recipients, the author included, and nobody else', async () => {
    const g = await started();
    const alice = await g.login(ALICE);
    const a1 = open(g.port, await g.ticket(alice));
    const a2 = open(g.port, await g.ticket(alice));
    const b = open(g.port, await g.ticket(await g.login(BOB)));
    await Promise.all([a1.opened, a2.opened, b.opened]);
    publish(['1'], { type: 'SERVER_UPDATE', server_id: '9' });
    await a1.next('SERVER_UPDATE');
    await a2.next('SERVER_UPDATE');
    publish(['2'], { type: 'MARK' });
    await b.next('MARK');
    expect(b.frames.some((f) => f.type === 'SERVER_UPDATE')).toBe(false);
    expect(g.ctx.gateway!.counts()).toEqual({ '1': 2, '2': 1 });
    [a1, a2, b].forEach((s) => s.ws.close());
  });

  test('channel events go to subscribed connections only, and only where access is granted', async () => {
    const g = await started();
    const a = open(g.port, await g.ticket(await g.login(ALICE)));
    const b = open(g.port, await g.ticket(await g.login(BOB)));
    await Promise.all([a.opened, b.opened]);
    g.ctx.gateway!.channelAccess = (_s, userId, channelId) => userId === '1' && channelId === '42';
    a.ws.send(JSON.stringify({ type: 'SUBSCRIBE_CHANNEL', channel_id: '42' }));
    b.ws.send(JSON.stringify({ type: 'SUBSCRIBE_CHANNEL', channel_id: '42' }));
    a.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    b.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await Promise.all([a.next('HEARTBEAT_ACK'), b.next('HEARTBEAT_ACK')]);
    publishToChannel('42', { type: 'TYPING_START', channel_id: '42' });
    publish(['1', '2'], { type: 'MARK' });
    await a.next('TYPING_START');
    await b.next('MARK');
    expect(b.frames.some((f) => f.type === 'TYPING_START')).toBe(false);
    a.ws.close();
    b.ws.close();
  });

  test('others see online, a status change, invisible as offline, and offline after the last connection', async () => {
    const g = await started();
    const b = open(g.port, await g.ticket(await g.login(BOB)));
    await b.opened;
    const alice = await g.login(ALICE);
    const a = open(g.port, await g.ticket(alice));
    await a.opened;
    await b.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'online');

    await g.call('PATCH' as 'PUT', '/api/users/me', { token: alice, body: { status: 'dnd' } });
    await b.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'dnd');
    await g.call('PATCH' as 'PUT', '/api/users/me', { token: alice, body: { status: 'invisible' } });
    await b.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'offline');
    await a.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'invisible');

    await g.call('PATCH' as 'PUT', '/api/users/me', { token: alice, body: { status: 'online' } });
    await g.call('PATCH' as 'PUT', '/api/user/status', { token: alice, body: { custom_status: 'En réunion', custom_status_emoji: null } });
    await b.next('PRESENCE_UPDATE', (f) => f.custom_status === 'En réunion' && f.custom_status_emoji === null);
    a.ws.close();
    await b.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'offline');
    b.ws.close();
  });

  test('presence reaches only those who share a server, a conversation or a friendship', async () => {
    const g = await started();
    await g.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
    const daveToken = await g.login(DAVE);
    const d = open(g.port, await g.ticket(daveToken));
    await d.opened;
    expect(((await d.next('PRESENCE_INIT')).users as { user_id: string }[]).map((u) => u.user_id)).toEqual([expect.any(String)]);
    const b = open(g.port, await g.ticket(await g.login(BOB)));
    await b.opened;
    expect(((await b.next('PRESENCE_INIT')).users as { user_id: string }[]).map((u) => u.user_id).sort()).toEqual(['1', '2', '3']);
    const alice = await g.login(ALICE);
    const a = open(g.port, await g.ticket(alice));
    await a.opened;
    await b.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'online');
    // dave's heartbeat is answered after anything sent to him before
    d.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await d.next('HEARTBEAT_ACK');
    expect(d.frames.filter((f) => f.type === 'PRESENCE_UPDATE' && ['1', '2'].includes(f.user_id as string))).toEqual([]);
    // once he shares the server with her, he hears of her
    expect((await g.call('POST', '/api/servers/join/quillnest-cafe', { token: daveToken })).status).toBe(200);
    await g.call('PATCH' as 'PUT', '/api/users/me', { token: alice, body: { status: 'dnd' } });
    await d.next('PRESENCE_UPDATE', (f) => f.user_id === '1' && f.status === 'dnd');
    for (const c of [a, b, d]) c.ws.close();
  });

  test.each([
    [{ status: 'away' }, '/api/users/me', 'Statut invalide'],
    [{ custom_status: 'x'.repeat(129) }, '/api/user/status', 'Statut personnalisé invalide'],
  ])('refuses %j', async (body, url, error) => {
    const g = await started();
    const r = await g.call('PATCH' as 'PUT', url, { token: await g.login(ALICE), body });
    expect(r.json).toEqual({ error });
  });
});

describe('leaving a server', () => {
  test.each([
    ['kicked', (g: Awaited<ReturnType<typeof started>>, t: { alice: string; dave: string }, daveId: string) =>
      g.call('POST', `/api/servers/1/members/${daveId}/kick`, { token: t.alice, body: {} })],
    ['leaving', (g: Awaited<ReturnType<typeof started>>, t: { alice: string; dave: string }) =>
      g.call('POST', '/api/servers/1/leave', { token: t.dave, body: {} })],
  ])('once %s, a member gets no more channel events of the server on an open connection', async (_how, leave) => {
    const g = await started();
    await g.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
    const t = { alice: await g.login(ALICE), dave: await g.login(DAVE) };
    const daveId = [...g.ctx.state.users.byId.values()].find((u) => u.username === 'dave')!.id;
    expect((await g.call('POST', '/api/servers/join/quillnest-cafe', { token: t.dave, body: {} })).status).toBe(200);
    const b = open(g.port, await g.ticket(await g.login(BOB)));
    const d = open(g.port, await g.ticket(t.dave));
    await Promise.all([b.opened, d.opened]);
    for (const s of [b, d]) s.ws.send(JSON.stringify({ type: 'SUBSCRIBE_CHANNEL', channel_id: '7' }));
    for (const s of [b, d]) s.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await Promise.all([b.next('HEARTBEAT_ACK'), d.next('HEARTBEAT_ACK')]);
    const msg = (await g.call('POST', '/api/servers/1/channels/7/messages', { token: t.alice, body: { content: 'avant' } })).json;
    const edit = (content: string) => g.call('PATCH' as 'PUT', `/api/servers/1/channels/7/messages/${msg.id}`, { token: t.alice, body: { content } });
    await edit('pendant');
    await d.next('MESSAGE_UPDATE', (f) => f.content === 'pendant');

    expect((await leave(g, t, daveId)).status).toBe(204);
    await edit('après');
    publish([daveId], { type: 'MARK' });
    await b.next('MESSAGE_UPDATE', (f) => f.content === 'après');
    await d.next('MARK');
    expect(d.frames.filter((f) => f.type === 'MESSAGE_UPDATE')).toEqual([]);
    // and subscribing again is refused
    d.ws.send(JSON.stringify({ type: 'SUBSCRIBE_CHANNEL', channel_id: '7' }));
    d.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await d.next('HEARTBEAT_ACK');
    await edit('encore');
    publish([daveId], { type: 'MARK' });
    await b.next('MESSAGE_UPDATE', (f) => f.content === 'encore');
    await d.next('MARK');
    expect(d.frames.filter((f) => f.type === 'MESSAGE_UPDATE')).toEqual([]);
    b.ws.close();
    d.ws.close();
  });
});

describe('control API', () => {
  test('push, drop with a code, refuse then accept again', async () => {
    const g = await started();
    const alice = await g.login(ALICE);
    const a = open(g.port, await g.ticket(alice));
    await a.opened;
    const first = (await g.call('GET', '/__test/gateway')).json as { latest: Record<string, { serial: number }> };
    const push = await g.call('POST', '/__test/gateway/push', { body: { user_id: '1', event: { type: 'MEMBER_BANNED', server_id: '7' } } });
    expect(push.status).toBe(200);
    expect(await a.next('MEMBER_BANNED')).toEqual({ type: 'MEMBER_BANNED', server_id: '7' });

    expect((await g.call('POST', '/__test/gateway/drop', { body: { user_id: '1', code: 4000 } })).json).toEqual({ dropped: 1 });
    expect(await a.closed).toBe(4000);

    await g.call('POST', '/__test/gateway/refuse', { body: { status: 503 } });
    await expect(open(g.port, await g.ticket(alice)).opened).rejects.toThrow('status 503');
    await g.call('POST', '/__test/gateway/refuse', { body: { status: null } });
    const again = open(g.port, await g.ticket(alice));
    await again.opened;
    // the newest connection is told apart from the dropped one, so tests can wait for a page's new socket
    const now = (await g.call('GET', '/__test/gateway')).json as { connections: unknown; latest: Record<string, { serial: number }> };
    expect(now.connections).toEqual({ '1': 1 });
    expect(now.latest['1'].serial).toBeGreaterThan(first.latest['1'].serial);
    again.ws.close();
  });

  test.each([
    ['/__test/gateway/push', { user_id: '1', event: { nope: 1 } }],
    ['/__test/gateway/drop', { code: 1005 }],
    ['/__test/gateway/refuse', { status: 200 }],
  ])('%s refuses %j', async (url, body) => {
    const g = await started();
    expect((await g.call('POST', url, { body })).status).toBe(400);
  });
});

describe('direct conversation frames', () => {
  test('typing and read frames reach the other participant only, named from the session, never the frame', async () => {
    const g = await started();
    await g.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
    const [alice, bob, daveToken] = await Promise.all([g.login(ALICE), g.login(BOB), g.login(DAVE)]);
    const dm = (await g.call('GET', '/api/dms', { token: alice })).json as unknown as { id: string }[];
    const dmId = dm[0]!.id;
    const lastId = ((await g.call('GET', `/api/dms/${dmId}/messages?limit=1`, { token: alice })).json as unknown as { id: string }[])[0]!.id;
    const a = open(g.port, await g.ticket(alice));
    const b = open(g.port, await g.ticket(bob));
    const d = open(g.port, await g.ticket(daveToken));
    await Promise.all([a.opened, b.opened, d.opened]);

    // a stranger's frames for the conversation go nowhere
    d.ws.send(JSON.stringify({ type: 'TYPING', conversation_id: dmId }));
    d.ws.send(JSON.stringify({ type: 'DM_READ', conversation_id: dmId, message_id: lastId }));
    d.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await d.next('HEARTBEAT_ACK');
    a.ws.send(JSON.stringify({ type: 'TYPING', conversation_id: dmId, user_id: '2', username: 'bob' }));
    expect(await b.next('TYPING')).toEqual({ type: 'TYPING', conversation_id: dmId, user_id: '1', username: 'alice' });
    // the composer's frame names the conversation as its channel
    a.ws.send(JSON.stringify({ type: 'TYPING_START', channel_id: dmId }));
    expect(await b.next('TYPING')).toMatchObject({ conversation_id: dmId, user_id: '1' });
    a.ws.send(JSON.stringify({ type: 'DM_READ', conversation_id: dmId, message_id: lastId, user_id: '3', username: 'carol' }));
    expect(await b.next('DM_READ_RECEIPT')).toEqual({ type: 'DM_READ_RECEIPT', conversation_id: dmId, message_id: lastId, user_id: '1', username: 'alice', avatar: null });

    b.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    a.ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
    await Promise.all([a.next('HEARTBEAT_ACK'), b.next('HEARTBEAT_ACK')]);
    expect(b.frames.filter((f) => f.type === 'TYPING' || f.type === 'DM_READ_RECEIPT')).toEqual([]);
    expect(a.frames.filter((f) => f.type === 'TYPING' || f.type === 'DM_READ_RECEIPT')).toEqual([]);
    [a, b, d].forEach((s) => s.ws.close());
  });
});
