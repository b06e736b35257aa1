import { beforeEach, describe, expect, test, vi } from 'vitest';
import { http, HttpResponse } from 'msw';
import client, { navigation } from './client';
import { enterDesktopHost, mockService } from '../../test/msw';

const server = mockService();
const ORIGIN = __SERVICE_ORIGIN__;

function setPath(path: string) {
  window.history.replaceState(null, '', path);
}

/** Answers 401 until the renewal ran, then checks the retried token. */
function expiringService(base: string, renewedToken = 'new-access') {
  const seen: { path: string; auth: string | null }[] = [];
  let refreshes = 0;
  const refreshBodies: unknown[] = [];
  server.use(
    http.post(`${base}/auth/refresh`, async ({ request }) => {
      refreshes += 1;
      refreshBodies.push(await request.json());
      await new Promise((r) => setTimeout(r, 20));
      return HttpResponse.json({ access_token: renewedToken, refresh_token: 'new-refresh' });
    }),
    http.get(`${base}/items/:n`, ({ request, params }) => {
      const auth = request.headers.get('authorization');
      seen.push({ path: String(params.n), auth });
      return refreshes > 0 ? HttpResponse.json({ n: params.n }) : HttpResponse.json({ error: 'Session expirée' }, { status: 401 });
    }),
  );
  return { seen, refreshes: () => refreshes, refreshBodies };
}

beforeEach(() => {
  setPath('/friends');
});

describe('desktop host', () => {
  beforeEach(() => {
    enterDesktopHost();
    localStorage.setItem('access_token', 'old-access');
    localStorage.setItem('refresh_token', 'old-refresh');
  });

  test('three parallel 401s share one renewal, then each is retried once with the new token', async () => {
    const svc = expiringService(`${ORIGIN}/api`);
    const answers = await Promise.all(['1', '2', '3'].map((n) => client.get(`/items/${n}`)));
    expect(answers.map((a) => a.data.n)).toEqual(['1', '2', '3']);
    expect(svc.refreshes()).toBe(1);
    expect(svc.refreshBodies).toEqual([{ refresh_token: 'old-refresh' }]);
    expect(svc.seen.filter((s) => s.auth === 'Bearer old-access')).toHaveLength(3);
    expect(svc.seen.filter((s) => s.auth === 'Bearer new-access')).toHaveLength(3);
    expect(localStorage.getItem('access_token')).toBe('new-access');
    expect(localStorage.getItem('refresh_token')).toBe('new-refresh');
  });

  test('a renewal without refresh_token keeps the stored one', async () => {
    let calls = 0;
    server.use(
      http.post(`${ORIGIN}/api/auth/refresh`, () => HttpResponse.json({ access_token: 'only-access' })),
      http.get(`${ORIGIN}/api/me`, () => (calls++ === 0 ? HttpResponse.json({}, { status: 401 }) : HttpResponse.json({ ok: true }))),
    );
    await client.get('/me');
    expect(localStorage.getItem('access_token')).toBe('only-access');
    expect(localStorage.getItem('refresh_token')).toBe('old-refresh');
  });

  test('a retried request failing again reaches the caller without a second renewal', async () => {
    let refreshes = 0;
    server.use(
      http.post(`${ORIGIN}/api/auth/refresh`, () => {
        refreshes += 1;
        return HttpResponse.json({ access_token: 'a2' });
      }),
      http.get(`${ORIGIN}/api/forbidden`, () => HttpResponse.json({ error: 'Non' }, { status: 401 })),
    );
    await expect(client.get('/forbidden')).rejects.toMatchObject({ response: { status: 401 } });
    expect(refreshes).toBe(1);
  });

  test('a failed renewal clears local storage and goes to /login with the first 401', async () => {
    const toLogin = vi.spyOn(navigation, 'toLogin').mockImplementation(() => {});
    localStorage.setItem('qn_theme', 'light');
    server.use(
      http.post(`${ORIGIN}/api/auth/refresh`, () => HttpResponse.json({ error: 'Session expirée' }, { status: 401 })),
      http.get(`${ORIGIN}/api/me`, () => HttpResponse.json({ error: 'premier' }, { status: 401 })),
    );
    await expect(client.get('/me')).rejects.toMatchObject({ response: { data: { error: 'premier' } } });
    expect(localStorage.length).toBe(0);
    expect(toLogin).toHaveBeenCalledTimes(1);
  });

  test.each([
    ['a network failure', () => HttpResponse.error()],
    ['a service error', () => HttpResponse.json({ error: 'Erreur interne' }, { status: 503 })],
  ])('a renewal meeting %s keeps the session and local keys; the caller gets the 401', async (_label, answer) => {
    const toLogin = vi.spyOn(navigation, 'toLogin').mockImplementation(() => {});
    localStorage.setItem('qn-drafts', '{"1":"brouillon"}');
    server.use(
      http.post(`${ORIGIN}/api/auth/refresh`, answer),
      http.get(`${ORIGIN}/api/me`, () => HttpResponse.json({ error: 'Session expirée' }, { status: 401 })),
    );
    await expect(client.get('/me')).rejects.toMatchObject({ response: { status: 401 } });
    expect(localStorage.getItem('refresh_token')).toBe('old-refresh');
    expect(localStorage.getItem('qn-drafts')).toBe('{"1":"brouillon"}');
    expect(toLogin).not.toHaveBeenCalled();
  });
});

