import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../core/session/authStore';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useDraftsStore, useMessageStore } from '../messaging';
import { enterDesktopHost, mockService } from '../test/msw';
import { currentPath, renderApp } from '../test/renderApp';
import type { ConversationEntry, DirectMessage } from './dmModel';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
const calls: { method: string; path: string; body: unknown }[] = [];
const sent: GatewayMessage[] = [];
const realSend = useGatewayStore.getState().send;

server.events.on('request:start', async ({ request }) => {
  if (request.method === 'GET') return;
  const text = await request.clone().text();
  calls.push({ method: request.method, path: new URL(request.url).pathname.replace('/api', ''), body: text ? JSON.parse(text) : null });
});

/** Hands a gateway frame to every handler registered for its type, as the socket would. */
const emit = (msg: GatewayMessage) => act(() => (useGatewayStore.getState().handlers.get(msg.type) ?? []).forEach((h) => h(msg)));

const dms: ConversationEntry[] = [
  { id: 'd1', username: 'bob', other_user_id: 'u2', status: 'online', last_message_at: new Date(Date.now() - 5 * 60_000).toISOString(), last_message_content: '**salut**' },
  { id: 'g1', is_group: true, name: 'Annual', member_count: 3, last_message_content: null },
  { id: 'd2', username: 'Joanna', other_user_id: 'u3', status: 'idle', last_message_content: '' },
  { id: 'd3', username: 'Hannah', other_user_id: 'u4', is_archived: true, last_message_content: null },
  { id: 'd4', username: 'zed', other_user_id: 'u5', is_muted: true, last_message_content: null },
];

const dm = (n: number, over: Partial<DirectMessage> = {}): DirectMessage => ({
  id: `m${n}`,
  sender_id: n % 2 ? 'u2' : 'u1',
  sender_username: n % 2 ? 'bob' : 'alice',
  content: `message ${n}`,
  created_at: new Date(Date.UTC(2026, 5, 1, 10, n)).toISOString(),
  ...over,
});

beforeEach(() => {
  calls.length = 0;
  sent.length = 0;
  useAuthStore.setState({ user: null, loading: true });
  useMessageStore.getState().reset();
  useUnreadStore.getState().clear();
  useDraftsStore.setState({ drafts: {} });
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
  enterDesktopHost();
  localStorage.setItem('access_token', 'a');
  localStorage.setItem('qn_onboarding_done', 'true');
  server.use(
    http.get(`${API}/users/me`, () => HttpResponse.json({ id: 'u1', username: 'alice' })),
    http.get(`${API}/user/settings`, () => HttpResponse.json({})),
    http.post(`${API}/auth/ws-ticket`, () => HttpResponse.json({ error: 'Indisponible' }, { status: 503 })),
    http.get(`${API}/servers`, () => HttpResponse.json([])),
    http.get(`${API}/friends/*`, () => HttpResponse.json([])),
    http.get(`${API}/user/*`, () => HttpResponse.json([])),
    http.get(`${API}/unread`, () => HttpResponse.json([])),
    http.get(`${API}/dms`, () => HttpResponse.json(dms)),
    http.get(`${API}/dms/d1/messages`, () => HttpResponse.json([dm(1), dm(2), dm(3)])),
    http.get(`${API}/dms/d1/pins`, () => HttpResponse.json([{ id: 'p1', message_id: 'm2', message: { sender_name: 'alice', content: 'message 2', created_at: dm(2).created_at } }])),
    http.post(`${API}/dms/d1/read`, () => HttpResponse.json({ ok: true })),
    http.patch(`${API}/dms/:id/settings`, () => HttpResponse.json({ ok: true })),
  );
});
afterEach(() => useGatewayStore.setState({ send: realSend }));

const nav = () => screen.getByRole('region', { name: 'Messages directs' });
const rowOf = (name: string) => within(nav()).getByText(name).closest('a')!;

