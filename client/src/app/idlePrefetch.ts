/** What the scheduler needs from the page, injectable for tests. */
export interface IdleEnv {
  requestAnimationFrame: (cb: () => void) => number;
  cancelAnimationFrame: (id: number) => void;
  requestIdleCallback?: (cb: () => void, opts?: { timeout: number }) => number;
  cancelIdleCallback?: (id: number) => void;
  setTimeout: (cb: () => void, ms: number) => number;
  clearTimeout: (id: number) => void;
}

export const browserIdleEnv = (): IdleEnv => ({
  requestAnimationFrame: (cb) => window.requestAnimationFrame(cb),
  cancelAnimationFrame: (id) => window.cancelAnimationFrame(id),
  requestIdleCallback: typeof window.requestIdleCallback === 'function' ? (cb, o) => window.requestIdleCallback(cb, o) : undefined,
  cancelIdleCallback: typeof window.cancelIdleCallback === 'function' ? (id) => window.cancelIdleCallback(id) : undefined,
  setTimeout: (cb, ms) => window.setTimeout(cb, ms),
  clearTimeout: (id) => window.clearTimeout(id),
});

/** Engines without requestIdleCallback (WebKitGTK) wait this long instead. */
export const IDLE_FALLBACK_MS = 1500;

export type IdleScheduling = Pick<IdleEnv, 'requestIdleCallback' | 'cancelIdleCallback' | 'setTimeout' | 'clearTimeout'>;

/** Runs `run` when the page is next idle (at the latest after `timeoutMs`); returns the cancel. */
export function whenIdle(run: () => void, env: IdleScheduling, timeoutMs: number): () => void {
  if (env.requestIdleCallback) {
    const id = env.requestIdleCallback(run, { timeout: timeoutMs });
    return () => env.cancelIdleCallback?.(id);
  }
  const id = env.setTimeout(run, IDLE_FALLBACK_MS);
  return () => env.clearTimeout(id);
}

/**
 * Runs `loads` once the page has painted its first frame and then gone idle, never before; they fetch the
 * chunks the user most likely opens next. Returns the cancel, for an unmount before then.
 */
export function afterFirstPaintWhenIdle(loads: (() => Promise<unknown>)[], env: IdleEnv): () => void {
  let frame: number | null = null;
  let cancelIdle: (() => void) | null = null;
  const run = () => {
    cancelIdle = null;
    // A failed fetch is only a missed head start: the route asks again when opened.
    for (const load of loads) load().catch(() => {});
  };
  // The callback of the first frame runs before that frame paints; the next one runs after it did.
  frame = env.requestAnimationFrame(() => {
    frame = env.requestAnimationFrame(() => {
      frame = null;
      cancelIdle = whenIdle(run, env, 5000);
    });
  });
  return () => {
    if (frame !== null) env.cancelAnimationFrame(frame);
    cancelIdle?.();
  };
}
