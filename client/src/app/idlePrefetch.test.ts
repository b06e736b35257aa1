import { describe, expect, test, vi } from 'vitest';
import { afterFirstPaintWhenIdle, IDLE_FALLBACK_MS } from './idlePrefetch';
import { fakePage } from './fakeIdlePage';

describe('afterFirstPaintWhenIdle', () => {
  test.each([
    { engine: 'with requestIdleCallback', withIdle: true, last: 'idle' as const },
    { engine: 'without it (a timer after the paint)', withIdle: false, last: 'timer' as const },
  ])('loads nothing before the first frame has painted and the page is idle, then each once — $engine', ({ withIdle, last }) => {
    const page = fakePage(withIdle);
    const a = vi.fn(() => Promise.resolve());
    const b = vi.fn(() => Promise.reject(new Error('offline')));
    afterFirstPaintWhenIdle([a, b], page.env);

    page.flush('frame'); // the frame about to paint
    page.flush('timer');
    page.flush('idle');
    expect(a).not.toHaveBeenCalled();
    page.flush('frame'); // the frame after it
    expect(a).not.toHaveBeenCalled();
    if (!withIdle) expect([...page.pending.values()].map((p) => p.ms)).toEqual([IDLE_FALLBACK_MS]);
    page.flush(last);
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(1);
    page.flushAll();
    expect(a).toHaveBeenCalledTimes(1);
  });

  test.each([
    { when: 'before the first frame', frames: 0, withIdle: true },
    { when: 'between the frames', frames: 1, withIdle: true },
    { when: 'while waiting for idle', frames: 2, withIdle: true },
    { when: 'while waiting for the fallback timer', frames: 2, withIdle: false },
  ])('a cancel $when loads nothing and leaves nothing scheduled', ({ frames, withIdle }) => {
    const page = fakePage(withIdle);
    const load = vi.fn(() => Promise.resolve());
    const cancel = afterFirstPaintWhenIdle([load], page.env);
    for (let i = 0; i < frames; i++) page.flush('frame');
    cancel();
    expect(page.pending.size).toBe(0);
    page.flushAll();
    expect(load).not.toHaveBeenCalled();
  });
});