describe('conversation list', () => {
  test('rows, sections and marks', async () => {
    server.use(http.get(`${API}/unread`, () => HttpResponse.json([{ channel_id: 'd2', count: 120, server_id: null }])));
    useDraftsStore.getState().setDraft('d1', 'à finir');
    renderApp('/friends');
    await within(await screen.findByRole('region', { name: 'Messages directs' })).findByText('bob');
    expect(within(nav()).getByRole('heading', { name: 'Groupes' })).toBeInTheDocument();
    expect(within(nav()).getByRole('heading', { name: 'Directs' })).toBeInTheDocument();
    expect(within(rowOf('bob')).getByText('salut')).toBeInTheDocument();
    expect(within(rowOf('bob')).getByText('5m')).toBeInTheDocument();
    expect(within(rowOf('bob')).getByRole('img', { name: 'Brouillon en attente' })).toBeInTheDocument();
    expect(within(rowOf('Annual')).getByText('3 membres')).toBeInTheDocument();
    expect(within(rowOf('Joanna')).getByText('📎 Pièce jointe')).toBeInTheDocument();
    expect(await within(rowOf('Joanna')).findByRole('status', { name: '120 messages non lus' })).toHaveTextContent('99+');
    expect(within(rowOf('zed')).getByText('Hors ligne')).toBeInTheDocument();
    expect(within(rowOf('zed')).getByRole('img', { name: 'Notifications désactivées' })).toBeInTheDocument();
    expect(within(nav()).queryByText('Hannah')).not.toBeInTheDocument();
    expect(rowOf('bob')).toHaveAttribute('href', '/dms/d1');
    expect(rowOf('Annual')).toHaveAttribute('href', '/dms/groups/g1');
  });

  test('filter, archived toggle and unarchiving', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    await within(await screen.findByRole('region', { name: 'Messages directs' })).findByText('bob');
    const filter = within(nav()).getByRole('searchbox', { name: 'Filtrer les conversations' });
    await user.type(filter, 'ann');
    expect(within(nav()).getByText('Joanna')).toBeInTheDocument();
    expect(within(nav()).getByText('Annual')).toBeInTheDocument();
    expect(within(nav()).queryByText('bob')).not.toBeInTheDocument();
    await user.click(within(nav()).getByRole('button', { name: 'Archivées (1)' }));
    await user.click(within(nav()).getByRole('button', { name: 'Désarchiver' }));
    expect(await screen.findByText('Conversation désarchivée')).toBeInTheDocument();
    expect(calls).toContainEqual({ method: 'PATCH', path: '/dms/d3/settings', body: { archived: false } });

    await user.clear(filter);
    await user.type(filter, 'xyz');
    expect(within(nav()).getByText('Aucune conversation trouvée')).toBeInTheDocument();
    await user.click(within(nav()).getByRole('button', { name: 'Effacer le filtre' }));
    expect(within(nav()).getByText('bob')).toBeInTheDocument();
  });

  test('context menu: mute, archive, profile', async () => {
    const user = userEvent.setup();
    renderApp('/friends');
    await within(await screen.findByRole('region', { name: 'Messages directs' })).findByText('bob');
    fireEvent.contextMenu(rowOf('bob'));
    await user.click(screen.getByRole('menuitem', { name: 'Désactiver les notifs' }));
    await waitFor(() => expect(calls).toContainEqual({ method: 'PATCH', path: '/dms/d1/settings', body: { muted: true } }));
    fireEvent.contextMenu(rowOf('zed'));
    expect(screen.getByRole('menuitem', { name: 'Réactiver les notifs' })).toBeInTheDocument();
    await user.click(screen.getByRole('menuitem', { name: 'Archiver la conversation' }));
    await waitFor(() => expect(calls).toContainEqual({ method: 'PATCH', path: '/dms/d4/settings', body: { archived: true } }));
    fireEvent.contextMenu(rowOf('bob'));
    await user.click(screen.getByRole('menuitem', { name: 'Voir le profil' }));
    expect(currentPath.value).toBe('/users/u2');
  });

  test('a failed setting change says so', async () => {
    server.use(http.patch(`${API}/dms/:id/settings`, () => HttpResponse.json({ error: 'Non' }, { status: 500 })));
    const user = userEvent.setup();
    renderApp('/friends');
    await within(await screen.findByRole('region', { name: 'Messages directs' })).findByText('bob');
    fireEvent.contextMenu(rowOf('bob'));
    await user.click(screen.getByRole('menuitem', { name: 'Désactiver les notifs' }));
    expect(await screen.findByText('Erreur')).toBeInTheDocument();
  });
});

const page = () => screen.getByRole('region', { name: '@bob' });
const log = () => within(page()).getByRole('log', { name: 'Historique des messages' });

