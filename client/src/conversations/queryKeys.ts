export const conversationKeys = {
  dms: () => ['dms'] as const,
  friends: () => ['friends'] as const,
  allDmMessages: () => ['dm_messages'] as const,
  dmInfo: (dmId: string) => ['dm_info', dmId] as const,
  /** every history query of one conversation, whatever its highlight */
  dmHistory: (dmId: string) => ['dm_messages', dmId] as const,
  dmMessages: (dmId: string, highlight: string | null) => ['dm_messages', dmId, highlight] as const,
  dmPins: (dmId: string) => ['dm_pins', dmId] as const,
};
