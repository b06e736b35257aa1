/** Query keys of the moderation views (settings dialog tabs and the admin panel). */
export const adminKeys = {
  audit: (serverId: string) => ['audit', serverId] as const,
  automod: (serverId: string) => ['automod', serverId] as const,
  stats: (serverId: string) => ['server_stats', serverId] as const,
  statsFull: (serverId: string) => ['server_stats_full', serverId] as const,
  reports: (serverId: string) => ['server-reports', serverId] as const,
  purgeChannels: (serverId: string) => ['server-channels-mod', serverId] as const,
};