describe('conversation page', () => {
  test('opens with the partner, history, pins, read marking and the first read notice', async () => {
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    expect(within(page()).getByRole('heading', { name: 'bob' })).toBeInTheDocument();
    expect(within(page()).getByText('En ligne')).toBeInTheDocument();
    await waitFor(() => expect(document.title).toBe('@bob | Quillnest'));
    await waitFor(() => expect(useMessageStore.getState().messagesByChannel.d1?.find((m) => m.id === 'm2')?.pinned).toBe(true));
    expect(useMessageStore.getState().messagesByChannel.d1?.find((m) => m.id === 'm1')?.pinned).toBe(false);
    expect(sent).toContainEqual({ type: 'DM_READ', message_id: 'm3', conversation_id: 'd1' });
    await waitFor(() => expect(calls.filter((c) => c.path === '/dms/d1/read')).toHaveLength(1));
    act(() => void window.dispatchEvent(new Event('focus')));
    await waitFor(() => expect(calls.filter((c) => c.path === '/dms/d1/read')).toHaveLength(2));
    expect(within(page()).getByRole('textbox', { name: 'Message @bob' })).toBeInTheDocument();
  });

  test('live events: messages, files announced later, edits, deletions, reactions', async () => {
    server.use(http.get(`${API}/dms/d1/messages`, () => HttpResponse.json([dm(1), dm(2), dm(3)]), { once: true }));
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    emit({ type: 'DM_MESSAGE', dm_id: 'd1', message: { id: 'm4', sender_id: 'u2', content: 'en direct' } });
    expect(await within(log()).findByText('en direct')).toBeInTheDocument();
    emit({ type: 'DM_MESSAGE', dm_id: 'd2', message: { id: 'x', sender_id: 'u3', content: 'ailleurs' } });

    // announced with files still to come: shown only once the files are there, fetched again
    const withFile = dm(5, { content: 'avec fichier', attachments: [{ id: 'a1', url: '/f/a1', filename: 'plan.pdf', content_type: 'application/pdf', size: 10 }] });
    server.use(http.get(`${API}/dms/d1/messages`, () => HttpResponse.json([dm(1), dm(2), dm(3), withFile])));
    emit({ type: 'DM_MESSAGE', dm_id: 'd1', pending_attachments: true, message: { id: 'm5', sender_id: 'u2', content: 'avec fichier' } });
    expect(within(log()).queryByText('avec fichier')).not.toBeInTheDocument();
    emit({ type: 'DM_ATTACHMENT_ADDED', dm_id: 'd1', message_id: 'm5', attachments: withFile.attachments });
    expect(await within(log()).findByText('avec fichier')).toBeInTheDocument();
    expect(useMessageStore.getState().messagesByChannel.d1?.find((m) => m.id === 'm5')?.attachments).toHaveLength(1);

    emit({ type: 'DM_MESSAGE_UPDATE', dm_id: 'd1', message_id: 'm1', content: 'corrigé', edited_at: '2026-06-01T11:00:00Z' });
    expect(await within(log()).findByText('corrigé')).toBeInTheDocument();
    emit({ type: 'DM_MESSAGE_DELETE', dm_id: 'd1', message_id: 'm3' });
    await waitFor(() => expect(within(log()).queryByText('message 3')).not.toBeInTheDocument());
    emit({ type: 'DM_REACTION_TOGGLE', dm_id: 'd1', message_id: 'm2', emoji: '👍', user_id: 'u1', added: true });
    expect(useMessageStore.getState().messagesByChannel.d1?.find((m) => m.id === 'm2')?.reactions).toEqual([{ emoji: '👍', count: 1, me: true }]);
    emit({ type: 'DM_REACTION_TOGGLE', dm_id: 'd1', message_id: 'm2', emoji: '👍', user_id: 'u1', added: false });
    expect(useMessageStore.getState().messagesByChannel.d1?.find((m) => m.id === 'm2')?.reactions).toEqual([]);
    expect(useMessageStore.getState().messagesByChannel.d1?.some((m) => m.id === 'x')).toBe(false);
  });

  test('receipts bar and typing line', async () => {
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    emit({ type: 'DM_READ_RECEIPT', conversation_id: 'd1', message_id: 'm3', user_id: 'u2', username: 'bob' });
    emit({ type: 'DM_READ_RECEIPT', conversation_id: 'd1', message_id: 'm3', user_id: 'u2', username: 'bob' });
    emit({ type: 'DM_READ_RECEIPT', conversation_id: 'd1', message_id: 'm3', user_id: 'u1', username: 'alice' });
    expect(within(page()).getAllByRole('img', { name: /^Lu par/ }).map((e) => e.getAttribute('aria-label'))).toEqual(['Lu par bob']);
    emit({ type: 'DM_READ', dm_id: 'd1', user_id: 'u9abcdef' });
    expect(within(page()).getByRole('img', { name: 'Lu par u9ab' })).toBeInTheDocument();

    emit({ type: 'TYPING', conversation_id: 'd1', user_id: 'u2', username: 'bob' });
    emit({ type: 'TYPING', conversation_id: 'd1', user_id: 'u1', username: 'alice' });
    expect(within(page()).getByText("bob est en train d'écrire...")).toBeInTheDocument();
  });

  test('sending: the message appears; a refused one goes back to the draft', async () => {
    let answer: () => Response = () => HttpResponse.json(dm(6, { sender_id: 'u1', sender_username: undefined, content: 'bonjour bob' }));
    server.use(http.post(`${API}/dms/d1/messages`, () => answer()));
    const user = userEvent.setup();
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    const box = within(page()).getByRole('textbox', { name: 'Message @bob' });
    await user.type(box, 'bonjour bob{Enter}');
    expect(await within(log()).findByText('bonjour bob')).toBeInTheDocument();
    expect(calls).toContainEqual({ method: 'POST', path: '/dms/d1/messages', body: { content: 'bonjour bob', reply_to: null, has_attachments: false } });
    expect(useMessageStore.getState().messagesByChannel.d1?.at(-1)).toMatchObject({ id: 'm6', author_username: 'alice', edited_at: null });
    await waitFor(() => expect(sent).toContainEqual({ type: 'DM_READ', message_id: 'm6', conversation_id: 'd1' }));

    answer = () => HttpResponse.json({ error: 'Bloqué' }, { status: 403 });
    await user.type(box, 'pas parti{Enter}');
    expect(await screen.findByText('Envoi impossible')).toBeInTheDocument();
    expect(useDraftsStore.getState().drafts.d1).toBe('pas parti');
  });

  test('a highlight of a vanished message falls back to the latest page with the context bar', async () => {
    server.use(http.get(`${API}/dms/d1/messages`, ({ request }) => HttpResponse.json(new URL(request.url).searchParams.get('around') ? [] : [dm(1), dm(2)])));
    const user = userEvent.setup();
    renderApp('/dms/d1?highlight=gone');
    expect(await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 2')).toBeInTheDocument();
    await user.click(within(page()).getByRole('button', { name: 'Voir les derniers messages →' }));
    expect(currentPath.value).toBe('/dms/d1');
  });

  test('pins panel: entries, unpin with its toast', async () => {
    server.use(http.delete(`${API}/dms/d1/pins/m2`, () => HttpResponse.json({ ok: true })));
    const user = userEvent.setup();
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    await user.click(within(page()).getByRole('button', { name: 'Messages épinglés' }));
    const panel = await screen.findByRole('complementary', { name: 'Messages épinglés' });
    expect(within(panel).getByRole('heading', { name: 'Messages épinglés — 1' })).toBeInTheDocument();
    await user.click(within(panel).getByRole('button', { name: 'Désépingler' }));
    expect(await screen.findByText('Message désépinglé')).toBeInTheDocument();
    expect(calls).toContainEqual({ method: 'DELETE', path: '/dms/d1/pins/m2', body: null });
  });

  test('search panel: named for direct messages; Escape in another field only leaves it, elsewhere closes the panel', async () => {
    const user = userEvent.setup();
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await user.click(within(page()).getByRole('button', { name: 'Rechercher dans la conversation' }));
    const panel = await screen.findByRole('complementary', { name: 'Rechercher' });
    expect(within(panel).getByRole('searchbox', { name: 'Rechercher des messages dans #Messages directs' })).toHaveFocus();
    const composer = within(page()).getByRole('textbox', { name: 'Message @bob' });
    await user.click(composer);
    await user.keyboard('{Escape}');
    expect(composer).not.toHaveFocus();
    expect(panel).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('complementary', { name: 'Rechercher' })).toBeNull();
  });

  test('typing notices go for key presses in the conversation area', async () => {
    const user = userEvent.setup();
    renderApp('/dms/d1');
    await within(await screen.findByRole('log', { name: 'Historique des messages' })).findByText('message 3');
    await screen.findByRole('region', { name: '@bob' });
    await user.type(within(page()).getByRole('textbox', { name: 'Message @bob' }), 'abc');
    await waitFor(() => expect(sent.filter((m) => m.type === 'TYPING')).toEqual([{ type: 'TYPING', conversation_id: 'd1' }]));
  });
});
