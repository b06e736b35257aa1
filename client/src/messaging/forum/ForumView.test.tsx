import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { http, HttpResponse } from 'msw';
import { useDrawerStore } from '../../core/shell/drawerStore';
import { enterDesktopHost, mockService } from '../../test/msw';
import ForumView from './ForumView';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const F = `${API}/servers/1/channels/9`;

const post = (id: string, title: string, over: Record<string, unknown> = {}) => ({
  id,
  title,
  content: `Contenu de ${title}`,
  creator_id: '3',
  creator_username: 'carol',
  created_at: '2026-12-10T10:00:00.000Z',
  reply_count: 0,
  tags: [],
  pinned: false,
  locked: false,
  ...over,
});

function Where() {
  const loc = useLocation();
  return <output aria-label="adresse">{loc.search}</output>;
}

function show(path = '/servers/1/channels/9') {
  enterDesktopHost();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="/servers/:sid/channels/:cid"
            element={
              <>
                <ForumView serverId="1" channelId="9" channelName="entraide" topic={null} meId="1" />
                <Where />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('forum view', () => {
  test('tag chips filter, Escape in the search clears both, and no match has its own text', async () => {
    service.use(
      http.get(`${F}/posts`, () =>
        HttpResponse.json([post('1', 'Panne réseau', { tags: ['bug', 'réseau'] }), post('2', 'Idée de thème', { tags: ['idée'], pinned: true })]),
      ),
    );
    show();
    await screen.findByRole('button', { name: /Panne réseau/ });
    const list = screen.getByRole('list');
    expect(within(list).getAllByRole('listitem').map((li) => li.querySelector('.qn-forum-card-title')!.textContent)).toEqual(['Idée de thème', 'Panne réseau']);
    await userEvent.click(screen.getByRole('button', { name: '#bug' }));
    expect(screen.getByTitle('Retirer le filtre')).toHaveTextContent('#bug');
    expect(within(screen.getByRole('list')).getAllByRole('listitem')).toHaveLength(1);
    const search = screen.getByRole('searchbox', { name: 'Rechercher un post' });
    await userEvent.type(search, 'thème');
    expect(screen.getByText('Aucun post ne correspond à la recherche.')).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(search).toHaveValue('');
    expect(search).not.toHaveFocus();
    expect(screen.queryByTitle('Retirer le filtre')).toBeNull();
    expect(within(screen.getByRole('list')).getAllByRole('listitem')).toHaveLength(2);
  });

  test('opening a card keeps post=<id> in the address, and a load with it reopens the post', async () => {
    service.use(
      http.get(`${F}/posts`, () => HttpResponse.json([post('1', 'Panne réseau')])),
      http.get(`${F}/posts/1`, () => HttpResponse.json({ post: post('1', 'Panne réseau'), replies: [] })),
    );
    show('/servers/1/channels/9?post=1');
    expect(await screen.findByRole('article', { name: 'Panne réseau' })).toBeInTheDocument();
    expect(await screen.findByText('Aucune réponse. Soyez le premier !')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Retour/ }));
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent(/^$/);
    await userEvent.click(await screen.findByRole('button', { name: /Panne réseau/ }));
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('?post=1');
  });

  test('no post yet: the invitation to write the first', async () => {
    service.use(http.get(`${F}/posts`, () => HttpResponse.json([])));
    show();
    expect(await screen.findByText("Aucun post pour l'instant")).toBeInTheDocument();
    expect(screen.getByText('Soyez le premier à poster dans ce forum !')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Créer un post' }));
    expect(screen.getByRole('dialog', { name: 'Nouveau post' })).toBeInTheDocument();
  });

  test('the new-post dialog offers the channel’s tags as chips, five at most', async () => {
    let sent: unknown;
    service.use(
      http.get(`${F}/posts`, () => HttpResponse.json([])),
      http.get(`${API}/channels/9/tags`, () => HttpResponse.json(['a', 'b', 'c', 'd', 'e', 'f'])),
      http.post(`${F}/posts`, async ({ request }) => ((sent = await request.json()), HttpResponse.json({}, { status: 201 }))),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Créer un post' }));
    const dialog = screen.getByRole('dialog', { name: 'Nouveau post' });
    for (const t of ['a', 'b', 'c', 'd', 'e']) await userEvent.click(await within(dialog).findByRole('button', { name: `#${t}` }));
    expect(within(dialog).getByRole('button', { name: '#f' })).toBeDisabled();
    expect(within(dialog).getByRole('button', { name: '#a' })).toBeDisabled();
    expect(within(dialog).queryByRole('textbox', { name: 'Ajouter un tag' })).toBeNull();
    expect(within(dialog).getByRole('button', { name: 'Publier' })).toBeDisabled();
    await userEvent.type(within(dialog).getByLabelText('Titre *'), '  Ma question ');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Retirer le tag c' }));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Publier' }));
    await vi.waitFor(() => expect(sent).toEqual({ title: 'Ma question', tags: ['a', 'b', 'd', 'e'] }));
  });
});

describe('narrow window', () => {
  const wide = window.matchMedia;
  afterEach(() => {
    window.matchMedia = wide;
    useDrawerStore.setState({ drawerOpen: false });
  });

  test('"Retour aux canaux" opens the navigation drawer and stays on the forum', async () => {
    window.matchMedia = (query: string) => ({ ...wide(query), matches: query === '(max-width: 767px)' });
    service.use(http.get(`${F}/posts`, () => HttpResponse.json([post('1', 'Panne réseau')])));
    show('/servers/1/channels/9?tri=1');
    await userEvent.click(await screen.findByRole('button', { name: 'Retour aux canaux' }));
    expect(useDrawerStore.getState().drawerOpen).toBe(true);
    expect(screen.getByRole('region', { name: '#entraide' })).toBeInTheDocument();
    expect(screen.getByRole('status', { name: 'adresse' })).toHaveTextContent('?tri=1');
  });
});
