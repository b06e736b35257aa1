import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import toast, { Toaster } from 'react-hot-toast';
import type { ReactNode } from 'react';
import { createQueryClient } from '../../core/shell/queryClient';
import { useAuthStore } from '../../core/session/authStore';
import { mockService } from '../../test/msw';
import ExplorePage from '../ExplorePage';
import ServerDiscoveryPage from '../ServerDiscoveryPage';
import UserProfilePage from '../UserProfilePage';
import ActivityFeedPage from '../ActivityFeedPage';
import AdminPage from '../AdminPage';
import ActivityPanel from './ActivityPanel';

const server = mockService();
const requests: string[] = [];
const where = { path: '' };

function Probe() {
  where.path = useLocation().pathname;
  return null;
}

beforeEach(() => {
  requests.length = 0;
  useAuthStore.setState({ user: { id: 'u1', username: 'alice', discriminator: '0001', status: 'online' }, loading: false });
  server.events.on('request:start', ({ request }) => {
    const u = new URL(request.url);
    requests.push(`${request.method} ${u.pathname}${u.search}`);
  });
});

afterEach(() => {
  server.events.removeAllListeners();
  toast.remove();
});

function show(path: string, routePath: string, page: ReactNode) {
  const qc = createQueryClient();
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Probe />
        <Routes>
          <Route path={routePath} element={page} />
          <Route path="*" element={null} />
        </Routes>
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return { user, qc };
}

const publicServers = [
  { id: 's1', name: 'Zèbre', description: 'Jeux de plateau', member_count: 1500, invite_code: 'zz', tags: ['a', 'b', 'c', 'd'] },
  { id: 's2', name: 'Éclair', description: null, member_count: 2, invite_code: null, tags: [] },
];

