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

export const useUnreadStore = create<UnreadState>()((set) => ({
  counts: {},
  serverCounts: {},
  increment: (id, serverId) =>
    set((s) => ({
      counts: { ...s.counts, [id]: (s.counts[id] ?? 0) + 1 },
      serverCounts: serverId ? { ...s.serverCounts, [serverId]: (s.serverCounts[serverId] ?? 0) + 1 } : s.serverCounts,
    })),
  fetchAll: async () => {
    try {
      const { data } = await client.get<UnreadEntry[]>('/unread');
      if (!Array.isArray(data)) return;
      const counts: Record<string, number> = {};
      const serverCounts: Record<string, number> = {};
      for (const e of data) {
        if (typeof e?.channel_id !== 'string' || typeof e.count !== 'number') continue;
        counts[e.channel_id] = e.count;
        if (typeof e.server_id === 'string') serverCounts[e.server_id] = (serverCounts[e.server_id] ?? 0) + e.count;
      }
      set({ counts, serverCounts });
    } catch {
      // Counts stay as they were; the next open or resynchronisation tries again.
    }
  },
  reset: (id, serverId) => set((s) => withoutChannel(s, id, serverId)),
  markRead: (id, serverId) => {
    set((s) => withoutChannel(s, id, serverId));
    client.post(`/channels/${encodeURIComponent(id)}/read`).catch(() => {});
  },
  markAllRead: () => {
    set({ counts: {}, serverCounts: {} });
    client.post('/unread/mark-all').catch(() => {});
  },
  clear: () => set({ counts: {}, serverCounts: {} }),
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
