import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useGatewayStore, type GatewayMessage } from '../../core/gateway/gateway';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { useDraftsStore, useMessageStore } from '../../messaging';
import { enterDesktopHost, mockService } from '../../test/msw';
import { currentPath, renderApp } from '../../test/renderApp';
import type { GroupMessage } from './groupModel';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const calls: { method: string; path: string; body: unknown }[] = [];
const realSend = useGatewayStore.getState().send;

server.events.on('request:start', async ({ request }) => {
  if (request.method === 'GET') return;
  const text = await request.clone().text();
  calls.push({ method: request.method, path: new URL(request.url).pathname.replace('/api', ''), body: text ? JSON.parse(text) : null });
});

const emit = (msg: GatewayMessage) => act(() => (useGatewayStore.getState().handlers.get(msg.type) ?? []).forEach((h) => h(msg)));

const friends = Array.from({ length: 11 }, (_, i) => ({ id: `u${i + 10}`, username: `ami${i + 1}` }));
const message = (n: number, over: Partial<GroupMessage> = {}): GroupMessage => ({
  id: `m${n}`,
  sender_id: n % 2 ? 'u2' : 'u1',
  sender_username: n % 2 ? 'bob' : 'alice',
  content: `message ${n}`,
  created_at: new Date(Date.UTC(2026, 5, 1, 10, n)).toISOString(),
  reactions: [],
  attachments: [],
  ...over,
});
const group = {
  id: 'g1',
  name: 'Projet Quillnest',
  members: [
    { id: 'u1', username: 'alice', status: 'online' },
    { id: 'u2', username: 'bob', status: 'dnd' },
    { id: 'u3', username: 'carol', status: 'offline' },
  ],
};

beforeEach(() => {
  calls.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  useMessageStore.getState().reset();
  useUnreadStore.getState().clear();
  useDraftsStore.setState({ drafts: {} });
  useGatewayStore.setState({ send: () => {} });
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: 'u1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/servers`, () => HttpResponse.json([])),
    http.get(`${API}/friends`, ({ request }) => {
      const q = new URL(request.url).searchParams.get('q') ?? '';
      return HttpResponse.json(friends.filter((f) => f.username.includes(q)));
    }),
    http.get(`${API}/friends/*`, () => HttpResponse.json([])),
    http.get(`${API}/user/*`, () => HttpResponse.json([])),
    http.get(`${API}/unread`, () => HttpResponse.json([])),
    http.get(`${API}/dms`, () => HttpResponse.json([{ id: 'g1', is_group: true, name: 'Projet Quillnest', member_count: 3 }])),
    http.get(`${API}/dms/groups/g1`, () => HttpResponse.json(group)),
    http.get(`${API}/dms/groups/g1/messages`, () => HttpResponse.json(Array.from({ length: 50 }, (_, i) => message(i + 1)))),
    http.post(`${API}/dms/groups/g1/read`, () => HttpResponse.json({ ok: true })),
    http.post(`${API}/dms/groups/g1/leave`, () => HttpResponse.json({ ok: true })),
  );
});
afterEach(() => useGatewayStore.setState({ send: realSend }));

async function openDialog() {
  const user = userEvent.setup();
  renderApp('/friends');
  const nav = await screen.findByRole('region', { name: 'Messages directs' });
  await user.click(within(nav).getByRole('button', { name: 'Nouveau groupe' }));
  const dialog = await screen.findByRole('dialog', { name: 'Nouveau groupe (max 10)' });
  await within(dialog).findByText('ami11');
  return { user, dialog };
}

