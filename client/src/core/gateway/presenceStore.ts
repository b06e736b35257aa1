import { create } from 'zustand';

export type PresenceStatus = 'online' | 'idle' | 'dnd' | 'invisible' | 'offline';

export interface Activity {
  activity_type?: unknown;
  activity_name?: unknown;
  activity_detail?: unknown;
}

export interface PresenceState {
  statuses: Record<string, PresenceStatus>;
  activities: Record<string, Activity>;
  getStatus: (userId: string) => PresenceStatus;
  setStatus: (userId: string, status: PresenceStatus) => void;
  setActivity: (userId: string, activity: Activity) => void;
  reset: () => void;
}

const STATUSES = new Set(['online', 'idle', 'dnd', 'invisible', 'offline']);
export const isPresenceStatus = (v: unknown): v is PresenceStatus => typeof v === 'string' && STATUSES.has(v);

/** The activity fields as received; absent ones stay absent. */
export function activityOf(entry: Record<string, unknown>): Activity {
  const out: Activity = {};
  for (const k of ['activity_type', 'activity_name', 'activity_detail'] as const) if (k in entry) out[k] = entry[k];
  return out;
}

export const usePresenceStore = create<PresenceState>()((set, get) => ({
  statuses: {},
  activities: {},
  getStatus: (userId) => get().statuses[userId] ?? 'offline',
  setStatus: (userId, status) => set((s) => ({ statuses: { ...s.statuses, [userId]: status } })),
  setActivity: (userId, activity) => set((s) => ({ activities: { ...s.activities, [userId]: activity } })),
  reset: () => set({ statuses: {}, activities: {} }),
}));
