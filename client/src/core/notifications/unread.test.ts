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
