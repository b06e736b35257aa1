import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { http, HttpResponse } from 'msw';
import { useAuthStore } from '../../core/session/authStore';
import { useMessageStore, type Message } from '../messageStore';
import { mockService } from '../../test/msw';
import { MessageList } from './MessageList';

// Counts how often each row draws its content: a row that re-renders draws it again.
const drawn = new Map<string, number>();
vi.mock('../markdown', () => ({
  MarkdownContent: ({ content }: { content: string }) => {
    drawn.set(content, (drawn.get(content) ?? 0) + 1);
    return <span>{content}</span>;
  },
}));

const server = mockService();
const CH = 'c-memo';
const msg = (id: string, content: string, min: number): Message => ({
  id,
  channel_id: CH,
  author_id: 'u2',
  author_username: 'bob',
  content,
  created_at: new Date(Date.UTC(2026, 2, 1, 8, min)).toISOString(),
});

beforeEach(() => {
  drawn.clear();
  useAuthStore.setState({ user: { id: 'u1', username: 'alice' } });
});
afterEach(() => useMessageStore.getState().clearChannel(CH));

test('translating one message, opening dialogs and a new arrival re-render only the rows concerned', async () => {
  server.use(http.post('/api/messages/a/translate', () => HttpResponse.json({ translated: 'traduit' })));
  useMessageStore.getState().addMessages(CH, [msg('a', 'premier', 0), msg('b', 'second', 30)]);
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queries.setQueryData(['user-settings'], {});
  queries.setQueryData(['custom_emojis', 's1'], []);
  queries.setQueryData(['members_detailed', 's1'], []);
  const noop = vi.fn();
  const ui = (onReply: (m: Message) => void) => (
    <QueryClientProvider client={queries}>
      <MemoryRouter>
        <MessageList channelId={CH} serverId="s1" onDeleteMessage={noop} onEditMessage={noop} onAddReaction={noop} onReply={onReply} onLoadMore={async () => false} />
      </MemoryRouter>
    </QueryClientProvider>
  );
  const view = render(ui(() => {}));
  const before = drawn.get('second');

  // The host hands a new callback on every render; rows must not notice.
  view.rerender(ui(() => {}));
  const row = document.getElementById('msg-a')!;
  fireEvent.mouseEnter(row);
  fireEvent.click(within(row).getByRole('button', { name: 'Traduire en français' }));
  await within(row).findByText('Traduction : traduit');
  fireEvent.contextMenu(row, { clientX: 5, clientY: 5 });
  fireEvent.click(screen.getByRole('menuitem', { name: 'Plus de réactions' }));
  fireEvent.doubleClick(row, { clientX: 5, clientY: 5 });
  act(() => useMessageStore.getState().addMessages(CH, [msg('c', 'troisième', 60)]));
  expect(document.getElementById('msg-c')).not.toBeNull();

  expect(drawn.get('second')).toBe(before);
  expect(drawn.get('premier')!).toBeGreaterThan(1);
});
