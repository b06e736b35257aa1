import { afterEach, describe, expect, test, vi } from 'vitest';
import { totpCode } from '../../src/domain/totp.js';
import { ALICE, BOB, CAROL, service } from '../helpers.js';

afterEach(() => {
  vi.useRealTimers();
});

describe('login', () => {
  test('demo user gets tokens, the user record without secrets, and session cookies', async () => {
    const { call } = await service();
    const { status, json, res } = await call('POST', '/api/auth/login', { body: ALICE });
    expect(status).toBe(200);
    expect(json.access_token).toEqual(expect.any(String));
    expect(json.refresh_token).toEqual(expect.any(String));
    expect(json.user).toMatchObject({ username: 'alice', email: 'alice@quillnest.test', totp_enabled: false });
    expect(JSON.stringify(json.user)).not.toMatch(/password|totp_secret|backup/);
    expect(res.cookies.map((c) => c.name).sort()).toEqual(['qn_access', 'qn_refresh']);
    expect(res.cookies.every((c) => c.httpOnly)).toBe(true);
  });

  test.each([
    [{ email: 'alice@quillnest.test', password: 'wrong' }, 401, 'Email ou mot de passe incorrect'],
    [{ email: 'nobody@quillnest.test', password: 'quillnest-demo' }, 401, 'Email ou mot de passe incorrect'],
    [{ email: 'alice@quillnest.test' }, 400, 'Email et mot de passe requis'],
    [{ email: 42, password: 'x' }, 400, 'Email et mot de passe requis'],
  ])('refuses %j', async (body, status, error) => {
    const { call } = await service();
    const r = await call('POST', '/api/auth/login', { body });
    expect(r.status).toBe(status);
    expect(r.json).toEqual({ error });
  });

  test('malformed JSON answers a French error', async () => {
    const { app } = await service();
    const res = await app.inject({ method: 'POST', url: '/api/auth/login', payload: '{nope', headers: { 'content-type': 'application/json' } });
    expect(res.statusCode).toBe(400);
    expect(res.json()).toEqual({ error: 'Requête invalide' });
  });
});

describe('second factor', () => {
  test.each([
    ['no code', undefined],
    ['a wrong code', '123456'],
  ])('carol with %s gets totp_required', async (_label, totp_code) => {
    const { call } = await service();
    const r = await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code } });
    expect(r.status).toBe(401);
    expect(r.json).toEqual({ error: 'totp_required' });
  });

  test('a wrong password is reported before the second factor is asked', async () => {
    const { call } = await service();
    const r = await call('POST', '/api/auth/login', { body: { ...CAROL, password: 'nope' } });
    expect(r.json.error).toBe('Email ou mot de passe incorrect');
  });

  test('the current TOTP code signs carol in', async () => {
    const { call } = await service();
    const r = await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: totpCode('JBSWY3DPEHPK3PXP') } });
    expect(r.status).toBe(200);
    expect(r.json.user).toMatchObject({ username: 'carol', totp_enabled: true });
  });

  test('the backup code works once, in either case', async () => {
    const { call } = await service();
    const first = await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: 'A1B2-C3D4' } });
    expect(first.status).toBe(200);
    const again = await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: 'a1b2-c3d4' } });
    expect(again.json).toEqual({ error: 'totp_required' });
    await call('POST', '/__test/reset', { body: {} });
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: 'a1b2-c3d4' } })).status).toBe(200);
  });
});

