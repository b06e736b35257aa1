import { beforeEach, describe, expect, test, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { useDraftsStore, useMessageStore } from '../messaging';
import { enterDesktopHost, mockService } from '../test/msw';
import { ChannelSidebar } from './ChannelSidebar';
import type { Category, Channel, Role } from './types';

const service = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;

const ch = (id: string, name: string, type: Channel['type'], category_id: string | null = null, extra: Partial<Channel> = {}): Channel => ({
  id,
  name,
  type,
  category_id,
  position: Number(id),
  ...extra,
});

function serve(opts: { channels: Channel[]; categories?: Category[]; owner?: string; roles?: Role[]; myRoles?: string[] }) {
  service.use(
    http.get(`${API}/servers/1`, () =>
      HttpResponse.json({
        server: { id: '1', name: 'Quillnest Café', icon: null, banner: null, owner_id: opts.owner ?? '1' },
        channels: opts.channels,
        roles: opts.roles ?? [],
        my_role_ids: opts.myRoles ?? [],
        boost_level: 0,
        boost_count: 0,
        member_count: 3,
      }),
    ),
    http.get(`${API}/servers/1/categories`, () => HttpResponse.json(opts.categories ?? [])),
    http.get(`${API}/user/mentions`, () => HttpResponse.json([])),
  );
}

function renderSidebar(path = '/servers/1') {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <ChannelSidebar serverId="1" />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  enterDesktopHost();
  useAuthStore.setState({ user: { id: '2', username: 'bob' } as never, loading: false });
});

const groupNames = () => screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'));

describe('grouping', () => {
  test('without categories: "Texte" then "Vocal & Vidéo"', async () => {
    serve({ channels: [ch('1', 'Salon vocal', 'voice'), ch('2', 'général', 'text')] });
    renderSidebar();
    await screen.findByText('général');
    expect(groupNames()).toEqual(['Texte', 'Vocal & Vidéo']);
  });

  test('with a category the loose channels move to "Sans catégorie" at the end', async () => {
    serve({ channels: [ch('1', 'libre', 'text'), ch('2', 'général', 'text', '4')], categories: [{ id: '4', name: 'Général', position: 0 }] });
    renderSidebar();
    await screen.findByText('libre');
    expect(groupNames()).toEqual(['Général', 'Sans catégorie']);
    expect(within(screen.getByRole('region', { name: 'Sans catégorie' })).getByText('libre')).toBeInTheDocument();
  });

  test('a filter with no match shows "Aucun canal trouvé"; an empty server invites to create one', async () => {
    serve({ channels: [ch('1', 'général', 'text')] });
    const { unmount } = renderSidebar();
    await userEvent.type(await screen.findByRole('searchbox', { name: 'Filtrer les canaux…' }), 'zzz');
    expect(screen.getByText('Aucun canal trouvé')).toBeInTheDocument();
    expect(screen.queryAllByRole('region')).toHaveLength(0);
    unmount();
    serve({ channels: [] });
    renderSidebar();
    expect(await screen.findByText('Aucun canal — crée-en un !')).toBeInTheDocument();
  });
});

test('collapsing a group hides its channels and is remembered in qn_collapsed_cats', async () => {
  serve({ channels: [ch('2', 'général', 'text', '4')], categories: [{ id: '4', name: 'Général', position: 0 }] });
  const { unmount } = renderSidebar();
  const header = await screen.findByRole('button', { name: 'Général', expanded: true });
  await userEvent.click(header);
  expect(screen.queryByText('général')).not.toBeInTheDocument();
  expect(JSON.parse(localStorage.getItem('qn_collapsed_cats')!)).toEqual({ '4': true });
  unmount();
  renderSidebar();
  expect(await screen.findByRole('button', { name: 'Général', expanded: false })).toBeInTheDocument();
  expect(screen.queryByText('général')).not.toBeInTheDocument();
  // keyboard toggles it back
  screen.getByRole('button', { name: 'Général' }).focus();
  await userEvent.keyboard('{Enter}');
  expect(screen.getByText('général')).toBeInTheDocument();
});

