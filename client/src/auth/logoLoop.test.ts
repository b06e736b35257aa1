import { describe, expect, test, vi } from 'vitest';
import { LOGO_FRAME_MS, startLogoLoop, type LoopEnv } from './logoLoop';

/** A clock, a display that refreshes every 1000/60 ms, and switches for focus and reduced motion. */
function fakeEnv(initial: { active?: boolean; reduced?: boolean } = {}) {
  let now = 0;
  let active = initial.active ?? true;
  let reduced = initial.reduced ?? false;
  const timers = new Map<number, { at: number; fn: () => void }>();
  const frames = new Map<number, () => void>();
  let ids = 0;
  const listeners = new Set<() => void>();
  const env: LoopEnv = {
    now: () => now,
    setTimeout: (fn, ms) => (timers.set(++ids, { at: now + ms, fn }), ids),
    clearTimeout: (h) => void timers.delete(h as number),
    requestFrame: (fn) => (frames.set(++ids, fn), ids),
    cancelFrame: (id) => void frames.delete(id),
    active: () => active,
    reducedMotion: () => reduced,
    onChange: (fn) => (listeners.add(fn), () => listeners.delete(fn)),
  };
  const advance = (ms: number) => {
    const end = now + ms;
    const vsync = 1000 / 60;
    while (now + vsync <= end) {
      now += vsync;
      for (const [id, t] of [...timers]) {
        if (t.at > now) continue;
        timers.delete(id);
        t.fn();
      }
      const due = [...frames];
      frames.clear();
      due.forEach(([, fn]) => fn());
    }
    now = end;
  };
  const set = (next: { active?: boolean; reduced?: boolean }) => {
    active = next.active ?? active;
    reduced = next.reduced ?? reduced;
    listeners.forEach((fn) => fn());
  };
  const pending = () => timers.size + frames.size;
  return { env, advance, set, pending, listeners };
}

describe('logo loop', () => {
  test('draws one frame per LOGO_FRAME_MS at most on a 60 Hz display, and keeps drawing', () => {
    const f = fakeEnv();
    const draw = vi.fn();
    startLogoLoop(draw, f.env);
    f.advance(1000);
    const rate = 1000 / LOGO_FRAME_MS;
    expect(draw.mock.calls.length).toBeGreaterThanOrEqual(rate * 0.75);
    expect(draw.mock.calls.length).toBeLessThanOrEqual(rate + 1);
    const times = draw.mock.calls.map(([t]) => t as number);
    times.slice(1).forEach((t, i) => expect((t - times[i]!) * 1000).toBeGreaterThanOrEqual(LOGO_FRAME_MS - 1e-9));
  });

  test('sleeps while unfocused or hidden, keeping the last frame, and resumes on focus', () => {
    const f = fakeEnv();
    const draw = vi.fn();
    startLogoLoop(draw, f.env);
    f.advance(200);
    f.set({ active: false });
    const drawn = draw.mock.calls.length;
    f.advance(5000);
    expect(draw).toHaveBeenCalledTimes(drawn);
    expect(f.pending()).toBe(0);
    f.set({ active: true });
    f.advance(200);
    expect(draw.mock.calls.length).toBeGreaterThan(drawn);
  });

  test.each([
    ['reduced motion', { reduced: true }],
    ['a window that starts in the background', { active: false }],
  ])('%s: one still frame, no loop', (_name, initial) => {
    const f = fakeEnv(initial);
    const draw = vi.fn();
    startLogoLoop(draw, f.env);
    f.advance(3000);
    expect(draw.mock.calls).toEqual([[0]]);
    expect(f.pending()).toBe(0);
  });

  test('reduced motion switched on mid-way stops the motion on a still frame; stopping unsubscribes', () => {
    const f = fakeEnv();
    const draw = vi.fn();
    const stop = startLogoLoop(draw, f.env);
    f.advance(300);
    f.set({ reduced: true });
    expect(draw).toHaveBeenLastCalledWith(0);
    const drawn = draw.mock.calls.length;
    f.advance(2000);
    expect(draw).toHaveBeenCalledTimes(drawn);
    stop();
    expect(f.listeners.size).toBe(0);
    expect(f.pending()).toBe(0);
  });
});
