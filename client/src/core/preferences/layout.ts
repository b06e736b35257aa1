export const SIDEBAR_MIN = 280;
export const SIDEBAR_MAX = 400;
export const SIDEBAR_DEFAULT = 300;
const SNAP_POINTS = [280, 320];
const SNAP_DISTANCE = 15;

export const SPLIT_MIN = 0.25;
export const SPLIT_MAX = 0.75;
export const SPLIT_DEFAULT = 0.5;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function clampSidebar(width: number): number {
  return clamp(width, SIDEBAR_MIN, SIDEBAR_MAX);
}

/** The width stored for `qn_sidebar_width`, as shown. */
export function storedSidebarWidth(stored: string | null): number {
  const n = stored === null ? NaN : Number(stored);
  return Number.isFinite(n) ? clampSidebar(n) : SIDEBAR_DEFAULT;
}

/** Width kept when the drag handle is released. */
export function snapSidebar(width: number): number {
  const w = clampSidebar(width);
  for (const p of SNAP_POINTS) if (Math.abs(w - p) <= SNAP_DISTANCE) return p;
  return w;
}

export function clampSplitRatio(ratio: number): number {
  return clamp(ratio, SPLIT_MIN, SPLIT_MAX);
}

export function storedSplitRatio(stored: string | null): number {
  const n = stored === null ? NaN : Number(stored);
  return Number.isFinite(n) ? clampSplitRatio(n) : SPLIT_DEFAULT;
}

/** Share of the main element left to the right of the pointer. */
export function splitRatioFromPointer(clientX: number, mainRight: number, mainWidth: number): number {
  return clampSplitRatio((mainRight - clientX) / mainWidth);
}

/** A channel as the split pane keeps it: the pane never reads its server from the route. */
export interface ChannelRef {
  serverId: string;
  channelId: string;
}

/** A path segment as text; a malformed escape makes the path name nothing rather than throw. */
function segment(raw: string | undefined): string | null {
  try {
    return raw ? decodeURIComponent(raw) : null;
  } catch {
    return null;
  }
}

export function channelRefFromPath(path: string): ChannelRef | null {
  const m = /^\/servers\/([^/]+)\/channels\/([^/]+)\/?$/.exec(path);
  const serverId = segment(m?.[1]);
  const channelId = segment(m?.[2]);
  return serverId && channelId ? { serverId, channelId } : null;
}

export function channelIdFromPath(path: string): string | null {
  return channelRefFromPath(path)?.channelId ?? null;
}

export function serverIdFromPath(path: string): string | null {
  return segment(/^\/servers\/([^/]+)/.exec(path)?.[1]);
}

export function isServerRoot(path: string): boolean {
  return /^\/servers\/[^/]+\/?$/.test(path);
}

/** Escape closes the split pane only when nothing else owns the key. */
export function escapeClosesSplit(doc: Document = document): boolean {
  const el = doc.activeElement as HTMLElement | null;
  if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable)) return false;
  return !doc.querySelector('[role="dialog"], [role="alertdialog"], dialog[open]');
}

/** After a navigation the narrow-window drawer closes, except towards a server root or on an automatic move. */
export function drawerClosesAfter(path: string, state: unknown): boolean {
  const autoNav = (state as { autoNav?: unknown } | null)?.autoNav === true;
  return !autoNav && !isServerRoot(path);
}

export type Swipe = 'open' | 'close' | null;

/** Drawer gestures on narrow windows; dx/dy from touch start to end, startX relative to the main area. */
export function drawerSwipe(drawerOpen: boolean, startX: number, dx: number, dy: number): Swipe {
  if (drawerOpen) return dx < -60 ? 'close' : null;
  return startX <= 20 && dx > 60 && Math.abs(dy) < 80 ? 'open' : null;
}

/** The pinned, search and members panels close on a rightward swipe; dx/dy from touch start to end. */
export function panelSwipeCloses(dx: number, dy: number): boolean {
  return dx > 70 && Math.abs(dy) < 60;
}

/** A mostly vertical drag on the message list puts the on-screen keyboard away (blurs the text area). */
export function listDragBlurs(dx: number, dy: number): boolean {
  return Math.abs(dy) > 24 && Math.abs(dy) > 1.5 * Math.abs(dx);
}