describe('one-time codes', () => {
  const SECRET = 'JBSWY3DPEHPK3PXP';

  test('a TOTP code signs in once; the same code or an older one is refused afterwards', async () => {
    const { call } = await service();
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    const earlier = totpCode(SECRET, Date.now() - 30_000);
    const current = totpCode(SECRET);
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: current } })).status).toBe(200);
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: current } })).json).toEqual({ error: 'totp_required' });
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: earlier } })).json).toEqual({ error: 'totp_required' });
    vi.setSystemTime(Date.now() + 30_000);
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: totpCode(SECRET) } })).status).toBe(200);
  });

  type Attempts = { good: () => unknown; bad: unknown; url: string; other: unknown };
  const cases: [string, Attempts][] = [
    [
      'the second factor of a sign-in',
      {
        url: '/api/auth/login',
        good: () => ({ ...CAROL, totp_code: totpCode(SECRET) }),
        bad: { ...CAROL, totp_code: '000000' },
        other: { email: 'erin@quillnest.test', password: 'quillnest-demo', totp_code: '000000' },
      },
    ],
    [
      'an e-mail verification',
      {
        url: '/api/auth/verify-email',
        good: () => ({ email: 'bob@quillnest.test', code: '4821' }),
        bad: { email: 'bob@quillnest.test', code: '1111' },
        other: { email: 'erin@quillnest.test', code: '1111' },
      },
    ],
  ];

  test.each(cases)('%s: five failures in ten minutes lock the account with a 429 and a wait, even for the right code', async (_name, a) => {
    const { call } = await service();
    await call('POST', '/__test/seed/users', { body: { users: [{ username: 'erin', email: 'erin@quillnest.test', password: 'quillnest-demo', totp_secret: SECRET }] } });
    await call('POST', '/__test/verification', { body: { email: 'bob@quillnest.test', code: '4821' } });
    await call('POST', '/__test/verification', { body: { email: 'erin@quillnest.test', code: '9999' } });
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    for (let i = 0; i < 5; i++) expect((await call('POST', a.url, { body: a.bad })).status).not.toBe(429);
    const locked = await call('POST', a.url, { body: a.good() });
    expect(locked.status).toBe(429);
    expect(locked.json).toEqual({ error: 'Trop de tentatives. Réessaie dans 10 min.', retry_after: 600 });
    // another account is not concerned
    expect((await call('POST', a.url, { body: a.other })).status).not.toBe(429);

    vi.setSystemTime(Date.now() + 4 * 60_000);
    expect((await call('POST', a.url, { body: a.good() })).json).toMatchObject({ error: 'Trop de tentatives. Réessaie dans 6 min.', retry_after: 360 });
    vi.setSystemTime(Date.now() + 6 * 60_000);
    expect((await call('POST', a.url, { body: a.good() })).status).toBe(200);
  });

  test('a success clears the count of failures', async () => {
    const { call } = await service();
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    for (let i = 0; i < 4; i++) await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: '000000' } });
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: totpCode(SECRET) } })).status).toBe(200);
    for (let i = 0; i < 4; i++) await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: '000000' } });
    vi.setSystemTime(Date.now() + 30_000);
    expect((await call('POST', '/api/auth/login', { body: { ...CAROL, totp_code: totpCode(SECRET) } })).status).toBe(200);
  });
});

describe('password guesses', () => {
  type Svc = Awaited<ReturnType<typeof service>>;
  // each route with a wrong and a right body, its refusal of a wrong password, and what it answers when right
  const routes: [string, (token: string) => { method: 'POST' | 'DELETE'; url: string; bad: object; good: object; wrong: number; ok: number; token?: string }][] = [
    ['sign-in', () => ({ method: 'POST', url: '/api/auth/login', bad: { ...BOB, password: 'devine' }, good: BOB, wrong: 401, ok: 200 })],
    [
      'password change',
      (token) => ({ method: 'POST', url: '/api/auth/change-password', bad: { old_password: 'devine', new_password: 'nouveau-mdp' }, good: { old_password: BOB.password, new_password: 'nouveau-mdp' }, wrong: 400, ok: 200, token }),
    ],
    ['account deletion', (token) => ({ method: 'DELETE', url: '/api/users/me', bad: { password: 'devine' }, good: { password: BOB.password }, wrong: 400, ok: 204, token })],
  ];
  const attempt = (s: Svc, r: ReturnType<(typeof routes)[number][1]>, body: object) => s.call(r.method, r.url, { body, token: r.token });

  test.each(routes)('%s: the sixth wrong password within ten minutes waits, right or wrong, and the wait grows; then the right one passes', async (_name, route) => {
    const s = await service();
    const token = (await s.call('POST', '/api/auth/login', { body: BOB })).json.access_token as string;
    const r = route(token);
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    for (let i = 0; i < 5; i++) expect((await attempt(s, r, r.bad)).status).toBe(r.wrong);
    expect((await attempt(s, r, r.bad)).json).toEqual({ error: 'Trop de tentatives. Réessaie dans 1 s.', retry_after: 1 });
    expect((await attempt(s, r, r.good)).status).toBe(429);
    // another account is not concerned
    expect((await s.call('POST', '/api/auth/login', { body: ALICE })).status).toBe(200);
    vi.setSystemTime(Date.now() + 1000);
    expect((await attempt(s, r, r.bad)).status).toBe(r.wrong);
    expect((await attempt(s, r, r.good)).json).toEqual({ error: 'Trop de tentatives. Réessaie dans 2 s.', retry_after: 2 });
    vi.setSystemTime(Date.now() + 2000);
    expect((await attempt(s, r, r.good)).status).toBe(r.ok);
  });

  test('the count is the account’s, whatever the route, and the wait stops growing at five minutes', async () => {
    const s = await service();
    const token = (await s.call('POST', '/api/auth/login', { body: BOB })).json.access_token as string;
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    for (let i = 0; i < 5; i++) await s.call('POST', '/api/auth/login', { body: { ...BOB, password: 'devine' } });
    expect((await s.call('DELETE', '/api/users/me', { body: { password: BOB.password }, token })).status).toBe(429);
    // one more wrong guess each time the wait is over: 1 s, 2 s, 4 s… 256 s, all within the ten minutes
    for (let n = 5; n < 14; n++) {
      const wait = (await s.call('POST', '/api/auth/login', { body: BOB })).json.retry_after as number;
      expect(wait).toBe(2 ** (n - 5));
      vi.setSystemTime(Date.now() + wait * 1000);
      expect((await s.call('POST', '/api/auth/login', { body: { ...BOB, password: 'devine' } })).status).toBe(401);
    }
    expect((await s.call('POST', '/api/auth/login', { body: BOB })).json).toEqual({ error: 'Trop de tentatives. Réessaie dans 5 min.', retry_after: 300 });
  });
});

