import { SERVER_CATEGORIES } from '../../servers';
import { format, formatDistanceToNow } from 'date-fns';
import { fr } from 'date-fns/locale/fr';

export interface PublicServer {
  id: string;
  name: string;
  description?: string | null;
  icon?: string | null;
  banner?: string | null;
  member_count?: number;
  invite_code?: string | null;
  tags?: string[] | null;
}

export const CATEGORIES: ReadonlyArray<readonly [string, string]> = [['all', 'Tous'], ...SERVER_CATEGORIES];

export type SortKey = 'popular' | 'recent' | 'alpha';

/** Name or description containing the text, case ignored; a blank text keeps everything. */
export function filterServers(list: PublicServer[], text: string): PublicServer[] {
  const q = text.trim().toLocaleLowerCase();
  if (!q) return list;
  return list.filter((s) => (s.name ?? '').toLocaleLowerCase().includes(q) || (s.description ?? '').toLocaleLowerCase().includes(q));
}

const collator = new Intl.Collator('fr', { sensitivity: 'base' });

export function sortServers(list: PublicServer[], sort: SortKey): PublicServer[] {
  if (sort === 'recent') return list;
  const copy = [...list];
  if (sort === 'alpha') return copy.sort((a, b) => collator.compare(a.name ?? '', b.name ?? ''));
  return copy.sort((a, b) => (b.member_count ?? 0) - (a.member_count ?? 0));
}

/** "<n> membre(s)" with the number in French format (explore cards). */
export function membersLong(n: number | undefined): string {
  const count = n ?? 0;
  return `${count.toLocaleString('fr-FR')} membre${count >= 2 ? 's' : ''}`;
}

/** Discovery cards: "1.5k membres" from a thousand on. */
export function membersShort(n: number | undefined): string {
  const count = n ?? 0;
  if (count >= 1000) return `${(count / 1000).toFixed(1).replace(/\.0$/, '')}k membres`;
  return `${count} membre${count >= 2 ? 's' : ''}`;
}

export const BIO_CUT = 190;

/** The bio as shown folded: whole up to the limit, else cut with an ellipsis. */
export function foldedBio(bio: string): { text: string; cut: boolean } {
  const chars = [...bio];
  if (chars.length <= BIO_CUT) return { text: bio, cut: false };
  return { text: `${chars.slice(0, BIO_CUT).join('')}…`, cut: true };
}

export function longFrenchDate(value: unknown): string {
  if (typeof value !== 'string' && typeof value !== 'number') return '';
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? '' : format(d, 'd MMMM yyyy', { locale: fr });
}

export function relativeFr(value: unknown): string {
  if (typeof value !== 'string' && typeof value !== 'number') return '';
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? '' : formatDistanceToNow(d, { locale: fr, addSuffix: true });
}

export const PRESENCE: Record<string, string> = { online: 'En ligne', idle: 'Absent', dnd: 'Ne pas déranger' };
export const presenceLabel = (status: string | undefined) => PRESENCE[status ?? ''] ?? 'Hors ligne';

export interface FeedItem {
  id: string;
  type: string;
  actor?: { username?: string; avatar?: string | null } | null;
  server?: { name?: string } | null;
  channel?: { name?: string } | null;
  timestamp?: string;
}

export const PAGE_SIZE = 20;
export type FeedFilter = 'all' | 'friends' | 'servers';

const FILTER_TYPES: Record<FeedFilter, string[]> = {
  all: ['server_join', 'message_pin', 'friend_join_server'],
  friends: ['friend_join_server'],
  servers: ['server_join', 'message_pin'],
};

export const feedFilter = (items: FeedItem[], filter: FeedFilter) => items.filter((i) => FILTER_TYPES[filter].includes(i.type));

/** The item's sentence; null for types this page does not show. */
export function feedSentence(item: FeedItem): string | null {
  const actor = `@${item.actor?.username ?? ''}`;
  const server = item.server?.name;
  switch (item.type) {
    case 'server_join':
      return `${actor} a rejoint ${server ?? 'un serveur'}`;
    case 'friend_join_server':
      return `${actor} (ami) a rejoint ${server ?? 'un serveur'}`;
    case 'message_pin':
      return `${actor} a épinglé un message dans #${item.channel?.name ?? 'un canal'}${server ? ` sur ${server}` : ''}`;
    default:
      return null;
  }
}

/** Offset of the next page, or null when the last page was short. */
export function nextOffset(pages: FeedItem[][]): number | null {
  const last = pages[pages.length - 1];
  if (!last || last.length !== PAGE_SIZE) return null;
  return pages.reduce((n, p) => n + p.length, 0);
}

export interface PanelItem {
  id: string;
  type: string;
  user?: { username?: string; avatar?: string | null } | null;
  channel_name?: string | null;
  content?: string | null;
  timestamp?: string;
}

export const PANEL_CAP = 50;
export type PanelTab = 'all' | 'mention' | 'reaction';
export const panelFilter = (items: PanelItem[], tab: PanelTab) => (tab === 'all' ? items : items.filter((i) => i.type === tab));
export const panelBadge = (type: string) => (type === 'mention' ? 'mention' : type === 'reaction' ? 'réaction' : 'message');

/** A rightward swipe closes the panel; a mostly vertical one scrolls. */
export const closesPanel = (dx: number, dy: number) => dx > 70 && Math.abs(dy) < 60;

export function barHeight(count: number, largest: number): number {
  return Math.max(4, Math.round((count / Math.max(largest, 1)) * 80));
}
