export const messageKeys = {
  allMessages: () => ['messages'] as const,
  /** every page query of one channel, whatever its highlight */
  channelMessages: (serverId: string, channelId: string) => ['messages', serverId, channelId] as const,
  messages: (serverId: string, channelId: string, highlight: string | null) => ['messages', serverId, channelId, highlight] as const,
  pinned: (channelId: string) => ['pinned', channelId] as const,
  userMentions: () => ['user_mentions'] as const,
  userSettings: () => ['user-settings'] as const,
  channelNotif: (channelId: string) => ['channel-notif', channelId] as const,
  customEmojis: (serverId: string) => ['custom_emojis', serverId] as const,
};

export const dialogKeys = {
  og: (url: string) => ['og', url] as const,
  user: (userId: string) => ['user', userId] as const,
  profile: (userId: string) => ['profile', userId] as const,
  myServers: () => ['my_servers'] as const,
  serverChannels: (serverId: string) => ['server_channels', serverId] as const,
  messageEdits: (messageId: string) => ['message_edits', messageId] as const,
};

export const composerKeys = {
  mentionSearch: (serverId: string, q: string) => ['mention_search', serverId, q] as const,
  serverChannelsList: (serverId: string) => ['server_channels_list', serverId] as const,
  serverCommands: (serverId: string) => ['server_commands', serverId] as const,
  scheduledMessages: (serverId: string, channelId: string) => ['scheduled_messages', serverId, channelId] as const,
};