describe('access and refresh', () => {
  async function signedIn() {
    const s = await service();
    const { json } = await s.call('POST', '/api/auth/login', { body: ALICE });
    return { ...s, access: json.access_token as string, refresh: json.refresh_token as string };
  }

  test('/users/me answers with a bearer token or the cookie, and 401 without', async () => {
    const { call, access } = await signedIn();
    expect((await call('GET', '/api/users/me', { token: access })).json.username).toBe('alice');
    expect((await call('GET', '/api/users/me', { cookies: { qn_access: access } })).json.username).toBe('alice');
    expect(await call('GET', '/api/users/me')).toMatchObject({ status: 401, json: { error: 'Non authentifié' } });
    expect((await call('GET', '/api/users/me', { token: 'forged' })).status).toBe(401);
  });

  test('an expired access token is refused until a refresh gives a new one', async () => {
    const { call, access, refresh } = await signedIn();
    await call('POST', '/__test/expire-tokens', { body: {} });
    expect(await call('GET', '/api/users/me', { token: access })).toMatchObject({ status: 401, json: { error: 'Session expirée' } });
    const renewed = await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } });
    expect(renewed.status).toBe(200);
    expect(renewed.json.refresh_token).not.toBe(refresh);
    expect((await call('GET', '/api/users/me', { token: renewed.json.access_token as string })).status).toBe(200);
  });

  test('refresh tokens rotate; showing a spent one after the grace period ends the session', async () => {
    const { call, refresh } = await signedIn();
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    const next = (await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } })).json;
    vi.setSystemTime(Date.now() + 10_001);
    expect((await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } })).status).toBe(401);
    // The session is gone, so even the newest tokens stop working.
    expect((await call('POST', '/api/auth/refresh', { body: { refresh_token: next.refresh_token } })).status).toBe(401);
    expect((await call('GET', '/api/users/me', { token: next.access_token as string })).status).toBe(401);
  });

  test('within ten seconds of a renewal the previous token answers the current pair again, so a renewal cut by a reload keeps the session', async () => {
    const { call, refresh } = await signedIn();
    vi.useFakeTimers({ toFake: ['Date'], now: Date.now() });
    const first = (await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } })).json;
    vi.setSystemTime(Date.now() + 10_000);
    const again = await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } });
    expect(again.status).toBe(200);
    expect(again.json.refresh_token).toBe(first.refresh_token);
    expect(again.json.access_token).not.toBe(first.access_token);
    expect(again.res.cookies.find((c) => c.name === 'qn_refresh')?.value).toBe(first.refresh_token);
    for (const access of [first.access_token, again.json.access_token] as string[]) expect((await call('GET', '/api/users/me', { token: access })).status).toBe(200);
    // the current token rotates as usual, and the session goes on
    const later = await call('POST', '/api/auth/refresh', { body: { refresh_token: first.refresh_token } });
    expect(later.status).toBe(200);
    expect((await call('GET', '/api/users/me', { token: later.json.access_token as string })).status).toBe(200);
  });

  test('the browser renews through its refresh cookie', async () => {
    const { call, refresh } = await signedIn();
    const r = await call('POST', '/api/auth/refresh', { body: {}, cookies: { qn_refresh: refresh } });
    expect(r.status).toBe(200);
    expect(r.res.cookies.find((c) => c.name === 'qn_access')?.value).toBe(r.json.access_token);
  });

  test('logout ends the session of its refresh token', async () => {
    const { call, access, refresh } = await signedIn();
    expect((await call('POST', '/api/auth/logout', { body: { refresh_token: refresh } })).json).toEqual({});
    expect((await call('GET', '/api/users/me', { token: access })).status).toBe(401);
    expect((await call('POST', '/api/auth/refresh', { body: { refresh_token: refresh } })).status).toBe(401);
  });

  test('ws tickets need a session and are all different', async () => {
    const { call, access } = await signedIn();
    expect((await call('POST', '/api/auth/ws-ticket', { body: {} })).status).toBe(401);
    const a = (await call('POST', '/api/auth/ws-ticket', { body: {}, token: access })).json.ticket;
    const b = (await call('POST', '/api/auth/ws-ticket', { body: {}, token: access })).json.ticket;
    expect(a).toEqual(expect.any(String));
    expect(a).not.toBe(b);
  });
});

