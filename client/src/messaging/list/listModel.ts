import type { Message } from '../messageStore';

const time = (m: Message | undefined) => (m?.created_at ? Date.parse(m.created_at) : NaN);

export const sameLocalDay = (a: number, b: number) => new Date(a).toDateString() === new Date(b).toDateString();

export interface RowFlags {
  grouped: boolean;
  divider: boolean;
  marker: boolean;
}

/** First unread row when opening with `unread` unread messages: the id at length − n. */
export function firstUnreadId(messages: Message[], unread: number): string | null {
  if (unread <= 0 || messages.length === 0) return null;
  return messages[Math.max(0, messages.length - unread)]!.id;
}

/** Grouping, day dividers and the "Nouveaux messages" marker, oldest first. */
export function rowFlags(messages: Message[], groupingMinutes: number, firstUnread: string | null, openTime: number): RowFlags[] {
  const windowMs = groupingMinutes * 60_000;
  return messages.map((m, i) => {
    const p = messages[i - 1];
    const t = time(m);
    const pt = time(p);
    const grouped = !!p && !!m.author_id && p.author_id === m.author_id && t - pt < windowMs;
    const divider = !p || !Number.isFinite(pt) || !Number.isFinite(t) || !sameLocalDay(t, pt);
    const marker = firstUnread !== null ? m.id === firstUnread : t >= openTime && (Number.isFinite(pt) ? pt : 0) < openTime;
    return { grouped, divider, marker };
  });
}

const plural = (n: number, one: string, many: string) => (n >= 2 ? many : one);

export { countBadge as jumpBadge } from '../../shared/countBadge';
export const jumpLabel = (n: number) =>
  n > 0 ? `Aller en bas — ${n} ${plural(n, 'nouveau', 'nouveaux')} ${plural(n, 'message', 'messages')}` : 'Aller en bas';
export const unreadAnnouncement = (n: number) =>
  `${n} ${plural(n, 'nouveau', 'nouveaux')} ${plural(n, 'message', 'messages')} ${plural(n, 'non lu', 'non lus')}`;

/** "⏱ <remaining>" text of an ephemeral message. */
export function expiryText(expiresAt: string, now = Date.now()): string {
  const ms = Date.parse(expiresAt) - now;
  if (!(ms > 0)) return 'Expiré';
  const s = Math.ceil(ms / 1000);
  if (s < 60) return `${s}s`;
  if (s < 3600) return `${Math.ceil(s / 60)}min`;
  return `${Math.ceil(s / 3600)}h`;
}

export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

/** Markdown reduced to readable text for quotes and share texts. */
export function plainText(content: string | null | undefined): string {
  if (!content) return '';
  return content
    .replace(/```[\s\S]*?(```|$)/g, '[code]')
    .replace(/`([^`]*)`/g, '$1')
    .replace(/\*\*|__|~~|\|\|/g, '')
    .replace(/^#{1,3}\s+/gm, '')
    .replace(/^>\s?/gm, '')
    .replace(/\s+/g, ' ')
    .trim();
}

export function replyPreview(content: string | null | undefined): string | null {
  const text = plainText(content);
  if (!text) return null;
  return text.length > 80 ? `${text.slice(0, 80)}…` : text;
}

export function permalink(origin: string, serverId: string, channelId: string, messageId: string): string {
  return serverId
    ? `${origin}/servers/${serverId}/channels/${channelId}?highlight=${messageId}`
    : `${origin}/dms/${channelId}?highlight=${messageId}`;
}

const DEFAULT_QUICK = ['👍', '❤️', '😂', '😮', '😢', '🎉', '🔥', '👀'];
export const PICKER_EMOJIS = ['👍', '❤️', '😂', '😮', '😢', '🔥', '🎉', '👏', '🤔', '✅', '❌', '🚀', '💯', '😎', '🙏', '💪', '🤡', '👀', '🫡', '💀'];

export function quickReactions(recent: unknown): string[] {
  const list = Array.isArray(recent) ? recent.filter((e): e is string => typeof e === 'string') : [];
  return [...new Set([...list, ...DEFAULT_QUICK])].slice(0, 8);
}
