import { describe, expect, test } from 'vitest';
import WebSocket from 'ws';
import { ALICE, BOB, service } from '../helpers.js';

const FIREFOX = 'Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0';
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';

async function twoSessionsOfBob() {
  const s = await service();
  const signIn = async (agent: string, creds = BOB) => {
    const { json } = await s.call('POST', '/api/auth/login', { body: creds, headers: { 'user-agent': agent } });
    return { access: json.access_token as string, refresh: json.refresh_token as string };
  };
  const as = async (token: string, method: 'GET' | 'DELETE' | 'POST', url: string, body?: unknown) => {
    const { status, json } = await s.call(method, `/api${url}`, { token, body });
    return { status, json: json as any };
  };
  return { ...s, signIn, as, firefox: await signIn(FIREFOX), android: await signIn(ANDROID) };
}

describe('sessions', () => {
  test('each session shows its sign-in agent and address, the one asking first and marked current', async () => {
    const s = await twoSessionsOfBob();
    for (const [mine, agent] of [
      [s.firefox, FIREFOX],
      [s.android, ANDROID],
    ] as const) {
      const list = (await s.as(mine.access, 'GET', '/users/me/sessions')).json;
      expect(list).toHaveLength(2);
      expect(list[0]).toEqual({ id: expect.any(String), device: agent, ip: '127.0.0.1', last_seen: expect.any(String), created_at: expect.any(String), current: true });
      expect(list[1].current).toBe(false);
    }
    const alices = (await s.as((await s.signIn(FIREFOX, ALICE)).access, 'GET', '/users/me/sessions')).json;
    expect(alices).toHaveLength(1);
  });

  test('revoking a session ends its access and refresh tokens and its gateway connection; the other lives', async () => {
    const s = await twoSessionsOfBob();
    await s.app.listen({ port: 0, host: '127.0.0.1' });
    const port = (s.app.server.address() as { port: number }).port;
    const ticket = (await s.as(s.android.access, 'POST', '/auth/ws-ticket', {})).json.ticket as string;
    const ws = new WebSocket(`ws://127.0.0.1:${port}/ws?ticket=${encodeURIComponent(ticket)}`);
    const closed = new Promise<number>((resolve) => ws.once('close', (code) => resolve(code)));
    await new Promise((resolve) => ws.once('open', resolve));

    const [, other] = (await s.as(s.firefox.access, 'GET', '/users/me/sessions')).json;
    expect((await s.as(s.firefox.access, 'DELETE', `/users/me/sessions/${other.id}`)).status).toBe(204);
    expect(await closed).toBe(4001);
    expect((await s.as(s.android.access, 'GET', '/users/me')).status).toBe(401);
    expect((await s.call('POST', '/api/auth/refresh', { body: { refresh_token: s.android.refresh } })).status).toBe(401);
    expect((await s.as(s.android.access, 'POST', '/auth/ws-ticket', {})).status).toBe(401);
    const left = (await s.as(s.firefox.access, 'GET', '/users/me/sessions')).json;
    expect(left.map((x: { current: boolean }) => x.current)).toEqual([true]);
  });

  test("someone else's session reads as missing and lives on", async () => {
    const s = await twoSessionsOfBob();
    const alice = await s.signIn(FIREFOX, ALICE);
    const [aliceSession] = (await s.as(alice.access, 'GET', '/users/me/sessions')).json;
    expect(await s.as(s.firefox.access, 'DELETE', `/users/me/sessions/${aliceSession.id}`)).toEqual({ status: 404, json: { error: 'Session introuvable' } });
    expect((await s.as(s.firefox.access, 'DELETE', '/users/me/sessions/nope')).status).toBe(404);
    expect((await s.as(alice.access, 'GET', '/users/me')).status).toBe(200);
  });
});

describe('login history', () => {
  test('the latest 20 sign-ins, newest first, with agent and address; an ended session keeps its entry', async () => {
    const s = await twoSessionsOfBob();
    const seed = async (device: string) =>
      (await s.call('POST', '/__test/seed/sessions', { body: { user_id: '2', device, ip: '192.0.2.7' } })).json as { access_token: string; refresh_token: string };
    const agents = Array.from({ length: 21 }, (_, i) => `agent-${i}`);
    let token = s.firefox.access;
    for (const a of agents) token = (await seed(a)).access_token;
    const history = (await s.as(token, 'GET', '/users/me/login-history')).json;
    expect(history).toHaveLength(20);
    expect(history.map((h: { device_info: string }) => h.device_info)).toEqual(agents.slice(1).reverse());
    expect(history[0]).toEqual({ id: expect.any(String), device_info: 'agent-20', ip_address: '192.0.2.7', last_seen: expect.any(String), created_at: expect.any(String) });
    // a real sign-in is recorded too, and revoking a session leaves the history alone
    const [, , second] = (await s.as(token, 'GET', '/users/me/sessions')).json;
    await s.as(token, 'DELETE', `/users/me/sessions/${second.id}`);
    const after = (await s.as((await s.signIn('agent-21')).access, 'GET', '/users/me/login-history')).json;
    expect(after.slice(0, 2)).toEqual([expect.objectContaining({ device_info: 'agent-21', ip_address: '127.0.0.1' }), expect.objectContaining({ device_info: 'agent-20' })]);
  });
});

describe('change password', () => {
  test('the new password signs in, the old one no longer; other sessions end, this one stays', async () => {
    const s = await twoSessionsOfBob();
    const change = (body: unknown) => s.as(s.firefox.access, 'POST', '/auth/change-password', body);
    expect(await change({ old_password: 'mauvais-mdp', new_password: 'nouveau-mdp' })).toEqual({ status: 400, json: { error: 'Mot de passe actuel incorrect' } });
    expect(await change({ old_password: BOB.password, new_password: 'court' })).toEqual({ status: 400, json: { error: 'Le nouveau mot de passe doit faire au moins 8 caractères' } });
    expect(await change({ new_password: 'nouveau-mdp' })).toEqual({ status: 400, json: { error: 'Mot de passe actuel et nouveau mot de passe requis' } });
    // nothing changed so far
    expect((await s.as(s.android.access, 'GET', '/users/me')).status).toBe(200);
    expect((await change({ old_password: BOB.password, new_password: 'nouveau-mdp' })).status).toBe(200);
    expect((await s.as(s.firefox.access, 'GET', '/users/me')).status).toBe(200);
    expect((await s.as(s.android.access, 'GET', '/users/me')).status).toBe(401);
    expect((await s.call('POST', '/api/auth/login', { body: BOB })).status).toBe(401);
    expect((await s.call('POST', '/api/auth/login', { body: { ...BOB, password: 'nouveau-mdp' } })).status).toBe(200);
  });
});
