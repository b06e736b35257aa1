export const conversationKeys = {
  dms: () => ['dms'] as const,
  friends: () => ['friends'] as const,
  allDmMessages: () => ['dm_messages'] as const,
};