describe('creation dialog', () => {
  test('one friend keeps it disabled; the 11th is ignored; the chips take friends back out', async () => {
    const { user, dialog } = await openDialog();
    const list = within(dialog).getByRole('list', { name: 'Amis' });
    const pick = (name: string) => fireEvent.click(within(list).getByText(name));
    pick('ami1');
    expect(within(dialog).getByRole('button', { name: 'Créer (1 membres)' })).toBeDisabled();
    for (let i = 2; i <= 11; i++) pick(`ami${i}`);
    expect(within(dialog).getByRole('button', { name: 'Créer (10 membres)' })).toBeEnabled();
    expect(within(list).getByRole('button', { name: 'ami11' })).toHaveAttribute('aria-pressed', 'false');
    await user.click(within(dialog).getByRole('button', { name: 'Retirer ami3' }));
    expect(within(dialog).getByRole('button', { name: 'Créer (9 membres)' })).toBeEnabled();
    expect(within(list).getByRole('button', { name: 'ami3' })).toHaveAttribute('aria-pressed', 'false');
  });

  test('a refusal shows the service’s text and keeps the dialog; a success opens the new group', async () => {
    let answer = HttpResponse.json({ error: 'Impossible de réunir des utilisateurs bloqués' }, { status: 403 });
    server.use(http.post(`${API}/dms/group`, () => answer));
    const { user, dialog } = await openDialog();
    await user.type(within(dialog).getByRole('searchbox', { name: 'Chercher des amis' }), 'ami1');
    const list = within(dialog).getByRole('list', { name: 'Amis' });
    await waitFor(() => expect(within(list).queryByRole('button', { name: 'ami2' })).not.toBeInTheDocument());
    await user.click(within(list).getByRole('button', { name: 'ami1' }));
    await user.click(within(list).getByRole('button', { name: 'ami10' }));
    await user.click(within(dialog).getByRole('button', { name: 'Créer (2 membres)' }));
    expect(await screen.findByText('Impossible de réunir des utilisateurs bloqués')).toBeInTheDocument();
    expect(dialog).toBeInTheDocument();
    expect(calls).toContainEqual({ method: 'POST', path: '/dms/group', body: { user_ids: ['u10', 'u19'] } });

    answer = HttpResponse.json({ dm_id: 'g7' }, { status: 201 });
    server.use(http.get(`${API}/dms/groups/g7`, () => HttpResponse.json({ ...group, id: 'g7', name: 'Nouveau' })));
    await user.click(within(dialog).getByRole('button', { name: 'Créer (2 membres)' }));
    await waitFor(() => expect(currentPath.value).toBe('/dms/groups/g7'));
    expect(screen.queryByRole('dialog', { name: 'Nouveau groupe (max 10)' })).not.toBeInTheDocument();
  });
});

