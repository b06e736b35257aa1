import { act } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { useAuthStore } from '../session/authStore';
import { AWAY_AFTER_MS, startAutoAway } from '../gateway/autoAway';
import client from '../session/client';
import { FAVICON_INTERVAL_MS, startFaviconAnimation } from './favicon';
import { titleCount, useUnreadStore } from './unreadStore';
import { applyUnreadCount } from './useNotifications';

const store = () => useUnreadStore.getState();

describe('unread store', () => {
  beforeEach(() => {
    store().clear();
    vi.spyOn(client, 'post').mockResolvedValue({ data: {} });
  });

  test.each([
    [3, 5, { s1: 2 }],
    [3, 3, {}],
    [0, 4, { s1: 4 }],
  ])('reset of a channel with %i unread in a server summing %i', (count, sum, after) => {
    useUnreadStore.setState({ counts: { c1: count, c2: sum - count }, serverCounts: { s1: sum } });
    store().reset('c1', 's1');
    expect(store().serverCounts).toEqual(after);
    expect(store().counts.c1).toBeUndefined();
  });

  test('increment, markRead and markAllRead tell the service', () => {
    store().increment('c1', 's1');
    store().increment('c1', 's1');
    store().increment('d1');
    expect(store()).toMatchObject({ counts: { c1: 2, d1: 1 }, serverCounts: { s1: 2 } });
    store().markRead('c1', 's1');
    expect(client.post).toHaveBeenCalledWith('/channels/c1/read');
    expect(store()).toMatchObject({ counts: { d1: 1 }, serverCounts: {} });
    store().markAllRead();
    expect(client.post).toHaveBeenCalledWith('/unread/mark-all');
    expect(store()).toMatchObject({ counts: {}, serverCounts: {} });
  });

  test('the title number counts conversations and unmuted servers only', () => {
    const counts = { d1: 2, c1: 3, c2: 4 };
    const serverCounts = { s1: 3, s2: 4 };
    expect(titleCount(counts, serverCounts, () => false)).toBe(9);
    expect(titleCount(counts, serverCounts, (s) => s === 's2')).toBe(5);
    expect(titleCount({}, {}, () => false)).toBe(0);
  });

  test('the title prefix is replaced, and removed at zero', () => {
    document.title = 'Général | Quillnest';
    applyUnreadCount(4);
    expect(document.title).toBe('(4) Général | Quillnest');
    applyUnreadCount(12);
    expect(document.title).toBe('(12) Général | Quillnest');
    applyUnreadCount(0);
    expect(document.title).toBe('Général | Quillnest');
  });
});

