export interface RecentChannel {
  id: string;
  name: string;
  serverId: string;
  serverName: string;
}

const KEY = 'qn_recent_channels';

export function readRecentChannels(): RecentChannel[] {
  try {
    const list: unknown = JSON.parse(localStorage.getItem(KEY) ?? '[]');
    if (!Array.isArray(list)) return [];
    return list.filter((c): c is RecentChannel => typeof c?.id === 'string' && typeof c.name === 'string' && typeof c.serverId === 'string').slice(0, 5);
  } catch {
    return [];
  }
}

/** Puts a visit first, dropping an older one of the same channel, keeping 5. */
export function withRecentChannel(list: readonly RecentChannel[], entry: RecentChannel): RecentChannel[] {
  return [entry, ...list.filter((c) => c.id !== entry.id)].slice(0, 5);
}

export function recordRecentChannel(entry: RecentChannel) {
  try {
    localStorage.setItem(KEY, JSON.stringify(withRecentChannel(readRecentChannels(), entry)));
  } catch {
    // A full or refused storage only loses the palette's shortcut list.
  }
}
