export const conversationKeys = {
  dms: () => ['dms'] as const,
  friends: () => ['friends'] as const,
  allDmMessages: () => ['dm_messages'] as const,
  dmInfo: (dmId: string) => ['dm_info', dmId] as const,
  /** every history query of one conversation, whatever its highlight */
  dmHistory: (dmId: string) => ['dm_messages', dmId] as const,
  dmMessages: (dmId: string, highlight: string | null) => ['dm_messages', dmId, highlight] as const,
  dmPins: (dmId: string) => ['dm_pins', dmId] as const,
  group: (groupId: string) => ['group-dm', groupId] as const,
  allGroupMessages: () => ['group-dm-messages'] as const,
  /** every history query of one group, whatever its highlight */
  groupHistory: (groupId: string) => ['group-dm-messages', groupId] as const,
  groupMessages: (groupId: string, highlight: string | null) => ['group-dm-messages', groupId, highlight] as const,
  groupPins: (groupId: string) => ['group-dm-pins', groupId] as const,
  groupSearch: (groupId: string, text: string) => ['group-dm-search', groupId, text] as const,
  friendsSearch: (text: string) => ['friends-dm-search', text] as const,
  usersToAdd: (text: string) => ['user-search-gdm', text] as const,
};