describe('group page', () => {
  test('opening with 3 unread out of 50 puts the marker above the 48th message and resets the count', async () => {
    server.use(http.get(`${API}/unread`, () => HttpResponse.json([{ channel_id: 'g1', server_id: null, count: 3 }])));
    renderApp('/friends');
    const nav = await screen.findByRole('region', { name: 'Messages directs' });
    await within(nav).findByRole('status', { name: '3 messages non lus' });
    fireEvent.click(within(nav).getByText('Projet Quillnest'));
    const log = await screen.findByRole('log', { name: 'Messages de Projet Quillnest' });
    await within(log).findByText('message 50');
    const marker = within(log).getByText('Nouveaux messages');
    expect(marker.closest('.qn-gdm-slot')).toHaveTextContent('message 48');
    expect(useUnreadStore.getState().counts.g1 ?? 0).toBe(0);
    expect(calls).toContainEqual({ method: 'POST', path: '/dms/groups/g1/read', body: null });
    expect(document.title).toMatch(/Projet Quillnest \| Quillnest$/);
  });

  test('events: an edit without a time shows "(modifié)", a reaction names its member, my removal leaves for /', async () => {
    server.use(http.get(`${API}/dms/groups/g1/messages`, () => HttpResponse.json([message(48), message(49), message(50)])));
    renderApp('/dms/groups/g1');
    const log = await screen.findByRole('log', { name: 'Messages de Projet Quillnest' });
    await within(log).findByText('message 50');
    emit({ type: 'GROUP_DM_MESSAGE_EDIT', group_id: 'g1', message_id: 'm49', content: 'revu' });
    expect(await within(log).findByText('revu')).toBeInTheDocument();
    expect(within(log).getByText('revu').closest('.qn-gdm-content')).toHaveTextContent('(modifié)');
    emit({ type: 'GROUP_DM_REACTION_TOGGLE', group_id: 'g1', message_id: 'm49', emoji: '🎉', user_id: 'u3', added: true });
    const chip = await waitFor(() => log.querySelector<HTMLElement>('.qn-gdm-chip')!);
    expect(chip).toHaveTextContent('🎉 1');
    expect(chip).toHaveAttribute('title', 'carol');
    emit({ type: 'GROUP_DM_MEMBER_REMOVE', group_id: 'g2', user_id: 'u1' });
    expect(currentPath.value).toBe('/dms/groups/g1');
    emit({ type: 'GROUP_DM_MEMBER_REMOVE', group_id: 'g1', user_id: 'u1' });
    // `/` sends a signed-in user of the desktop host on to /friends
    await waitFor(() => expect(currentPath.value).toMatch(/^\/(friends)?$/));
  });

  test('members panel: status dots and " (moi)"; bubbles: mine without a name, others with theirs', async () => {
    server.use(http.get(`${API}/dms/groups/g1/messages`, () => HttpResponse.json([message(49), message(50)])));
    const user = userEvent.setup();
    renderApp('/dms/groups/g1');
    const log = await screen.findByRole('log', { name: 'Messages de Projet Quillnest' });
    const mine = (await within(log).findByText('message 50')).closest('[data-gdm-row]')!;
    const theirs = within(log).getByText('message 49').closest('[data-gdm-row]')!;
    expect(mine).toHaveClass('qn-gdm-mine');
    expect(mine.querySelector('.qn-gdm-author')).toBeNull();
    expect(theirs.querySelector('.qn-gdm-author')).toHaveTextContent('bob');
    expect(screen.getByText('3 membres', { selector: '.qn-gdm-count' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Membres du groupe' }));
    const panel = screen.getByRole('complementary', { name: 'Membres (3)' });
    expect(within(panel).getByText('alice (moi)')).toBeInTheDocument();
    expect(within(panel).getByText('bob').closest('li')!.querySelector('.qn-status-dnd')).not.toBeNull();
  });

  test('Ctrl+F opens the group search instead of the browser find, and again closes it', async () => {
    server.use(http.get(`${API}/dms/groups/g1/messages`, () => HttpResponse.json([message(50)])));
    renderApp('/dms/groups/g1');
    await screen.findByRole('log', { name: 'Messages de Projet Quillnest' });
    const press = () => {
      const e = new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true, cancelable: true });
      act(() => void window.dispatchEvent(e));
      return e.defaultPrevented;
    };
    expect(press()).toBe(true);
    expect(await screen.findByRole('searchbox', { name: 'Rechercher dans ce groupe' })).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Rechercher dans le groupe' })).toHaveAttribute('aria-pressed', 'true');
    press();
    await waitFor(() => expect(screen.queryByRole('searchbox', { name: 'Rechercher dans ce groupe' })).toBeNull());
  });

  test('a message’s link is on the service’s origin, and such a link in a message opens in place', async () => {
    const link = `${__SERVICE_ORIGIN__}/dms/groups/g1?highlight=m48`;
    server.use(
      http.get(`${API}/dms/groups/g1/messages`, () =>
        HttpResponse.json([message(48), message(49, { content: `revoir ${link}` }), message(50, { content: 'https://elsewhere.example/dms/groups/g1' })]),
      ),
      http.get(`${API}/og`, () => HttpResponse.json({})),
    );
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    renderApp('/dms/groups/g1');
    const log = await screen.findByRole('log', { name: 'Messages de Projet Quillnest' });
    const row = (await within(log).findByText('message 48')).closest<HTMLElement>('[data-gdm-row]')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Copier le lien' }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith(link));

    expect(fireEvent.click(within(log).getByRole('link', { name: 'https://elsewhere.example/dms/groups/g1' }))).toBe(true);
    expect(currentPath.value).toBe('/dms/groups/g1');
    expect(fireEvent.click(within(log).getByRole('link', { name: link }))).toBe(false);
    await waitFor(() => expect(currentPath.value).toBe('/dms/groups/g1?highlight=m48'));
  });

  test('a failed send says so and keeps the text as the group’s draft', async () => {
    server.use(http.post(`${API}/dms/groups/g1/messages`, () => HttpResponse.json({ error: 'non' }, { status: 500 })));
    renderApp('/dms/groups/g1');
    const box = await screen.findByRole('textbox', { name: 'Message dans Projet Quillnest...' });
    fireEvent.change(box, { target: { value: '  à garder  ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(await screen.findByText("Erreur d'envoi")).toBeInTheDocument();
    expect(calls).toContainEqual({ method: 'POST', path: '/dms/groups/g1/messages', body: { content: 'à garder', has_attachments: false, reply_to: null } });
    await waitFor(() => expect(useDraftsStore.getState().drafts.g1).toBe('à garder'));
  });
});

describe('leaving from the conversation list', () => {
  test('asks first, then leaves for /friends without a toast', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    const nav = await screen.findByRole('region', { name: 'Messages directs' });
    const row = (await within(nav).findByText('Projet Quillnest')).closest('a')!;
    fireEvent.contextMenu(row);
    await user.click(await screen.findByRole('menuitem', { name: 'Quitter le groupe' }));
    expect(await screen.findByText('Quitter le groupe "Projet Quillnest" ?')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Quitter' }));
    await waitFor(() => expect(currentPath.value).toBe('/friends'));
    expect(calls).toContainEqual({ method: 'POST', path: '/dms/groups/g1/leave', body: null });
    expect(screen.queryByText('Groupe quitté')).not.toBeInTheDocument();
  });
});
