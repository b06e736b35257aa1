import { isTextLike, type Category, type Channel } from './types';

export interface ChannelGroup {
  key: string;
  label: string;
  /** the category id, or null for the groups that are not real categories */
  categoryId: string | null;
  channels: Channel[];
}

export const UNCATEGORIZED = '__uncategorized__';
export const ARCHIVED = '__archived__';
export const PSEUDO_GROUPS = new Set(['texte', 'vocal', UNCATEGORIZED]);

export function splitChannels(channels: Channel[]) {
  return {
    visible: channels.filter((c) => !c.archived && !c.hidden),
    hidden: channels.filter((c) => c.hidden && !c.archived),
    archived: channels.filter((c) => c.archived),
  };
}

export function buildGroups(visible: Channel[], categories: Category[]): ChannelGroup[] {
  const known = new Set(categories.map((c) => c.id));
  const groups: ChannelGroup[] = [];
  for (const cat of categories) {
    const channels = visible.filter((c) => c.category_id === cat.id);
    if (channels.length) groups.push({ key: cat.id, label: cat.name, categoryId: cat.id, channels });
  }
  const loose = visible.filter((c) => !c.category_id || !known.has(c.category_id));
  if (categories.length === 0) {
    const text = loose.filter((c) => isTextLike(c.type));
    const voice = loose.filter((c) => !isTextLike(c.type));
    if (text.length) groups.push({ key: 'texte', label: 'Texte', categoryId: null, channels: text });
    if (voice.length) groups.push({ key: 'vocal', label: 'Vocal & Vidéo', categoryId: null, channels: voice });
  } else if (loose.length) {
    groups.push({ key: UNCATEGORIZED, label: 'Sans catégorie', categoryId: null, channels: loose });
  }
  return groups;
}

export function filterGroups(groups: ChannelGroup[], filter: string): ChannelGroup[] {
  const f = filter.trim().toLowerCase();
  if (!f) return groups;
  return groups
    .map((g) => ({ ...g, channels: g.channels.filter((c) => c.name.toLowerCase().includes(f)) }))
    .filter((g) => g.channels.length > 0);
}

/** Channels drawn in a group: all when open or filtering, else only those with unread messages. */
export function shownChannels(group: ChannelGroup, collapsed: boolean, filtering: boolean, hasUnread: (c: Channel) => boolean): Channel[] {
  if (!collapsed || filtering) return group.channels;
  return group.channels.filter(hasUnread);
}

/** New order of a group's ids after dropping `dragged` on `target`; null when nothing moves. */
export function reorderWithin(groupIds: string[], dragged: string, target: string): string[] | null {
  if (dragged === target) return null;
  const from = groupIds.indexOf(dragged);
  const to = groupIds.indexOf(target);
  if (from < 0 || to < 0) return null;
  const next = groupIds.filter((id) => id !== dragged);
  next.splice(to, 0, dragged);
  return next;
}

export function slowmodeLabel(seconds: number): string {
  if (seconds >= 3600) return `${Math.floor(seconds / 3600)}h`;
  if (seconds >= 60) return `${Math.floor(seconds / 60)}m`;
  return `${seconds}s`;
}

export { countBadge } from '../shared/countBadge';

/** First letter of each of the first two words. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => [...w][0] ?? '')
    .join('')
    .toUpperCase();
}

export function readCollapsed(): Record<string, boolean> {
  try {
    const v: unknown = JSON.parse(localStorage.getItem('qn_collapsed_cats') ?? '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, boolean>) : {};
  } catch {
    return {};
  }
}

export function writeCollapsed(map: Record<string, boolean>) {
  try {
    localStorage.setItem('qn_collapsed_cats', JSON.stringify(map));
  } catch {
    /* a full or refused store keeps the state in memory only */
  }
}