describe('discovery page', () => {
  test('categories reload the list, the sort and search apply, a server without a code cannot be joined', async () => {
    server.use(http.get('/api/explore', () => HttpResponse.json(publicServers)));
    const { user } = show('/discovery', '/discovery', <ServerDiscoveryPage />);
    expect(await screen.findByText('2 serveurs')).toBeInTheDocument();
    expect(screen.getByText('1.5k membres')).toBeInTheDocument();
    const eclair = screen.getByRole('listitem', { name: 'Éclair' });
    expect(within(eclair).getByText('Aucune description.')).toBeInTheDocument();
    expect(within(eclair).getByRole('button', { name: 'Rejoindre' })).toBeDisabled();
    const zebre = screen.getByRole('listitem', { name: 'Zèbre' });
    expect(within(zebre).queryByText('d')).not.toBeInTheDocument();
    expect(within(zebre).getByText('c')).toBeInTheDocument();

    await user.selectOptions(screen.getByRole('combobox', { name: 'Trier' }), 'alpha');
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual(['Éclair', 'Zèbre']);

    await user.type(screen.getByRole('searchbox'), 'plateau');
    expect(screen.getByText('1 serveur')).toBeInTheDocument();
    await user.clear(screen.getByRole('searchbox'));
    await user.type(screen.getByRole('searchbox'), 'xyz');
    expect(screen.getByText('Aucun résultat pour "xyz"')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Musique' }));
    await waitFor(() => expect(requests).toContain('GET /api/explore?category=music'));
    expect(requests).toContain('GET /api/explore');
  });

  test('joining toasts, refreshes my servers and opens the server', async () => {
    server.use(
      http.get('/api/explore', () => HttpResponse.json(publicServers)),
      http.post('/api/servers/join/zz', () => HttpResponse.json({ id: 's1', name: 'Zèbre' })),
    );
    const { user, qc } = show('/discovery', '/discovery', <ServerDiscoveryPage />);
    qc.setQueryData(['servers'], []);
    const zebre = await screen.findByRole('listitem', { name: 'Zèbre' });
    await user.click(within(zebre).getByRole('button', { name: 'Rejoindre' }));
    expect(await screen.findByText('Vous avez rejoint Zèbre !')).toBeInTheDocument();
    expect(where.path).toBe('/servers/s1');
    expect(qc.getQueryState(['servers'])?.isInvalidated).toBe(true);
  });
});

describe('explore page', () => {
  test('the card being joined says so; a refusal shows the service error and stays', async () => {
    let answer: () => void = () => {};
    server.use(http.get('/api/explore', () => HttpResponse.json(publicServers.slice(0, 1))));
    server.use(http.post('/api/servers/join/zz', () => new Promise<void>((resolve) => (answer = resolve)).then(() => HttpResponse.json({ error: 'Vous êtes banni de ce serveur' }, { status: 403 }))));
    const { user } = show('/explore', '/explore', <ExplorePage />);
    expect(await screen.findByText('1 500 membres')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Rejoindre' }));
    expect(await screen.findByRole('button', { name: 'Rejoindre...' })).toBeDisabled();
    answer();
    expect(await screen.findByText('Vous êtes banni de ce serveur')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Rejoindre' })).toBeEnabled();
    expect(where.path).toBe('/explore');
  });

  test('nothing public', async () => {
    server.use(http.get('/api/explore', () => HttpResponse.json([])));
    show('/explore', '/explore', <ExplorePage />);
    expect(await screen.findByText('Aucun serveur public disponible.')).toBeInTheDocument();
  });
});

const bob = { id: 'u2', username: 'bob', discriminator: '0002', status: 'dnd', bio: `${'b'.repeat(190)}FIN`, created_at: '2024-03-05T10:00:00Z', activity_type: 'Joue à', activity_name: 'Échecs', activity_detail: 'Partie 3' };

describe('profile page', () => {
  test("another user's profile: long bio folds, message opens the conversation, mutual servers listed", async () => {
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(bob)),
      http.get('/api/users/u2/mutual-servers', () => HttpResponse.json([{ id: 's', name: 'Quillnest Café', member_role_names: ['Modérateur', 'A', 'B', 'C'] }])),
      http.post('/api/dms/u2', () => HttpResponse.json({ dm_id: 'd9' })),
    );
    const { user } = show('/users/u2', '/users/:userId', <UserProfilePage />);
    expect(await screen.findByText('5 mars 2024')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Ne pas déranger' })).toBeInTheDocument();
    expect(screen.getByText('Joue à Échecs — Partie 3')).toBeInTheDocument();
    expect(screen.queryByText(/FIN/)).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Lire la suite' }));
    expect(screen.getByText(/FIN$/)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Réduire' }));
    expect(screen.queryByText(/FIN/)).not.toBeInTheDocument();
    expect(await screen.findByText('Quillnest Café')).toBeInTheDocument();
    expect(screen.getByText('Modérateur')).toBeInTheDocument();
    expect(screen.queryByText('C')).not.toBeInTheDocument();
    expect(document.title).toMatch(/@bob \| Quillnest$/);
    await user.click(screen.getByRole('button', { name: 'Message' }));
    await waitFor(() => expect(where.path).toBe('/dms/d9'));
  });

  test('my own profile has neither message nor mutual servers; a bio of 190 is whole', async () => {
    server.use(http.get('/api/users/u1', () => HttpResponse.json({ id: 'u1', username: 'alice', bio: 'a'.repeat(190) })));
    show('/users/u1', '/users/:userId', <UserProfilePage />);
    expect(await screen.findByText('a'.repeat(190))).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Lire la suite' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Message' })).not.toBeInTheDocument();
    expect(screen.queryByText('Serveurs en commun')).not.toBeInTheDocument();
    expect(requests.some((r) => r.includes('mutual-servers'))).toBe(false);
  });

  test('an unknown user', async () => {
    server.use(http.get('/api/users/zz', () => HttpResponse.json({ error: 'Introuvable' }, { status: 404 })));
    show('/users/zz', '/users/:userId', <UserProfilePage />);
    expect(await screen.findByText('Profil introuvable.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retour' })).toBeInTheDocument();
  });

  test('a refused conversation toasts', async () => {
    server.use(
      http.get('/api/users/u2', () => HttpResponse.json(bob)),
      http.get('/api/users/u2/mutual-servers', () => HttpResponse.json([])),
      http.post('/api/dms/u2', () => HttpResponse.json({ error: 'x' }, { status: 500 })),
    );
    const { user } = show('/users/u2', '/users/:userId', <UserProfilePage />);
    expect(await screen.findByText('Aucun serveur en commun.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Message' }));
    expect(await screen.findByText("Impossible d'ouvrir la conversation")).toBeInTheDocument();
  });
});

const feedPage = (n: number, from = 0) => Array.from({ length: n }, (_, i) => ({ id: String(from + i), type: i % 2 ? 'friend_join_server' : 'server_join', actor: { username: `u${from + i}` }, server: { name: 'Club' }, timestamp: new Date().toISOString() }));

