/**
 * Unread, mention-count and mute marks of the navigation. Server-channel unread counts and the
 * notification mutes are not tracked yet, so these report nothing unread and nothing muted;
 * the rail and sidebar read only through them.
 */
export interface NavMarks {
  channelUnread: (channelId: string) => number;
  serverUnread: (serverId: string) => number;
  /** unread total of every conversation and channel */
  totalUnread: number;
  serverMuted: (serverId: string) => boolean;
  channelMuted: (channelId: string) => boolean;
}

const NONE: NavMarks = {
  channelUnread: () => 0,
  serverUnread: () => 0,
  totalUnread: 0,
  serverMuted: () => false,
  channelMuted: () => false,
};

export function useNavMarks(): NavMarks {
  return NONE;
}
