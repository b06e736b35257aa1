import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { getDefaultNormalizer, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';

const server = mockService();
const saved: unknown[] = [];
let user: ReturnType<typeof userEvent.setup>;

beforeEach(() => {
  user = userEvent.setup();
  saved.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  localStorage.setItem('qn_onboarding_done', 'true');
  document.documentElement.style.fontSize = '';
  server.use(
    // whatever else the shell asks for is empty
    http.get('/api/*', () => HttpResponse.json([])),
    http.post('/api/auth/ws-ticket', () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get('/api/users/me', () => HttpResponse.json({ id: '1', username: 'alice' })),
    http.get('/api/user/settings', () => HttpResponse.json({})),
    http.get('/api/user/keybindings', () => HttpResponse.json([])),
    http.post('/api/user/keybindings', async ({ request }) => {
      saved.push(await request.json());
      return HttpResponse.json({ ok: true });
    }),
  );
});

const shownSection = async (name: string) => expect(await screen.findByRole('main', { name })).toBeInTheDocument();

describe('routing', () => {
  test.each([
    ['/settings?section=keybindings', 'Raccourcis clavier'],
    ['/settings?section=nowhere', 'Mon compte'],
    ['/settings', 'Mon compte'],
  ])('%s shows %s', async (path, label) => {
    renderApp(path);
    await shownSection(label);
    expect(screen.getByRole('button', { name: label })).toHaveAttribute('aria-current', 'page');
  });

  test('choosing a section puts its id in the query', async () => {
    renderApp('/settings');
    await user.click(await screen.findByRole('button', { name: 'Vie privée' }));
    await shownSection('Vie privée');
    expect(currentPath.value).toBe('/settings?section=privacy');
  });
});

test('closing a page opened straight from its address goes to the friends list', async () => {
  renderApp('/settings?section=privacy');
  await user.click(await screen.findByRole('button', { name: 'Fermer les paramètres' }));
  await waitFor(() => expect(currentPath.value).toBe('/friends'));
});

describe('search', () => {
  test('filters without headings, Enter opens the first match, Escape clears then leaves the box alone', async () => {
    renderApp('/settings?section=privacy');
    const box = await screen.findByRole('searchbox', { name: 'Rechercher un réglage' });
    expect(screen.getByRole('heading', { name: 'Voix & Vidéo' })).toBeInTheDocument();
    await user.type(box, 'obs');
    expect(screen.queryByRole('heading', { name: 'Voix & Vidéo' })).not.toBeInTheDocument();
    expect(screen.getByRole('navigation', { name: 'Paramètres' }).querySelectorAll('.qn-prefs-item:not(.qn-prefs-logout)')).toHaveLength(1);
    await user.keyboard('{Enter}');
    await shownSection('Mode Streamer');
    expect(currentPath.value).toBe('/settings?section=streamer');

    await user.keyboard('{Escape}');
    expect(box).toHaveValue('');
    expect(currentPath.value).toBe('/settings?section=streamer');
  });

  test('no match says so, and Enter does nothing', async () => {
    renderApp('/settings?section=privacy');
    const box = await screen.findByRole('searchbox', { name: 'Rechercher un réglage' });
    await user.type(box, 'zzz{Enter}');
    const keepSpaces = getDefaultNormalizer({ collapseWhitespace: false });
    expect(screen.getByText('Aucun réglage pour «\u00a0zzz\u00a0»', { normalizer: keepSpaces })).toBeInTheDocument();
    expect(currentPath.value).toBe('/settings?section=privacy');
  });
});

describe('key binding capture', () => {
  const start = async (label: string, shown: string) => {
    renderApp('/settings?section=keybindings');
    await user.click(await screen.findByRole('button', { name: `${label} : ${shown}` }));
    expect(screen.getByText('Appuyez sur la nouvelle combinaison... (Échap pour annuler)')).toBeInTheDocument();
  };

  test('Ctrl then M is saved once, as Ctrl+M, when both keys are up', async () => {
    await start('Activer/désactiver le micro', 'Ctrl+M');
    await user.keyboard('{Control>}m');
    expect(screen.getByText('Combinaison : Ctrl+M — relâchez pour valider')).toBeInTheDocument();
    expect(saved).toEqual([]);
    await user.keyboard('{/Control}');
    expect(await screen.findByText('Raccourci enregistré')).toBeInTheDocument();
    expect(saved).toEqual([{ action: 'toggle_mute', key_combo: 'Ctrl+M' }]);
    expect(screen.queryByRole('button', { name: 'Annuler' })).not.toBeInTheDocument();
  });

  test('Escape cancels without saving and stays on the page', async () => {
    await start('Recherche globale', 'Ctrl+K');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('button', { name: 'Annuler' })).not.toBeInTheDocument();
    expect(saved).toEqual([]);
    expect(currentPath.value).toBe('/settings?section=keybindings');
  });

  test('Ctrl+- is captured and saved; the zoom, which takes it otherwise, is left alone', async () => {
    await start('Focus sur le chat', 'Ctrl+L');
    await user.keyboard('{Control>}-{/Control}');
    await waitFor(() => expect(saved).toEqual([{ action: 'focus_chat', key_combo: 'Ctrl+-' }]));
    expect(document.documentElement.style.fontSize).toBe('');
    // outside the capture the same keys zoom out
    await user.keyboard('{Control>}-{/Control}');
    expect(document.documentElement.style.fontSize).toBe('90%');
  });
});

describe('narrow window', () => {
  beforeEach(() => {
    const narrow = window.matchMedia('(max-width: 767px)');
    vi.spyOn(window, 'matchMedia').mockReturnValue({ ...narrow, matches: true });
  });
  afterEach(() => vi.restoreAllMocks());

  test('the list first, then the chosen section alone, and back to the list', async () => {
    renderApp('/settings');
    await user.click(await screen.findByRole('button', { name: 'Langue & Région' }));
    await shownSection('Langue & Région');
    expect(screen.queryByRole('navigation', { name: 'Paramètres' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '← Retour à la navigation des paramètres' }));
    expect(screen.getByRole('navigation', { name: 'Paramètres' })).toBeInTheDocument();
    expect(screen.queryByRole('main')).not.toBeInTheDocument();
  });

  test('an address naming a section opens it directly', async () => {
    renderApp('/settings?section=language');
    await shownSection('Langue & Région');
    expect(screen.queryByRole('navigation', { name: 'Paramètres' })).not.toBeInTheDocument();
  });
});
