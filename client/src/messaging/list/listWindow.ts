import type { Message } from '../messageStore';

/**
 * The slice of the loaded messages the list draws: from `startId` (null: the first loaded one, so a page of older
 * messages shows as soon as it arrives) for `count` rows (null: up to the newest, following new ones). Drawing a
 * few screens instead of all 500 rows keeps opening a channel and loading older pages cheap.
 */
export interface ListWindow {
  startId: string | null;
  /** created_at of the start row, to find the place again when that row is deleted */
  startAt: string | null;
  count: number | null;
}

/** Rows drawn when a channel opens at the bottom, rows added per step, and the most rows drawn at once. */
export const TAIL = 50;
export const STEP = 50;
export const MAX = 150;

export const WHOLE: ListWindow = { startId: null, startAt: null, count: null };

const from = (messages: Message[], start: number, count: number | null): ListWindow =>
  start <= 0
    ? { startId: null, startAt: null, count }
    : { startId: messages[start]!.id, startAt: messages[start]!.created_at ?? null, count };

export function windowRange(messages: Message[], w: ListWindow): { start: number; end: number } {
  const len = messages.length;
  let start = 0;
  if (w.startId !== null) {
    start = messages.findIndex((m) => m.id === w.startId);
    if (start < 0) {
      const at = w.startAt ? Date.parse(w.startAt) : NaN;
      start = Number.isFinite(at) ? messages.findIndex((m) => !!m.created_at && Date.parse(m.created_at) >= at) : -1;
      if (start < 0) start = Math.max(0, len - TAIL);
    }
  }
  const end = w.count === null ? len : Math.min(len, start + w.count);
  return { start, end };
}

/** The newest rows, following new ones. */
export const tailWindow = (messages: Message[]): ListWindow =>
  messages.length <= MAX ? WHOLE : from(messages, messages.length - TAIL, null);

/** A window holding `id` with a step of context above it; the newest rows when it isn't loaded. */
export function windowAround(messages: Message[], id: string | null): ListWindow {
  const at = id ? messages.findIndex((m) => m.id === id) : -1;
  if (at < 0) return tailWindow(messages);
  if (messages.length <= MAX) return WHOLE;
  const start = Math.max(0, Math.min(at - STEP, messages.length - MAX));
  return from(messages, start, start + MAX >= messages.length ? null : MAX);
}

/** One step of older rows drawn above, dropping rows at the bottom past the maximum; null at the first loaded row. */
export function revealAbove(messages: Message[], w: ListWindow): ListWindow | null {
  const { start, end } = windowRange(messages, w);
  if (start === 0) return null;
  const next = Math.max(0, start - STEP);
  if (end - next <= MAX) return from(messages, next, w.count === null ? null : end - next);
  return from(messages, next, MAX);
}

/** One step of newer rows drawn below, dropping rows at the top past the maximum; null at the newest row. */
export function revealBelow(messages: Message[], w: ListWindow): ListWindow | null {
  const { start, end } = windowRange(messages, w);
  if (end >= messages.length) return null;
  const next = Math.min(messages.length, end + STEP);
  const first = Math.max(start, next - MAX);
  return from(messages, first, next >= messages.length ? null : next - first);
}

/** Before asking for older pages: draw from the first loaded row with room for a page above the current ones. */
export function beforeOlderPage(messages: Message[], w: ListWindow): ListWindow {
  const { start, end } = windowRange(messages, w);
  const drawn = end - start;
  if (w.count === null && drawn + STEP <= MAX) return { ...WHOLE };
  return { startId: null, startAt: null, count: Math.max(Math.min(drawn + STEP, MAX), drawn) };
}

/** At the bottom when a message arrives: keep following, without letting the drawn rows pile up. */
export function followEnd(messages: Message[], w: ListWindow): ListWindow {
  const { start } = windowRange(messages, w);
  if (messages.length - start > MAX + STEP) return from(messages, messages.length - MAX, null);
  return w.count === null ? w : { ...w, count: null };
}

export const sameWindow = (a: ListWindow, b: ListWindow) => a.startId === b.startId && a.count === b.count;
