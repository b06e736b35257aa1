import { type IdleScheduling, whenIdle } from './idlePrefetch';

/** In-app moves between two nudges. */
export const NUDGE_EVERY = 20;
/** Reported to the collector, never written: the pages stay unmapped, so nothing becomes resident. */
export const NUDGE_BUFFERS = 10;
export const NUDGE_BUFFER_BYTES = 32_000_000;

/**
 * WebKit's collector hardly sees the native memory of the pages a user has left (their detached DOM is small on the
 * JavaScript heap), so a long session keeps them until some unrelated full collection. Every `NUDGE_EVERY` moves,
 * once the page is idle, a burst of large untouched buffers makes the collector run a full collection, which frees
 * them. `allocate` is injectable for tests.
 */
export function createCollectorNudge(
  env: IdleScheduling,
  allocate: (bytes: number) => unknown = (bytes) => new ArrayBuffer(bytes),
) {
  let moves = 0;
  let cancel: (() => void) | null = null;
  const nudge = () => {
    cancel = null;
    try {
      for (let i = 0; i < NUDGE_BUFFERS; i++) allocate(NUDGE_BUFFER_BYTES);
    } catch {
      // No address space for it (a 32-bit system, strict overcommit): the collector keeps its own pace.
    }
  };
  return {
    moved() {
      // Moves made while a nudge waits are its own: it collects what they left.
      if (cancel || ++moves < NUDGE_EVERY) return;
      moves = 0;
      cancel = whenIdle(nudge, env, 10_000);
    },
    dispose() {
      cancel?.();
      cancel = null;
    },
  };
}
