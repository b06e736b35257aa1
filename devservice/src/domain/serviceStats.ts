// Service-wide figures for platform administrators.
import type { Chat } from './chat.js';
import type { Community } from './community.js';
import type { Dms } from './dms.js';
import type { Groups } from './groups.js';
import type { Users } from './users.js';

type Reader = { users: Users; community: Community; chat: Chat; dms: Dms; groups: Groups };

const pad = (n: number) => String(n).padStart(2, '0');
/** YYYY-MM-DD of the service machine's local day. */
export const dayKey = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

const TOP_SERVERS = 5;

/**
 * Counts over every message (channels, direct and group conversations); the week is today and the six local
 * days before it, oldest first; top servers count channel messages of that week.
 */
export function serviceStats(state: Reader, now: Date) {
  const days = Array.from({ length: 7 }, (_, i) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - 6 + i));
  const weekStart = days[0]!.getTime();
  const perDay = new Map(days.map((d) => [dayKey(d), 0]));
  const channelMessages = [...state.chat.byId.values()];
  const times = [
    ...channelMessages.map((m) => m.created_at),
    ...[...state.dms.messageById.values()].map((m) => m.created_at),
    ...[...state.groups.messageById.values()].map((m) => m.created_at),
  ];
  for (const at of times) {
    const t = Date.parse(at);
    if (t > now.getTime()) continue;
    const key = dayKey(new Date(t));
    if (perDay.has(key)) perDay.set(key, perDay.get(key)! + 1);
  }
  const byServer = new Map<string, number>();
  for (const m of channelMessages) {
    const t = Date.parse(m.created_at);
    if (t >= weekStart && t <= now.getTime() && state.community.servers.has(m.server_id)) byServer.set(m.server_id, (byServer.get(m.server_id) ?? 0) + 1);
  }
  return {
    total_users: state.users.byId.size,
    total_messages: times.length,
    messages_today: perDay.get(dayKey(now)) ?? 0,
    total_servers: state.community.servers.size,
    total_channels: state.community.channels.size,
    messages_per_day: [...perDay].map(([day, count]) => ({ day, count })),
    top_servers: [...byServer]
      .map(([id, messages]) => ({ name: state.community.servers.get(id)!.name, messages }))
      .sort((a, b) => b.messages - a.messages || a.name.localeCompare(b.name))
      .slice(0, TOP_SERVERS),
  };
}
