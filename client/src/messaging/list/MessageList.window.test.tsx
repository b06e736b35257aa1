import { afterEach, describe, expect, test, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useMessageStore, type Message } from '../messageStore';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { MessageList } from './MessageList';

const CH = 'c-window';
const history = (n: number): Message[] =>
  Array.from({ length: n }, (_, i) => ({
    id: `m${i}`,
    channel_id: CH,
    author_id: i % 2 ? 'u1' : 'u2',
    author_username: i % 2 ? 'bob' : 'carol',
    content: `message ${i}`,
    created_at: new Date(Date.UTC(2026, 2, 1, 8) + i * 600_000).toISOString(),
  }) as Message);

function mount() {
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queries.setQueryData(['user-settings'], {});
  queries.setQueryData(['custom_emojis', 's1'], []);
  const noop = vi.fn();
  return render(
    <QueryClientProvider client={queries}>
      <MemoryRouter>
        <MessageList channelId={CH} serverId="s1" onDeleteMessage={noop} onEditMessage={noop} onAddReaction={noop} onLoadMore={async () => false} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}
const drawn = () => document.querySelectorAll('[data-msg-row]');

afterEach(() => {
  useMessageStore.getState().clearChannel(CH);
  useUnreadStore.setState({ counts: {} });
});

describe('message list drawing a window of a long history', () => {
  test.each([
    ['opening at the bottom', 0, 'm299', 50],
    ['opening on the unread marker far up', 200, 'm100', 150],
  ])('%s draws the rows the reader lands on', (_name, unread, expected, count) => {
    useMessageStore.getState().addMessages(CH, history(300));
    if (unread) useUnreadStore.setState({ counts: { [CH]: unread } });
    mount();
    expect(drawn()).toHaveLength(count);
    expect(document.getElementById(`msg-${expected}`)).not.toBeNull();
    if (unread) expect(document.getElementById(`msg-${expected}`)!.previousElementSibling).toHaveAccessibleName('Nouveaux messages');
  });

  test('a reply quote to a loaded message that is not drawn draws it and flashes it', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const rows = history(300);
      rows[299] = { ...rows[299]!, reply_to: 'm10', reply_to_username: 'carol', reply_to_content: 'message 10' };
      useMessageStore.getState().addMessages(CH, rows);
      mount();
      expect(document.getElementById('msg-m10')).toBeNull();
      fireEvent.click(screen.getByRole('button', { name: /carol message 10/ }));
      await act(async () => {
        await vi.advanceTimersByTimeAsync(50);
      });
      expect(document.getElementById('msg-m10')).toHaveClass('qn-msg-flash');
      expect(drawn().length).toBeLessThanOrEqual(150);
    } finally {
      vi.useRealTimers();
    }
  });
});
