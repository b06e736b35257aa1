import { beforeEach, describe, expect, test, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { useSplitStore } from '../core/preferences/splitStore';
import { enterDesktopHost, mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const requests: string[] = [];
server.events.on('request:start', ({ request }) => requests.push(new URL(request.url).pathname));

beforeEach(() => {
  requests.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  useSplitStore.getState().setSplitChannel(null);
});

function signedInDesktop(settings: Record<string, unknown> = {}) {
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: '1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json(settings)),
    http.get(`${API}/unread`, () => HttpResponse.json([])),
    http.get(`${API}/servers`, () => HttpResponse.json([])),
    http.get(`${API}/user/mentions`, () => HttpResponse.json([])),
    http.get(`${API}/user/channel-notif`, () => HttpResponse.json([])),
    http.get(`${API}/user/notification-overrides`, () => HttpResponse.json([])),
    http.get(`${API}/dms`, () => HttpResponse.json([])),
    http.get(`${API}/friends/*`, () => HttpResponse.json([])),
    // No gateway in these tests: the ticket is refused and the store waits to retry.
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
  );
}

describe('routes and gates', () => {
  test('desktop host at / without a token lands on /login without asking the service', async () => {
    enterDesktopHost();
    renderApp('/');
    expect(await screen.findByRole('heading', { name: 'Content de te revoir !' })).toBeInTheDocument();
    expect(currentPath.value).toBe('/login');
    expect(requests).toEqual([]);
  });

  test('desktop host at / signed in goes to /friends inside the main layout', async () => {
    signedInDesktop({ interface_density: 'compact' });
    renderApp('/');
    expect(await screen.findByRole('region', { name: 'Tous les amis' })).toBeInTheDocument();
    expect(currentPath.value).toBe('/friends');
    expect(screen.getByRole('main')).toHaveAttribute('id', 'qn-main');
    expect(screen.getByRole('link', { name: 'Passer au contenu principal' })).toHaveAttribute('href', '#qn-main');
    await waitFor(() => expect(document.documentElement.getAttribute('data-density')).toBe('compact'));
    expect(document.title).toBe('Tous les amis | Quillnest');
  });

  test('a browser at / shows the landing page', async () => {
    server.use(http.get('/api/users/me', () => HttpResponse.json({ error: 'Non authentifié' }, { status: 401 })));
    renderApp('/');
    expect(await screen.findByRole('heading', { name: /Communiquez\s*sans compromis/ })).toBeInTheDocument();
    expect(document.documentElement).toHaveClass('landing-scroll');
  });

  test('a signed-out visit to a gated route is sent to /login', async () => {
    enterDesktopHost();
    renderApp('/servers/1/channels/2');
    expect(await screen.findByRole('heading', { name: 'Content de te revoir !' })).toBeInTheDocument();
    expect(currentPath.value).toBe('/login');
  });

  test('a path that matches no route shows nothing, without an error', async () => {
    signedInDesktop();
    renderApp('/nowhere/at/all');
    await waitFor(() => expect(useAuthStore.getState().loading).toBe(false));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(screen.queryByRole('main')).not.toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
  });

  test('verify-email without a navigation state forwards to registration', async () => {
    enterDesktopHost();
    renderApp('/verify-email');
    expect(await screen.findByRole('heading', { name: 'Créer un compte' })).toBeInTheDocument();
    expect(currentPath.value).toBe('/register');
  });
});

describe('shell', () => {
  test('first run: the introduction walks four steps and is remembered', async () => {
    signedInDesktop();
    localStorage.removeItem('qn_onboarding_done');
    renderApp('/friends');
    const dialog = await screen.findByRole('dialog', { name: 'Bienvenue sur Quillnest' });
    expect(screen.getByRole('img', { name: 'Étape 1 sur 4' })).toBeInTheDocument();
    for (let i = 0; i < 3; i++) await userEvent.click(screen.getByRole('button', { name: 'Suivant' }));
    expect(screen.getByRole('dialog', { name: "C'est parti !" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Commencer' }));
    expect(dialog).not.toBeInTheDocument();
    expect(localStorage.getItem('qn_onboarding_done')).toBe('true');
  });

  test('Ctrl+Shift+S opens the channel of the path in the split pane and closes it again; Escape closes it too', async () => {
    signedInDesktop();
    renderApp('/servers/1/channels/42');
    await screen.findByRole('main');
    await userEvent.keyboard('{Control>}{Shift>}S{/Shift}{/Control}');
    expect(await screen.findByRole('complementary', { name: 'Panneau split' })).toBeInTheDocument();
    expect(sessionStorage.getItem('qn_split_channel')).toBe('42');
    await userEvent.keyboard('{Control>}{Shift>}s{/Shift}{/Control}');
    expect(screen.queryByRole('complementary', { name: 'Panneau split' })).not.toBeInTheDocument();
    expect(sessionStorage.getItem('qn_split_channel')).toBeNull();
    window.dispatchEvent(new Event('quillnest:toggle-split'));
    expect(await screen.findByRole('complementary', { name: 'Panneau split' })).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('complementary', { name: 'Panneau split' })).not.toBeInTheDocument();
  });

  test('Ctrl+Shift+S on /friends does nothing', async () => {
    signedInDesktop();
    renderApp('/friends');
    await screen.findByRole('main');
    await userEvent.keyboard('{Control>}{Shift>}S{/Shift}{/Control}');
    expect(screen.queryByRole('complementary', { name: 'Panneau split' })).not.toBeInTheDocument();
    expect(sessionStorage.getItem('qn_split_channel')).toBeNull();
  });

  test('the sidebar handle double-click restores 300 and stores it', async () => {
    signedInDesktop();
    localStorage.setItem('qn_sidebar_width', '500');
    renderApp('/friends');
    const handle = await screen.findByTitle('Redimensionner la barre latérale (double-clic : largeur par défaut)');
    expect(handle).toHaveAttribute('aria-valuenow', '400');
    await userEvent.dblClick(handle);
    expect(handle).toHaveAttribute('aria-valuenow', '300');
    expect(localStorage.getItem('qn_sidebar_width')).toBe('300');
  });

  test('a failing appearance fetch is silent', async () => {
    signedInDesktop();
    server.use(http.get(`${API}/user/settings`, () => HttpResponse.json({ error: 'Erreur' }, { status: 500 })));
    const log = vi.spyOn(console, 'error');
    renderApp('/friends');
    expect(await screen.findByRole('region', { name: 'Tous les amis' })).toBeInTheDocument();
    expect(log).not.toHaveBeenCalled();
  });
});

test("signing out forgets everything the service sent, so the next account never sees the last one's data", async () => {
  signedInDesktop();
  server.use(
    http.get(`${API}/servers`, () => HttpResponse.json([{ id: '1', name: 'Quillnest Café', icon: null, owner_id: '1' }])),
    http.post(`${API}/auth/logout`, () => HttpResponse.json({ ok: true })),
  );
  const { queryClient } = renderApp('/friends');
  await waitFor(() => expect(queryClient.getQueryData(['servers'])).toHaveLength(1));
  await useAuthStore.getState().logout();
  expect(queryClient.getQueryCache().getAll()).toEqual([]);
});
