export const messageKeys = {
  allMessages: () => ['messages'] as const,
  userMentions: () => ['user_mentions'] as const,
};

export const composerKeys = {
  mentionSearch: (serverId: string, q: string) => ['mention_search', serverId, q] as const,
  serverChannelsList: (serverId: string) => ['server_channels_list', serverId] as const,
  serverCommands: (serverId: string) => ['server_commands', serverId] as const,
  customEmojis: (serverId: string) => ['custom_emojis', serverId] as const,
  scheduledMessages: (serverId: string, channelId: string) => ['scheduled_messages', serverId, channelId] as const,
};
