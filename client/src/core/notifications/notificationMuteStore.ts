import { create } from 'zustand';
import client from '../session/client';
import { onSignOut } from '../session/signOutReset';

export interface NotificationMuteState {
  mutedChannels: Set<string>;
  mutedServers: Set<string>;
  loaded: boolean;
  fetch: () => Promise<void>;
  setMuted: (channelId: string, muted: boolean) => void;
  isMuted: (channelId: string) => boolean;
  setServerMuted: (serverId: string, muted: boolean) => void;
  isServerMuted: (serverId: string) => boolean;
}

type Entry = { channel_id?: unknown; server_id?: unknown; muted?: unknown };

function mutedIds(list: unknown, field: 'channel_id' | 'server_id'): Set<string> {
  const ids = new Set<string>();
  if (!Array.isArray(list)) return ids;
  for (const e of list as Entry[]) {
    const id = e?.[field];
    if (e?.muted === true && (typeof id === 'string' || typeof id === 'number')) ids.add(String(id));
  }
  return ids;
}

const toggled = (set: Set<string>, id: string, on: boolean) => {
  if (set.has(id) === on) return set;
  const next = new Set(set);
  if (on) next.add(id);
  else next.delete(id);
  return next;
};

export const useNotificationMuteStore = create<NotificationMuteState>()((set, get) => ({
  mutedChannels: new Set(),
  mutedServers: new Set(),
  loaded: false,
  fetch: async () => {
    try {
      const [channels, overrides] = await Promise.all([
        client.get('/user/channel-notif'),
        client.get('/user/notification-overrides'),
      ]);
      set({
        mutedChannels: mutedIds(channels.data, 'channel_id'),
        mutedServers: mutedIds(overrides.data, 'server_id'),
        loaded: true,
      });
    } catch {
      // Unchanged; the next sign-in loads them again.
    }
  },
  setMuted: (channelId, muted) => set((s) => ({ mutedChannels: toggled(s.mutedChannels, channelId, muted) })),
  isMuted: (channelId) => get().mutedChannels.has(channelId),
  setServerMuted: (serverId, muted) => set((s) => ({ mutedServers: toggled(s.mutedServers, serverId, muted) })),
  isServerMuted: (serverId) => get().mutedServers.has(serverId),
}));

onSignOut(() => useNotificationMuteStore.setState({ mutedChannels: new Set(), mutedServers: new Set(), loaded: false }));
