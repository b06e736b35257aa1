export interface SwitcherItem {
  type: 'channel' | 'dm' | 'group';
  id: string;
  name: string;
  serverId?: string;
  serverName?: string;
  channelType?: string;
}

interface NamedChannel {
  id: string;
  name: string;
  type: string;
}
interface ServerEntry {
  id: string;
  name: string;
  channels?: readonly NamedChannel[];
}
interface DmEntry {
  id: string;
  is_group?: boolean;
  name?: string | null;
  username?: string | null;
}

export const SHOWN = 10;

/** Channels server by server, then conversations, whose names contain the text; the first 10. */
export function switcherItems(
  text: string,
  servers: readonly ServerEntry[],
  detailChannels: (serverId: string) => readonly NamedChannel[] | undefined,
  dms: readonly DmEntry[],
): SwitcherItem[] {
  const q = text.toLowerCase();
  const out: SwitcherItem[] = [];
  for (const s of servers) {
    for (const c of detailChannels(s.id) ?? s.channels ?? []) {
      if (out.length === SHOWN) return out;
      if (c.name.toLowerCase().includes(q))
        out.push({ type: 'channel', id: c.id, name: c.name, serverId: s.id, serverName: s.name, channelType: c.type });
    }
  }
  for (const d of dms) {
    if (out.length === SHOWN) return out;
    const name = d.is_group ? d.name || 'Groupe' : d.username || d.name || 'Utilisateur';
    if (name.toLowerCase().includes(q)) out.push({ type: d.is_group ? 'group' : 'dm', id: d.id, name });
  }
  return out;
}

export function itemPath(item: SwitcherItem): string {
  if (item.type === 'channel') return `/servers/${item.serverId}/channels/${item.id}`;
  return item.type === 'group' ? `/dms/groups/${item.id}` : `/dms/${item.id}`;
}

/** The text to search for after "?", or null while it is too short to send. */
export function globalQuery(text: string): string | null {
  if (!text.startsWith('?')) return null;
  const q = text.slice(1).trim();
  return q.length >= 2 ? q : null;
}

const HISTORY = 'qn_search_history';

export function readHistory(): string[] {
  try {
    const list: unknown = JSON.parse(localStorage.getItem(HISTORY) ?? '[]');
    return Array.isArray(list) ? list.filter((t): t is string => typeof t === 'string').slice(0, 5) : [];
  } catch {
    return [];
  }
}

export function withQuery(history: readonly string[], text: string): string[] {
  const t = text.trim();
  if (!t) return [...history];
  return [t, ...history.filter((h) => h !== t)].slice(0, 5);
}

export function writeHistory(list: readonly string[]) {
  try {
    if (list.length === 0) localStorage.removeItem(HISTORY);
    else localStorage.setItem(HISTORY, JSON.stringify(list));
  } catch {
    // History is a convenience; a refused write loses nothing else.
  }
}