describe('credential forms', () => {
  const BROWSER = { origin: 'http://127.0.0.1:8787', 'sec-fetch-site': 'same-origin' };
  const forms: [string, boolean, Record<string, string>][] = [
    ['a page the service served (fetch metadata)', false, BROWSER],
    ['a page the service served, in a browser without fetch metadata', false, { origin: 'http://127.0.0.1:8787' }],
    ['the desktop host', true, { origin: 'quillnest://localhost', 'sec-fetch-site': 'cross-site' }],
    ['the desktop host, without fetch metadata', true, { origin: 'quillnest://localhost' }],
    ['a program (no Origin)', true, {}],
  ];

  test.each(forms)('%s: refresh token in the body: %s; always in the HttpOnly cookie', async (_who, inBody, headers) => {
    const { call } = await service();
    await call('POST', '/__test/verification', { body: { email: 'bob@quillnest.test', code: '4821' } });
    const answers = [
      await call('POST', '/api/auth/login', { body: ALICE, headers }),
      await call('POST', '/api/auth/register', { body: { username: 'dave', email: 'dave@quillnest.test', password: 'longenough' }, headers }),
      await call('POST', '/api/auth/verify-email', { body: { email: 'bob@quillnest.test', code: '4821' }, headers }),
    ];
    const cookie = answers[0]!.res.cookies.find((c) => c.name === 'qn_refresh')!;
    answers.push(await call('POST', '/api/auth/refresh', { body: {}, cookies: { qn_refresh: cookie.value }, headers }));
    for (const a of answers) {
      expect(a.status).toBe(200);
      expect(a.json.access_token).toEqual(expect.any(String));
      expect('refresh_token' in a.json).toBe(inBody);
      const refreshCookie = a.res.cookies.find((c) => c.name === 'qn_refresh');
      expect(refreshCookie).toMatchObject({ httpOnly: true, path: '/api/auth' });
      if (inBody) expect(a.json.refresh_token).toBe(refreshCookie!.value);
    }
  });
});

describe('registration and verification', () => {
  test('a new account is signed in at once and can sign in again', async () => {
    const { call } = await service();
    const r = await call('POST', '/api/auth/register', { body: { username: 'dave', email: 'Dave@quillnest.test', password: 'longenough' } });
    expect(r.status).toBe(200);
    expect(r.json.user).toMatchObject({ username: 'dave', email: 'dave@quillnest.test' });
    expect((await call('POST', '/api/auth/login', { body: { email: 'dave@quillnest.test', password: 'longenough' } })).status).toBe(200);
  });

  test.each([
    [{ username: 'd', email: 'd@q.test', password: 'longenough' }, 400, "Le nom d'utilisateur doit faire entre 2 et 32 caractères"],
    [{ username: 'dave', email: 'not-mail', password: 'longenough' }, 400, 'Adresse email invalide'],
    [{ username: 'dave', email: 'd@q.test', password: 'short' }, 400, 'Le mot de passe doit faire au moins 8 caractères'],
    [{ username: 'dave', email: 'ALICE@quillnest.test', password: 'longenough' }, 409, 'Cet email est déjà utilisé'],
    [{ username: 'Alice', email: 'd@q.test', password: 'longenough' }, 409, "Ce nom d'utilisateur est déjà pris"],
  ])('refuses %j', async (body, status, error) => {
    const { call } = await service();
    expect(await call('POST', '/api/auth/register', { body })).toMatchObject({ status, json: { error } });
  });

  test('verify-email takes the pending code once', async () => {
    const { call } = await service();
    await call('POST', '/__test/verification', { body: { email: 'bob@quillnest.test', code: '4821' } });
    expect((await call('POST', '/api/auth/verify-email', { body: { email: 'bob@quillnest.test', code: '1111' } })).json).toEqual({ error: 'Code invalide ou expiré' });
    const ok = await call('POST', '/api/auth/verify-email', { body: { email: 'bob@quillnest.test', code: '4821' } });
    expect(ok.status).toBe(200);
    expect(ok.json.access_token).toEqual(expect.any(String));
    expect((await call('POST', '/api/auth/verify-email', { body: { email: 'bob@quillnest.test', code: '4821' } })).status).toBe(400);
  });
});
