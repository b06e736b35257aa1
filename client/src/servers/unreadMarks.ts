import { useNotificationMuteStore } from '../core/notifications/notificationMuteStore';
import { titleCount, useUnreadStore } from '../core/notifications/unreadStore';

/** Unread, mention-count and mute marks of the navigation, read from the unread and mute stores. */
export interface NavMarks {
  channelUnread: (channelId: string) => number;
  serverUnread: (serverId: string) => number;
  /** unread total of every conversation and channel of servers that are not muted */
  totalUnread: number;
  serverMuted: (serverId: string) => boolean;
  channelMuted: (channelId: string) => boolean;
}

export function useNavMarks(): NavMarks {
  const counts = useUnreadStore((s) => s.counts);
  const serverCounts = useUnreadStore((s) => s.serverCounts);
  const mutedServers = useNotificationMuteStore((s) => s.mutedServers);
  const mutedChannels = useNotificationMuteStore((s) => s.mutedChannels);
  return {
    channelUnread: (id) => counts[id] ?? 0,
    serverUnread: (id) => serverCounts[id] ?? 0,
    totalUnread: titleCount(counts, serverCounts, (id) => mutedServers.has(id)),
    serverMuted: (id) => mutedServers.has(id),
    channelMuted: (id) => mutedChannels.has(id),
  };
}
