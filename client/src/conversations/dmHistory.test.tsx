import { beforeEach, describe, expect, test } from 'vitest';
import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { notificationSources } from '../core/notifications/notificationHooks';
import { enterDesktopHost, mockService } from '../test/msw';
import { useMessageStore } from '../messaging';
import { registerConversations } from './register';
import { conversationKeys } from './queryKeys';
import { useDmHistory } from './useDmHistory';

const server = mockService();
const API = `${__SERVICE_ORIGIN__}/api`;
beforeEach(enterDesktopHost);

const page = (from: number, n: number) => Array.from({ length: n }, (_, i) => ({ id: `m${String(from + i).padStart(3, '0')}`, sender_id: 'u2', content: 'x' }));

function wrapper() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return { qc, wrapper: ({ children }: { children: ReactNode }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider> };
}

describe('older pages', () => {
  test.each([
    ['49 items end the paging', () => HttpResponse.json(page(1, 49)), true],
    ['an empty page ends it', () => HttpResponse.json([]), false],
    ['a 404 ends it', () => HttpResponse.json({ error: 'Introuvable' }, { status: 404 }), false],
  ])('%s', async (_name, older, added) => {
    useMessageStore.getState().reset();
    let olderCalls = 0;
    server.use(
      http.get(`${API}/dms/d1/messages`, ({ request }) => {
        if (!new URL(request.url).searchParams.get('before')) return HttpResponse.json(page(100, 50));
        olderCalls++;
        return older();
      }),
    );
    const { wrapper: w } = wrapper();
    const { result } = renderHook(() => useDmHistory('d1', null), { wrapper: w });
    await waitFor(() => expect(useMessageStore.getState().messagesByChannel.d1).toHaveLength(50));
    expect(await result.current.onLoadMore()).toBe(added);
    expect(useMessageStore.getState().messagesByChannel.d1).toHaveLength(added ? 99 : 50);
    expect(await result.current.onLoadMore()).toBe(false);
    expect(olderCalls).toBe(1);
  });

  test('another error leaves paging possible', async () => {
    useMessageStore.getState().reset();
    let fail = true;
    server.use(
      http.get(`${API}/dms/d1/messages`, ({ request }) => {
        if (!new URL(request.url).searchParams.get('before')) return HttpResponse.json(page(100, 50));
        return fail ? HttpResponse.json({ error: 'Erreur' }, { status: 500 }) : HttpResponse.json(page(1, 50));
      }),
    );
    const { result } = renderHook(() => useDmHistory('d1', null), { wrapper: wrapper().wrapper });
    await waitFor(() => expect(useMessageStore.getState().messagesByChannel.d1).toHaveLength(50));
    expect(await result.current.onLoadMore()).toBe(false);
    fail = false;
    expect(await result.current.onLoadMore()).toBe(true);
    expect(useMessageStore.getState().messagesByChannel.d1?.[0]?.id).toBe('m001');
  });
});

describe('conversation mutes for notifications', () => {
  test('the list is fetched when nothing is cached, then read from the cache', async () => {
    registerConversations();
    let fetched = 0;
    server.use(
      http.get(`${API}/dms`, () => {
        fetched++;
        return HttpResponse.json([{ id: 'd1', is_muted: true }, { id: 'd2', is_muted: false }]);
      }),
    );
    const { qc } = wrapper();
    const muted = notificationSources.conversationMuted!;
    await expect(muted(qc, 'd1')).resolves.toBe(true);
    expect(qc.getQueryData(conversationKeys.dms())).toHaveLength(2);
    expect(muted(qc, 'd2')).toBe(false);
    expect(fetched).toBe(1);
  });
});