describe('a reload answered around live changes', () => {
  type Entry = { channel_id: string; count: number; server_id?: string | null };
  /** a GET /unread whose answer the test gives when it chooses */
  function heldReload() {
    let answer!: (entries: Entry[]) => void;
    const get = vi.spyOn(client, 'get').mockImplementationOnce(
      () => new Promise((resolve) => (answer = (entries) => resolve({ data: entries }))) as never,
    );
    const done = store().fetchAll();
    expect(get).toHaveBeenCalledWith('/unread');
    return async (entries: Entry[]) => {
      answer(entries);
      await done;
    };
  }

  beforeEach(() => {
    store().clear();
    vi.spyOn(client, 'post').mockResolvedValue({ data: {} });
  });

  test.each<[string, Partial<ReturnType<typeof store>>, () => void, Entry[], object]>([
    [
      'an answer from before a message does not undo its count',
      {},
      () => store().increment('c7', 's1'),
      [],
      { counts: { c7: 1 }, serverCounts: { s1: 1 } },
    ],
    [
      'an answer that counts the message already does not count it twice',
      {},
      () => store().increment('c7', 's1'),
      [{ channel_id: 'c7', count: 1, server_id: 's1' }],
      { counts: { c7: 1 }, serverCounts: { s1: 1 } },
    ],
    [
      'other ids take the answer, missed messages included',
      { counts: { c7: 1, c8: 5 }, serverCounts: { s1: 6 } },
      () => store().increment('c7', 's1'),
      [
        { channel_id: 'c9', count: 2, server_id: 's1' },
        { channel_id: 'd1', count: 1, server_id: null },
      ],
      { counts: { c7: 2, c9: 2, d1: 1 }, serverCounts: { s1: 4 } },
    ],
    [
      'a channel read meanwhile stays read, its server sum without it',
      { counts: { c7: 3, c8: 2 }, serverCounts: { s1: 5 } },
      () => store().markRead('c7', 's1'),
      [
        { channel_id: 'c7', count: 3, server_id: 's1' },
        { channel_id: 'c8', count: 2, server_id: 's1' },
      ],
      { counts: { c8: 2 }, serverCounts: { s1: 2 } },
    ],
    [
      'read and then a new message: only the new one',
      { counts: { d1: 4 } },
      () => {
        store().reset('d1');
        store().increment('d1');
      },
      [{ channel_id: 'd1', count: 4 }],
      { counts: { d1: 1 }, serverCounts: {} },
    ],
    [
      'everything read meanwhile: the answer is dropped',
      { counts: { c7: 3 }, serverCounts: { s1: 3 } },
      () => {
        store().markAllRead();
        store().increment('c8', 's1');
      },
      [{ channel_id: 'c7', count: 3, server_id: 's1' }],
      { counts: { c8: 1 }, serverCounts: { s1: 1 } },
    ],
    [
      'signed out meanwhile: nothing comes back',
      { counts: { c7: 3 }, serverCounts: { s1: 3 } },
      () => store().clear(),
      [{ channel_id: 'c7', count: 3, server_id: 's1' }],
      { counts: {}, serverCounts: {} },
    ],
  ])('%s', async (_name, before, meanwhile, answer, after) => {
    useUnreadStore.setState(before);
    const reply = heldReload();
    meanwhile();
    await reply(answer);
    const { counts, serverCounts } = store();
    expect({ counts, serverCounts }).toEqual(after);
  });

  test('of two reloads answered out of order, the later request wins', async () => {
    const first = heldReload();
    const second = heldReload();
    await second([{ channel_id: 'c7', count: 2, server_id: 's1' }]);
    await first([]);
    const { counts, serverCounts } = store();
    expect({ counts, serverCounts }).toEqual({ counts: { c7: 2 }, serverCounts: { s1: 2 } });
  });
});

describe('auto-away', () => {
  beforeEach(() => vi.useFakeTimers());

  test.each([
    ['online', true],
    ['idle', false],
    ['dnd', false],
  ])('from %s after ten quiet minutes: switched = %s', async (status, switched) => {
    const patch = vi.spyOn(client, 'patch').mockResolvedValue({ data: {} });
    useAuthStore.setState({ user: { id: '1', username: 'ann', status } });
    const stop = startAutoAway();
    await act(async () => vi.advanceTimersByTime(AWAY_AFTER_MS));
    expect(patch.mock.calls.length > 0).toBe(switched);
    window.dispatchEvent(new Event('mousemove'));
    await act(async () => {});
    expect(useAuthStore.getState().user?.status).toBe(status);
    if (switched) expect(patch).toHaveBeenLastCalledWith('/users/me', { status: 'online' });
    stop();
    vi.useRealTimers();
  });
});

describe('favicon', () => {
  test('cycles the frames every 225 ms and stops while hidden', () => {
    vi.useFakeTimers();
    document.head.innerHTML = '<link rel="icon" id="dynamic-favicon" href="/icons/icon-192.png">';
    let hidden = false;
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => (hidden ? 'hidden' : 'visible'));
    const link = () => (document.getElementById('dynamic-favicon') as HTMLLinkElement).getAttribute('href');
    const stop = startFaviconAnimation();
    expect(link()).toBe('/favicon-frames/f0.png');
    vi.advanceTimersByTime(FAVICON_INTERVAL_MS * 8);
    expect(link()).toBe('/favicon-frames/f0.png');
    vi.advanceTimersByTime(FAVICON_INTERVAL_MS);
    expect(link()).toBe('/favicon-frames/f1.png');
    hidden = true;
    document.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(FAVICON_INTERVAL_MS * 5);
    expect(link()).toBe('/favicon-frames/f1.png');
    hidden = false;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(link()).toBe('/favicon-frames/f2.png');
    stop();
    vi.useRealTimers();
  });
});
