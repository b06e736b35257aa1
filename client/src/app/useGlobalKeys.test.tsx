import { renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, test, vi } from 'vitest';
import { mockService } from '../test/msw';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useGlobalKeys } from './useGlobalKeys';

const server = mockService();

function setup(open = false) {
  const overlays = { anyOpen: () => open, toggle: vi.fn(), closeAll: vi.fn() };
  const queryClient = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={['/servers/1/channels/7']}>{children}</MemoryRouter>
    </QueryClientProvider>
  );
  const view = renderHook(() => useGlobalKeys(true, overlays), { wrapper });
  return { overlays, queryClient, ...view };
}

const press = (init: KeyboardEventInit, target: EventTarget = document.body) => {
  const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(e);
  return e;
};

describe('global key handler on the window', () => {
  test('a press whose default is already taken (the composer’s link box) is left alone', () => {
    const { overlays } = setup();
    const input = document.body.appendChild(document.createElement('textarea'));
    input.addEventListener('keydown', (e) => e.preventDefault());
    press({ key: 'k', ctrlKey: true }, input);
    expect(overlays.toggle).not.toHaveBeenCalled();
    const free = press({ key: 'k', ctrlKey: true });
    expect(overlays.toggle).toHaveBeenCalledWith('palette');
    expect(free.defaultPrevented).toBe(true);
    input.remove();
  });

  test('"?" opens the panel but keeps its default; typed in a field it does nothing', () => {
    const { overlays } = setup();
    const e = press({ key: '?' });
    expect(overlays.toggle).toHaveBeenCalledWith('shortcuts');
    expect(e.defaultPrevented).toBe(false);
    const input = document.body.appendChild(document.createElement('input'));
    press({ key: '?' }, input);
    expect(overlays.toggle).toHaveBeenCalledTimes(1);
    input.remove();
  });

  test.each([
    ['an overlay open: Escape closes it and the page never hears it', true, 1, 0],
    ['nothing open: Escape goes on to the page', false, 0, 1],
  ])('%s', (_name, open, closes, pageHears) => {
    const { overlays, unmount } = setup(open);
    const page = vi.fn();
    const pageListener = (e: KeyboardEvent) => !e.defaultPrevented && page();
    window.addEventListener('keydown', pageListener);
    press({ key: 'Escape' });
    window.removeEventListener('keydown', pageListener);
    expect(overlays.closeAll).toHaveBeenCalledTimes(closes);
    expect(page).toHaveBeenCalledTimes(pageHears);
    unmount();
  });

  test('Ctrl+Shift+A empties the unread counts and refreshes the mentions', async () => {
    server.use(http.post('/api/unread/mark-all', () => HttpResponse.json({ ok: true })));
    useUnreadStore.setState({ counts: { '7': 3 }, serverCounts: { '1': 3 } });
    const { queryClient } = setup();
    queryClient.setQueryData(['user_mentions'], []);
    press({ key: 'A', ctrlKey: true, shiftKey: true });
    await waitFor(() => expect(useUnreadStore.getState().counts).toEqual({}));
    expect(queryClient.getQueryState(['user_mentions'])?.isInvalidated).toBe(true);
  });

  test('removed with the shell', () => {
    const { overlays, unmount } = setup();
    unmount();
    press({ key: 'k', ctrlKey: true });
    expect(overlays.toggle).not.toHaveBeenCalled();
  });
});
