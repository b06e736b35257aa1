import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import toast from 'react-hot-toast';
import { enterDesktopHost, mockService } from '../../test/msw';
import { useGatewayStore } from '../../core/gateway/gateway';
import ThreadPanel, { type ThreadTarget } from './ThreadPanel';

const service = mockService();
const CH = `${__SERVICE_ORIGIN__}/api/servers/1/channels/7`;
const thread = (over: Record<string, unknown> = {}) => ({
  id: 't1',
  title: 'Tests de la version',
  parent_message_id: 'm1',
  creator_username: 'bob',
  message_count: 1,
  unread_count: 0,
  last_activity: '2026-12-14T10:00:00Z',
  locked: false,
  archived: false,
  ...over,
});
const msg = { id: 'x1', author_id: '2', author: { username: 'bob', avatar: null }, content: 'Salut', created_at: '2026-12-14T10:00:00Z', edited_at: null, reactions: [] };

function show(target: ThreadTarget, onSelect = vi.fn()) {
  enterDesktopHost();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter>
        <ThreadPanel serverId="1" channelId="7" meId="1" target={target} onSelect={onSelect} onClose={vi.fn()} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return onSelect;
}

const emit = (m: Record<string, unknown>) => act(() => useGatewayStore.getState().handlers.get(String(m.type))?.forEach((h) => h(m as never)));

afterEach(() => vi.useRealTimers());

describe('thread panel', () => {
  test('a message without a thread: "Pas encore de thread", and the first text creates it linked to the message', async () => {
    let body: unknown;
    service.use(
      http.get(`${CH}/threads`, () => HttpResponse.json([])),
      http.post(`${CH}/threads`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ thread: thread({ id: 't9' }) }, { status: 201 });
      }),
    );
    const onSelect = show({ messageId: 'm5' });
    expect(await screen.findByText('Pas encore de thread')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '+ Créer un thread depuis ce message' }));
    expect(screen.getByText('Ou écrivez directement votre premier message ci-dessous')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('textbox', { name: 'Premier message du thread' }), '  On teste ?  {Enter}');
    await vi.waitFor(() => expect(onSelect).toHaveBeenCalledWith({ threadId: 't9', messageId: 'm5' }));
    expect(body).toEqual({ first_message: 'On teste ?', parent_message_id: 'm5' });
  });

  test('the thread of a message is found by its parent; an archived one shows the read-only texts instead of the composer', async () => {
    service.use(
      http.get(`${CH}/threads`, () => HttpResponse.json([thread({ id: 'other', parent_message_id: 'm0' }), thread({ archived: true })])),
      http.get(`${CH}/threads/t1/messages`, () => HttpResponse.json([msg])),
    );
    show({ messageId: 'm1' });
    expect(await screen.findByText('Salut')).toBeInTheDocument();
    expect(screen.getByText('Ce fil est archivé.')).toBeInTheDocument();
    expect(screen.getByText(/Fil archivé — lecture seule\./)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Désarchiver le fil' })).toBeInTheDocument();
    expect(screen.queryByRole('textbox', { name: 'Répondre au fil' })).toBeNull();
  });

  test('typing is sent at most every 2 s; a remote name stays 3 s after its last event', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    service.use(
      http.get(`${CH}/threads`, () => HttpResponse.json([thread()])),
      http.get(`${CH}/threads/t1/messages`, () => HttpResponse.json([msg])),
    );
    const send = vi.fn();
    useGatewayStore.setState({ send });
    show({ threadId: 't1' });
    const box = await screen.findByRole('textbox', { name: 'Répondre au fil' });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.type(box, 'abc');
    expect(send).toHaveBeenCalledTimes(1);
    expect(send).toHaveBeenCalledWith({ type: 'THREAD_TYPING', thread_id: 't1', server_id: '1' });
    act(() => void vi.advanceTimersByTime(2000));
    await user.type(box, 'd');
    expect(send).toHaveBeenCalledTimes(2);

    emit({ type: 'THREAD_TYPING', thread_id: 't1', user_id: '2', username: 'bob' });
    emit({ type: 'THREAD_TYPING', thread_id: 'other', user_id: '3', username: 'carol' });
    emit({ type: 'THREAD_TYPING', thread_id: 't1', user_id: '1', username: 'alice' });
    expect(screen.getByText('bob écrit…')).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(2999));
    expect(screen.getByText('bob écrit…')).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByText('bob écrit…')).toBeNull();
  });

  test('more than 4000 characters is refused before sending', async () => {
    let posted = false;
    service.use(
      http.get(`${CH}/threads`, () => HttpResponse.json([thread()])),
      http.get(`${CH}/threads/t1/messages`, () => HttpResponse.json([msg])),
      http.post(`${CH}/threads/t1/messages`, () => ((posted = true), HttpResponse.json({}))),
    );
    useGatewayStore.setState({ send: vi.fn() });
    const error = vi.spyOn(toast, 'error');
    show({ threadId: 't1' });
    const box = await screen.findByRole('textbox', { name: 'Répondre au fil' });
    // the previous test left an unsent text in this thread: it is kept for the page's life
    await vi.waitFor(() => expect(box).toHaveValue('abcd'));
    await userEvent.clear(box);
    await userEvent.paste(` ${'x'.repeat(4001)} `);
    await userEvent.keyboard('{Enter}');
    expect(error).toHaveBeenCalledWith('Message trop long : 4001/4000 caractères');
    expect(posted).toBe(false);
    expect(box).toHaveValue(` ${'x'.repeat(4001)} `);
  });
});
