export interface ServerStats {
  member_count?: number;
  online_count?: number;
  message_count_today?: number;
  message_count_week?: number;
  channel_count?: number;
  new_members_today?: number;
  new_members_week?: number;
  top_channels?: { id: string | number; name: string; messages: number }[];
  active_hours?: number[];
}

const count = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

/** French digit grouping; "—" when the figure is missing. */
export function figure(v: unknown): string {
  return typeof v === 'number' && Number.isFinite(v) ? v.toLocaleString('fr-FR') : '—';
}

/** Share of members online, whole percent, at most 100; 0 without members. */
export function presencePercent(online: unknown, members: unknown): number {
  const m = count(members);
  return m === 0 ? 0 : Math.min(100, Math.round((count(online) / m) * 100));
}

export const MIN_BAR_PERCENT = 4;

/** The 24 hours of today, each as a height in percent of the busiest hour (taken as at least 1), never below 4. */
export function hourBars(hours: unknown): { hour: number; count: number; height: number }[] {
  const counts = Array.from({ length: 24 }, (_, h) => count(Array.isArray(hours) ? hours[h] : 0));
  const max = Math.max(1, ...counts);
  return counts.map((c, hour) => ({ hour, count: c, height: Math.max(MIN_BAR_PERCENT, (c / max) * 100) }));
}

/** The five busiest channels, each with its length against the first. */
export function topChannels(list: ServerStats['top_channels']): { id: string; name: string; messages: number; width: number }[] {
  const top = (Array.isArray(list) ? list : []).slice(0, 5);
  const first = count(top[0]?.messages);
  return top.map((c) => ({ id: String(c.id), name: c.name, messages: count(c.messages), width: first ? (count(c.messages) / first) * 100 : 0 }));
}