describe('activity page', () => {
  test.each([
    [19, false],
    [20, true],
  ])('a first page of %i → "Voir plus" %s', async (n, more) => {
    server.use(
      http.get('/api/activity-feed', ({ request }) => {
        const offset = Number(new URL(request.url).searchParams.get('offset'));
        return HttpResponse.json(offset === 0 ? feedPage(n) : feedPage(3, offset));
      }),
    );
    const { user } = show('/activity', '/activity', <ActivityFeedPage />);
    expect(await screen.findByText('@u0 a rejoint Club')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Voir plus' }) !== null).toBe(more);
    if (!more) return;
    await user.click(screen.getByRole('button', { name: 'Voir plus' }));
    expect(await screen.findByText('@u20 a rejoint Club')).toBeInTheDocument();
    expect(requests).toContain('GET /api/activity-feed?offset=20&limit=20');
    expect(screen.queryByRole('button', { name: 'Voir plus' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Amis' }));
    expect(screen.getByText('@u21 (ami) a rejoint Club')).toBeInTheDocument();
    expect(screen.queryByText('@u20 a rejoint Club')).not.toBeInTheDocument();
  });

  test('a failed first page is told inline', async () => {
    server.use(http.get('/api/activity-feed', () => HttpResponse.json({ error: 'x' }, { status: 500 })));
    show('/activity', '/activity', <ActivityFeedPage />);
    expect(await screen.findByText("Erreur lors du chargement de l'activité.")).toBeInTheDocument();
  });

  test('a failed next page keeps what is shown and can be asked again', async () => {
    let fail = true;
    server.use(
      http.get('/api/activity-feed', ({ request }) => {
        const offset = Number(new URL(request.url).searchParams.get('offset'));
        if (offset === 0) return HttpResponse.json(feedPage(20));
        return fail ? HttpResponse.json({ error: 'x' }, { status: 500 }) : HttpResponse.json(feedPage(1, 20));
      }),
    );
    const { user } = show('/activity', '/activity', <ActivityFeedPage />);
    await user.click(await screen.findByRole('button', { name: 'Voir plus' }));
    expect(await screen.findByText("Erreur lors du chargement de l'activité.")).toBeInTheDocument();
    expect(screen.getByText('@u0 a rejoint Club')).toBeInTheDocument();
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Voir plus' }));
    expect(await screen.findByText('@u20 a rejoint Club')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});

describe('admin page', () => {
  test('tiles, bars and top servers', async () => {
    server.use(
      http.get('/api/admin/stats', () =>
        HttpResponse.json({ total_users: 1234, total_messages: 5, messages_per_day: [{ day: '2026-12-10', count: 0 }, { day: '2026-12-11', count: 40 }, { day: '2026-12-12', count: 80 }], top_servers: [{ name: 'Café', messages: 12 }] }),
      ),
    );
    show('/admin', '/admin', <AdminPage />);
    expect(await screen.findByText('1 234')).toBeInTheDocument();
    expect(screen.getAllByText('0')).toHaveLength(3);
    const heights = screen.getAllByTestId('bar').map((b) => [b.parentElement?.title, (b as HTMLElement).style.height]);
    expect(heights).toEqual([
      ['2026-12-10: 0', '4px'],
      ['2026-12-11: 40', '40px'],
      ['2026-12-12: 80', '80px'],
    ]);
    expect(screen.getByText('12-11')).toBeInTheDocument();
    expect(screen.getByText('12 msgs')).toBeInTheDocument();
  });

  test('refused once, without retrying', async () => {
    server.use(http.get('/api/admin/stats', () => HttpResponse.json({ error: 'Accès refusé' }, { status: 403 })));
    show('/admin', '/admin', <AdminPage />);
    expect(await screen.findByText('Accès refusé ou erreur')).toBeInTheDocument();
    expect(requests.filter((r) => r.startsWith('GET /api/admin/stats'))).toHaveLength(1);
  });
});

describe('activity panel', () => {
  const panelItems = (n: number) => Array.from({ length: n }, (_, i) => ({ id: String(i), type: i === 0 ? 'mention' : 'message', user: i === 1 ? null : { username: `p${i}` }, channel_name: 'général', content: `texte ${i}` }));

  test('at most 50 shown; tabs filter; the close button', async () => {
    server.use(http.get('/api/activity-feed', () => HttpResponse.json(panelItems(55))));
    let closed = 0;
    const { user } = show('/', '/', <ActivityPanel onClose={() => closed++} />);
    const panel = await screen.findByRole('complementary', { name: 'Activité récente' });
    expect(await within(panel).findByText('texte 49')).toBeInTheDocument();
    expect(within(panel).queryByText('texte 50')).not.toBeInTheDocument();
    expect(within(panel).getByText('Affichage des 50 derniers événements')).toBeInTheDocument();
    expect(within(panel).getByText('Utilisateur')).toBeInTheDocument();
    expect(requests).toContain('GET /api/activity-feed?limit=50');
    await user.click(within(panel).getByRole('button', { name: 'Mentions' }));
    expect(within(panel).getByText('texte 0')).toBeInTheDocument();
    expect(within(panel).getByText('mention')).toBeInTheDocument();
    await user.click(within(panel).getByRole('button', { name: 'Réactions' }));
    expect(within(panel).getByText('Essayez le filtre "Tout"')).toBeInTheDocument();
    await user.click(within(panel).getByRole('button', { name: 'Fermer' }));
    expect(closed).toBe(1);
  });

  test.each([
    [80, 10, true],
    [80, -70, false],
    [60, 0, false],
  ])('a swipe of dx %i, dy %i closes it: %s', async (dx, dy, closes) => {
    server.use(http.get('/api/activity-feed', () => HttpResponse.json([])));
    let closed = false;
    show('/', '/', <ActivityPanel onClose={() => (closed = true)} />);
    const panel = await screen.findByRole('complementary', { name: 'Activité récente' });
    expect(await within(panel).findByText('Les messages et mentions apparaîtront ici')).toBeInTheDocument();
    fireEvent.touchStart(panel, { touches: [{ clientX: 200, clientY: 100 }] });
    fireEvent.touchEnd(panel, { changedTouches: [{ clientX: 200 + dx, clientY: 100 + dy }] });
    expect(closed).toBe(closes);
  });
});
