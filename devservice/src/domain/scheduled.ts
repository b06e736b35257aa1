export interface ScheduledRec {
  id: string;
  server_id: string;
  channel_id: string;
  author_id: string;
  content: string;
  send_at: string;
  cancel: () => void;
}

/** Scheduled messages by id, each with its armed timer. */
export type Scheduled = Map<string, ScheduledRec>;

export const createScheduled = (): Scheduled => new Map();

export const scheduledView = (s: ScheduledRec) => ({ id: s.id, content: s.content, send_at: s.send_at });

/** Longest delay a Node timer takes; a later time is reached through several. */
const MAX_TIMER_MS = 2_147_483_647;

/** Runs `fn` at `at` (epoch ms), even weeks away; returns the cancel function. */
export function runAt(at: number, fn: () => void, now: () => number = Date.now): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = () => {
    const wait = at - now();
    if (wait <= 0) {
      timer = undefined;
      fn();
      return;
    }
    timer = setTimeout(arm, Math.min(wait, MAX_TIMER_MS));
    timer.unref?.();
  };
  arm();
  return () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
}