describe('context menus follow the owner-or-administrator gate', () => {
  const channels = [ch('2', 'général', 'text', '4'), ch('3', 'vieux', 'text', '4', { archived: true })];
  const categories = [{ id: '4', name: 'Général', position: 0 }];
  const menuOf = async (name: string) => {
    fireEvent.contextMenu(await screen.findByText(name));
    return within(screen.getByRole('menu')).getAllByRole('menuitem').map((m) => m.textContent);
  };

  const everyone = ['Marquer comme lu', 'Désactiver les notifications', 'Copier le lien'];
  test.each([
    ['a plain member', { owner: '1' }, everyone, ['Créer un canal'], false],
    ['the owner', { owner: '2' }, [...everyone, 'Paramètres du canal', 'Masquer le canal', 'Archiver', 'Supprimer le canal'], ['Créer un canal', 'Supprimer la catégorie'], true],
    [
      'a holder of MANAGE_CHANNELS',
      { owner: '1', roles: [{ id: '9', name: 'Admin', permissions: '524288', position: 1, is_everyone: false }], myRoles: ['9'] },
      [...everyone, 'Paramètres du canal', 'Masquer le canal', 'Archiver', 'Supprimer le canal'],
      ['Créer un canal', 'Supprimer la catégorie'],
      true,
    ],
    [
      'a holder of only MANAGE_MESSAGES',
      { owner: '1', roles: [{ id: '9', name: 'Modérateur', permissions: 4194304, position: 1, is_everyone: false }], myRoles: ['9'] },
      everyone,
      ['Créer un canal'],
      false,
    ],
  ])('%s', async (_who, extra, channelItems, categoryItems, seesArchived) => {
    serve({ channels, categories, ...extra });
    renderSidebar();
    expect(await menuOf('général')).toEqual(channelItems);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Général' }));
    expect(within(screen.getByRole('menu')).getAllByRole('menuitem').map((m) => m.textContent)).toEqual(categoryItems);
    expect(screen.queryByRole('region', { name: 'Archivés' }) !== null).toBe(seesArchived);
  });
});

describe('row marks and prefetch', () => {
  test('typing dots and the pending-draft mark show on channels that are not open', async () => {
    serve({ channels: [ch('2', 'général', 'text'), ch('3', 'annonces', 'text')] });
    useMessageStore.getState().setTyping('2', '7', 'carol');
    useMessageStore.getState().setTyping('3', '7', 'carol');
    useDraftsStore.getState().setDraft('2', 'à finir');
    useDraftsStore.getState().setDraft('3', 'aussi');
    renderSidebar('/servers/1/channels/3');
    const row = (name: string) => screen.getByText(name).closest('li')!;
    await screen.findByText('général');
    expect(row('général').querySelector('.qn-dots')).not.toBeNull();
    expect(within(row('général')).getByLabelText('Brouillon en attente')).toBeInTheDocument();
    expect(row('annonces').querySelector('.qn-dots')).toBeNull();
    expect(within(row('annonces')).queryByLabelText('Brouillon en attente')).toBeNull();
    useMessageStore.getState().reset();
    useDraftsStore.getState().clearDraft('2');
    useDraftsStore.getState().clearDraft('3');
  });

  test('pointing at a channel that is not open fetches its newest page once', async () => {
    serve({ channels: [ch('2', 'général', 'text'), ch('3', 'annonces', 'text')] });
    const asked: string[] = [];
    service.use(
      http.get(`${API}/servers/1/channels/:cid/messages`, ({ params }) => {
        asked.push(String(params.cid));
        return HttpResponse.json([]);
      }),
    );
    renderSidebar('/servers/1/channels/3');
    const general = await screen.findByRole('button', { name: /général/ });
    fireEvent.pointerEnter(general);
    fireEvent.pointerEnter(general);
    fireEvent.pointerEnter(screen.getByRole('button', { name: /annonces/ }));
    await vi.waitFor(() => expect(asked).toEqual(['2']));
  });
});

