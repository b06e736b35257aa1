import { create } from 'zustand';
import client from '../session/client';

export interface UnreadState {
  counts: Record<string, number>;
  serverCounts: Record<string, number>;
  increment: (id: string, serverId?: string) => void;
  fetchAll: () => Promise<void>;
  /** removes one id's count and its share of the server's sum */
  reset: (id: string, serverId?: string) => void;
  /** reset, then tells the service; a failure is ignored */
  markRead: (id: string, serverId?: string) => void;
  markAllRead: () => void;
  /** empties both maps (sign-out) */
  clear: () => void;
}

export function withoutChannel(s: Pick<UnreadState, 'counts' | 'serverCounts'>, id: string, serverId?: string) {
  const n = s.counts[id] ?? 0;
  const counts = { ...s.counts };
  delete counts[id];
  const serverCounts = { ...s.serverCounts };
  if (serverId && serverCounts[serverId] !== undefined) {
    const left = serverCounts[serverId]! - n;
    if (left > 0) serverCounts[serverId] = left;
    else delete serverCounts[serverId];
  }
  return { counts, serverCounts };
}

interface UnreadEntry {
  channel_id?: unknown;
  count?: unknown;
  server_id?: unknown;
}

type Counts = Pick<UnreadState, 'counts' | 'serverCounts'>;

/** A live change to one id made while a reload was on its way; `reset` once the id was read meanwhile. */
export interface LiveChange {
  reset: boolean;
  serverId?: string;
}

/**
 * Lays a reload's answer over the store. The service may have answered before or after the live changes
 * made meanwhile, so for those ids: a read keeps the local count (the answer may predate it), and an
 * increment keeps the larger of both (an answer that predates it must not undo it, one that counts it
 * already must not count it twice).
 */
export function mergeReload(answer: Counts, serverOf: Record<string, string>, live: Counts, changed: Map<string, LiveChange>): Counts {
  const counts = { ...answer.counts };
  const serverCounts = { ...answer.serverCounts };
  for (const [id, change] of changed) {
    const before = counts[id] ?? 0;
    const local = live.counts[id] ?? 0;
    const after = change.reset ? local : Math.max(before, local);
    if (after > 0) counts[id] = after;
    else delete counts[id];
    const sid = serverOf[id] ?? change.serverId;
    if (!sid || after === before) continue;
    const sum = (serverCounts[sid] ?? 0) + after - before;
    if (sum > 0) serverCounts[sid] = sum;
    else delete serverCounts[sid];
  }
  return { counts, serverCounts };
}

interface Reload {
  seq: number;
  changed: Map<string, LiveChange>;
  /** everything was read or the user signed out meanwhile: the answer is stale as a whole */
  dropped: boolean;
}

const reloads = new Set<Reload>();
let reloadSeq = 0;
let appliedSeq = 0;

function noteChange(id: string, reset: boolean, serverId?: string) {
  for (const r of reloads) {
    const prev = r.changed.get(id);
    r.changed.set(id, { reset: reset || !!prev?.reset, serverId: serverId ?? prev?.serverId });
  }
}

function dropReloads() {
  for (const r of reloads) r.dropped = true;
}

export const useUnreadStore = create<UnreadState>()((set) => ({
  counts: {},
  serverCounts: {},
  increment: (id, serverId) => {
    noteChange(id, false, serverId);
    set((s) => ({
      counts: { ...s.counts, [id]: (s.counts[id] ?? 0) + 1 },
      serverCounts: serverId ? { ...s.serverCounts, [serverId]: (s.serverCounts[serverId] ?? 0) + 1 } : s.serverCounts,
    }));
  },
  fetchAll: async () => {
    const reload: Reload = { seq: ++reloadSeq, changed: new Map(), dropped: false };
    reloads.add(reload);
    try {
      const { data } = await client.get<UnreadEntry[]>('/unread');
      // an older answer arriving after a newer one says nothing new
      if (!Array.isArray(data) || reload.dropped || reload.seq < appliedSeq) return;
      appliedSeq = reload.seq;
      const counts: Record<string, number> = {};
      const serverCounts: Record<string, number> = {};
      const serverOf: Record<string, string> = {};
      for (const e of data) {
        if (typeof e?.channel_id !== 'string' || typeof e.count !== 'number') continue;
        counts[e.channel_id] = e.count;
        if (typeof e.server_id === 'string') {
          serverCounts[e.server_id] = (serverCounts[e.server_id] ?? 0) + e.count;
          serverOf[e.channel_id] = e.server_id;
        }
      }
      set((s) => mergeReload({ counts, serverCounts }, serverOf, s, reload.changed));
    } catch {
      // Counts stay as they were; the next open or resynchronisation tries again.
    } finally {
      reloads.delete(reload);
    }
  },
  reset: (id, serverId) => {
    noteChange(id, true, serverId);
    set((s) => withoutChannel(s, id, serverId));
  },
  markRead: (id, serverId) => {
    noteChange(id, true, serverId);
    set((s) => withoutChannel(s, id, serverId));
    client.post(`/channels/${encodeURIComponent(id)}/read`).catch(() => {});
  },
  markAllRead: () => {
    dropReloads();
    set({ counts: {}, serverCounts: {} });
    client.post('/unread/mark-all').catch(() => {});
  },
  clear: () => {
    dropReloads();
    set({ counts: {}, serverCounts: {} });
  },
}));

/**
 * The number shown in the title and the badge: every conversation, and the channels of servers that
 * are not muted (channel mutes do not lower it).
 */
export function titleCount(
  counts: Record<string, number>,
  serverCounts: Record<string, number>,
  isServerMuted: (serverId: string) => boolean,
): number {
  const sum = (m: Record<string, number>) => Object.values(m).reduce((a, b) => a + b, 0);
  const unmuted = Object.entries(serverCounts).reduce((a, [sid, n]) => (isServerMuted(sid) ? a : a + n), 0);
  return Math.max(0, sum(counts) - sum(serverCounts)) + unmuted;
}