describe('no renewal for auth calls and public pages', () => {
  test.each([
    ['/auth/login on /login', '/login', '/auth/login'],
    ['/auth/register on /register', '/register', '/auth/register'],
    ['any call while on /register', '/register', '/users/me'],
    ['any call while on /', '/', '/users/me'],
    ['/auth/login from a gated page', '/friends', '/auth/login'],
  ])('%s: the 401 is passed through', async (_label, page, path) => {
    setPath(page);
    const toLogin = vi.spyOn(navigation, 'toLogin').mockImplementation(() => {});
    let refreshes = 0;
    server.use(
      http.post('/api/auth/refresh', () => {
        refreshes += 1;
        return HttpResponse.json({});
      }),
      http.all(`/api${path}`, () => HttpResponse.json({ error: 'Email ou mot de passe incorrect' }, { status: 401 })),
    );
    await expect(client.post(path, {})).rejects.toMatchObject({ response: { status: 401, data: { error: 'Email ou mot de passe incorrect' } } });
    expect(refreshes).toBe(0);
    expect(toLogin).not.toHaveBeenCalled();
  });
});

test.each([
  ['/friend-invite/abc', false],
  ['/invite/abc', false],
  ['/friends', true],
])('a refused renewal on %s: signed out, sent to sign-in: %s', async (page, sent) => {
  setPath(page);
  const toLogin = vi.spyOn(navigation, 'toLogin').mockImplementation(() => {});
  server.use(
    http.post('/api/auth/refresh', () => HttpResponse.json({ error: 'Session expirée' }, { status: 401 })),
    http.get('/api/users/me', () => HttpResponse.json({ error: 'Non connecté' }, { status: 401 })),
  );
  await expect(client.get('/users/me')).rejects.toMatchObject({ response: { status: 401 } });
  expect(toLogin).toHaveBeenCalledTimes(sent ? 1 : 0);
});

describe('browser', () => {
  test('relative base, cookies only: no Authorization header, no token written, even after a renewal', async () => {
    localStorage.setItem('access_token', 'stale-from-elsewhere');
    const svc = expiringService('/api');
    await client.get('/items/1');
    expect(svc.refreshBodies).toEqual([{}]);
    expect(svc.seen.every((s) => s.auth === null)).toBe(true);
    expect(localStorage.getItem('access_token')).toBe('stale-from-elsewhere');
    expect(localStorage.getItem('refresh_token')).toBeNull();
  });
});