describe('voice rows', () => {
  test('participants, count against the limit, LIVE with its watch button, and my connected dot', async () => {
    const { useVoiceStore } = await import('../voice');
    serve({ channels: [ch('7', 'général', 'text'), ch('10', 'Salon vocal', 'voice', null, { user_limit: 5 }), ch('11', 'Vide', 'voice', null, { user_limit: 2 })] });
    useVoiceStore.setState({
      joined: true,
      channelId: '10',
      roomParticipants: {
        '10': [
          { userId: '1', username: 'alice', avatar: null, muted: true, video: false, screen: true },
          { userId: '2', username: 'bob', avatar: null, muted: false, video: true, screen: false },
        ],
      },
      activeStreams: { '1': { userId: '1', username: 'alice', channelId: '10' } },
    });
    try {
      renderSidebar();
      const room = await screen.findByRole('list', { name: 'Participants de Salon vocal' });
      const rows = within(room).getAllByRole('listitem');
      expect(rows.map((r) => r.textContent)).toEqual(['Aalice', 'Bbob', 'alice est en live']);
      expect(within(rows[0]!).getByLabelText('Micro coupé')).toBeInTheDocument();
      expect(within(rows[0]!).getByLabelText("Partage d'écran")).toBeInTheDocument();
      expect(within(rows[1]!).getByLabelText('Caméra active')).toBeInTheDocument();
      expect(within(room).getByRole('button', { name: 'alice est en live' })).toHaveAttribute('title', 'Regarder le live de alice');
      const salon = screen.getByRole('button', { name: /Salon vocal/ });
      expect(within(salon).getByText('2/5')).toBeInTheDocument();
      expect(within(salon).getByText('LIVE')).toBeInTheDocument();
      expect(within(salon).getByLabelText('Connecté')).toBeInTheDocument();
      const empty = screen.getByRole('button', { name: /Vide/ });
      expect(within(empty).getByText('0/2')).toBeInTheDocument();
      expect(within(empty).queryByText('LIVE')).toBeNull();
      expect(within(empty).queryByLabelText('Connecté')).toBeNull();
    } finally {
      useVoiceStore.setState({ joined: false, channelId: null, roomParticipants: {}, activeStreams: {} });
    }
  });
});

describe('voice events of the shown server', () => {
  test('VOICE_REDIRECT joins the sub-channel and says so; a refused join toasts its reason once', async () => {
    const toast = (await import('react-hot-toast')).default;
    const { useVoiceStore } = await import('../voice');
    const { useGatewayStore } = await import('../core/gateway/gateway');
    const join = vi.spyOn(useVoiceStore.getState(), 'join').mockResolvedValue();
    useVoiceStore.setState({ join });
    const success = vi.spyOn(toast, 'success');
    const error = vi.spyOn(toast, 'error');
    serve({ channels: [ch('10', 'Salon vocal', 'voice')] });
    renderSidebar();
    await screen.findByRole('button', { name: /Salon vocal/ });
    const emit = (m: Record<string, unknown>) => useGatewayStore.getState().handlers.get(String(m.type))?.forEach((h) => h(m as never));
    emit({ type: 'VOICE_REDIRECT', channel_id: 55 });
    expect(join).toHaveBeenCalledWith('55', '1');
    expect(success).toHaveBeenCalledWith('Redirigé vers un sous-canal vocal');
    emit({ type: 'VOICE_JOIN_ERROR', reason: 'channel_full', current: 3, limit: 3 });
    emit({ type: 'VOICE_JOIN_ERROR', reason: 'not_found' });
    expect(error.mock.calls).toEqual([['Canal plein (3/3 places)', { id: 'Canal plein (3/3 places)' }]]);
  });
});
