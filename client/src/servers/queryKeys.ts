export const serverKeys = {
  servers: () => ['servers'] as const,
  server: (serverId: string) => ['server', serverId] as const,
  allServers: () => ['server'] as const,
  members: (serverId: string) => ['members', serverId] as const,
  allMembers: () => ['members'] as const,
  membersDetailed: (serverId: string) => ['members_detailed', serverId] as const,
  bans: (serverId: string) => ['bans', serverId] as const,
  emojis: (serverId: string) => ['emojis', serverId] as const,
  customEmojis: (serverId: string) => ['custom_emojis', serverId] as const,
  categories: (serverId: string) => ['categories', serverId] as const,
  channelPermissions: (channelId: string) => ['channel-permissions', channelId] as const,
  tags: (serverId: string) => ['tags', serverId] as const,
};
