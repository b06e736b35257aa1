import type { IdleEnv } from './idlePrefetch';

type Kind = 'frame' | 'idle' | 'timer';

/** A page whose frames, idle periods and timers fire only when the test says so; cancelling really drops them. */
export function fakePage(withIdle: boolean) {
  let next = 1;
  const pending = new Map<number, { kind: Kind; cb: () => void; ms?: number }>();
  const schedule = (kind: Kind, cb: () => void, ms?: number) => (pending.set(next, { kind, cb, ms }), next++);
  const cancel = (id: number) => void pending.delete(id);
  const env: IdleEnv = {
    requestAnimationFrame: (cb) => schedule('frame', cb),
    cancelAnimationFrame: cancel,
    requestIdleCallback: withIdle ? (cb) => schedule('idle', cb) : undefined,
    cancelIdleCallback: withIdle ? cancel : undefined,
    setTimeout: (cb, ms) => schedule('timer', cb, ms),
    clearTimeout: cancel,
  };
  const flush = (kind: Kind) => {
    for (const [id, p] of [...pending]) {
      if (p.kind !== kind) continue;
      pending.delete(id);
      p.cb();
    }
  };
  const flushAll = () => {
    while (pending.size) for (const kind of ['frame', 'idle', 'timer'] as const) flush(kind);
  };
  return { env, pending, flush, flushAll };
}
