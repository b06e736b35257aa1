import { describe, expect, test, vi } from 'vitest';
import { createCollectorNudge, NUDGE_BUFFER_BYTES, NUDGE_BUFFERS, NUDGE_EVERY } from './collectorNudge';
import { IDLE_FALLBACK_MS } from './idlePrefetch';
import { fakePage } from './fakeIdlePage';

describe('createCollectorNudge', () => {
  test.each([
    { engine: 'with requestIdleCallback', withIdle: true, kind: 'idle' as const },
    { engine: 'without it', withIdle: false, kind: 'timer' as const },
  ])('nudges once per round of moves, only when the page is idle — $engine', ({ withIdle, kind }) => {
    const page = fakePage(withIdle);
    const allocate = vi.fn();
    const nudge = createCollectorNudge(page.env, allocate);

    for (let i = 1; i < NUDGE_EVERY; i++) nudge.moved();
    expect(page.pending.size).toBe(0);
    nudge.moved();
    expect([...page.pending.values()].map((p) => p.kind)).toEqual([kind]);
    if (!withIdle) expect([...page.pending.values()][0]?.ms).toBe(IDLE_FALLBACK_MS);
    // More moves while the nudge waits for idle do not queue another.
    for (let i = 0; i < NUDGE_EVERY * 2; i++) nudge.moved();
    expect(page.pending.size).toBe(1);
    expect(allocate).not.toHaveBeenCalled();

    page.flushAll();
    expect(allocate).toHaveBeenCalledTimes(NUDGE_BUFFERS);
    expect(allocate).toHaveBeenCalledWith(NUDGE_BUFFER_BYTES);
    // The count starts again after a nudge was scheduled.
    for (let i = 1; i < NUDGE_EVERY; i++) nudge.moved();
    expect(page.pending.size).toBe(0);
  });

  test('a failed allocation is swallowed and the next round still nudges', () => {
    const page = fakePage(true);
    const allocate = vi.fn(() => {
      throw new RangeError('Out of memory');
    });
    const nudge = createCollectorNudge(page.env, allocate);
    for (let i = 0; i < NUDGE_EVERY; i++) nudge.moved();
    expect(() => page.flushAll()).not.toThrow();
    expect(allocate).toHaveBeenCalledTimes(1);
    for (let i = 0; i < NUDGE_EVERY; i++) nudge.moved();
    page.flushAll();
    expect(allocate).toHaveBeenCalledTimes(2);
  });

  test('dispose drops a waiting nudge', () => {
    const page = fakePage(true);
    const allocate = vi.fn();
    const nudge = createCollectorNudge(page.env, allocate);
    for (let i = 0; i < NUDGE_EVERY; i++) nudge.moved();
    nudge.dispose();
    expect(page.pending.size).toBe(0);
    page.flushAll();
    expect(allocate).not.toHaveBeenCalled();
  });
});
