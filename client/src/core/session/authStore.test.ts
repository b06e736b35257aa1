import { beforeEach, describe, expect, test } from 'vitest';
import { http, HttpResponse } from 'msw';
import { sessionTiming, useAuthStore } from './authStore';
import { onSignOut } from './signOutReset';
import { enterDesktopHost, mockService } from '../../test/msw';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const alice = { id: '1', username: 'alice' };

beforeEach(() => {
  sessionTiming.fetchMeRetryMs = [0, 0];
  useAuthStore.setState({ user: null, loading: true });
  window.history.replaceState(null, '', '/login');
});

describe('desktop host', () => {
  beforeEach(enterDesktopHost);

  test('login sends the code only when given and stores both tokens', async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post(`${API}/auth/login`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ access_token: 'a', refresh_token: 'r', user: alice });
      }),
    );
    await useAuthStore.getState().login('alice@quillnest.test', 'pw');
    await useAuthStore.getState().login('alice@quillnest.test', 'pw', '123456');
    expect(bodies).toEqual([
      { email: 'alice@quillnest.test', password: 'pw' },
      { email: 'alice@quillnest.test', password: 'pw', totp_code: '123456' },
    ]);
    expect(localStorage.getItem('access_token')).toBe('a');
    expect(localStorage.getItem('refresh_token')).toBe('r');
    expect(useAuthStore.getState().user).toEqual(alice);
  });

  test('fetchMe without a stored token asks nothing and ends loading', async () => {
    await useAuthStore.getState().fetchMe();
    expect(useAuthStore.getState()).toMatchObject({ loading: false, user: null });
  });

  test.each([
    ['a refusal (401)', () => HttpResponse.json({ error: 'Session expirée' }, { status: 401 }), 0],
    ['a service error (500)', () => HttpResponse.json({ error: 'Erreur' }, { status: 500 }), 2],
    ['a network failure', () => HttpResponse.error(), 2],
  ])('fetchMe meeting %s leaves %i local keys', async (_label, answer, kept) => {
    localStorage.setItem('access_token', 'a');
    localStorage.setItem('qn-drafts', '{"1":"brouillon"}');
    server.use(http.get(`${API}/users/me`, answer));
    await useAuthStore.getState().fetchMe();
    expect(localStorage.length).toBe(kept);
    expect(useAuthStore.getState()).toMatchObject({ loading: false, user: null });
  });

  test('fetchMe on a page whose renewal cannot reach the service keeps the session and asks again', async () => {
    window.history.replaceState(null, '', '/settings');
    localStorage.setItem('access_token', 'old');
    localStorage.setItem('refresh_token', 'r');
    let asked = 0;
    server.use(
      http.get(`${API}/users/me`, () => (++asked === 1 ? HttpResponse.json({ error: 'Expiré' }, { status: 401 }) : HttpResponse.json(alice))),
      http.post(`${API}/auth/refresh`, () => HttpResponse.error()),
    );
    await useAuthStore.getState().fetchMe();
    expect(asked).toBe(2);
    expect(useAuthStore.getState()).toMatchObject({ loading: false, user: alice });
    expect(localStorage.getItem('refresh_token')).toBe('r');
  });

  test('fetchMe gives up after its retries without a verdict, keeping every key', async () => {
    localStorage.setItem('access_token', 'a');
    let asked = 0;
    server.use(http.get(`${API}/users/me`, () => (asked++, HttpResponse.error())));
    await useAuthStore.getState().fetchMe();
    expect(asked).toBe(3);
    expect(localStorage.getItem('access_token')).toBe('a');
    expect(useAuthStore.getState()).toMatchObject({ loading: false, user: null });
  });

  test('logout sends the refresh token, clears every local key and the client stores, even when the service is down', async () => {
    localStorage.setItem('access_token', 'a');
    localStorage.setItem('refresh_token', 'r');
    localStorage.setItem('qn_theme', 'light');
    localStorage.setItem('qn_zoom', '120');
    localStorage.setItem('qn-drafts', '{}');
    let emptied = 0;
    const off = onSignOut(() => (emptied += 1));
    let body: unknown;
    server.use(
      http.post(`${API}/auth/logout`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.error();
      }),
    );
    useAuthStore.setState({ user: alice, loading: false });
    await useAuthStore.getState().logout();
    off();
    expect(body).toEqual({ refresh_token: 'r' });
    expect(localStorage.length).toBe(0);
    expect(emptied).toBe(1);
    expect(useAuthStore.getState().user).toBeNull();
  });
});

describe('browser', () => {
  test('login and logout never touch the token keys; local preferences stay', async () => {
    let logoutBody: unknown;
    server.use(
      http.post('/api/auth/login', () => HttpResponse.json({ access_token: 'a', refresh_token: 'r', user: alice })),
      http.post('/api/auth/logout', async ({ request }) => {
        logoutBody = await request.json();
        return HttpResponse.json({});
      }),
    );
    localStorage.setItem('qn_theme', 'light');
    await useAuthStore.getState().login('alice@quillnest.test', 'pw');
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(localStorage.getItem('refresh_token')).toBeNull();
    await useAuthStore.getState().logout();
    expect(logoutBody).toEqual({});
    expect(localStorage.getItem('qn_theme')).toBe('light');
  });

  test('updateMe merges into the signed-in user', () => {
    useAuthStore.setState({ user: alice });
    useAuthStore.getState().updateMe({ status: 'dnd' });
    expect(useAuthStore.getState().user).toEqual({ ...alice, status: 'dnd' });
  });
});
