import { simplifyNotificationText } from '../core/notifications/notificationText';
import type { PresenceStatus } from '../core/gateway/presenceStore';
import type { Attachment, Message } from '../messaging';

/** One entry of the conversation list, direct or group. */
export interface ConversationEntry {
  id: string;
  is_group?: boolean;
  is_archived?: boolean;
  is_muted?: boolean;
  username?: string | null;
  avatar?: string | null;
  other_user_id?: string | null;
  status?: string | null;
  name?: string | null;
  member_count?: number | null;
  last_message_at?: string | null;
  last_message_content?: string | null;
  last_message_author?: string | null;
}

/** A direct message as the service sends it. */
export interface DirectMessage {
  id: string;
  sender_id?: string;
  sender_username?: string;
  sender_avatar?: string | null;
  content?: string | null;
  reply_to_id?: string | null;
  reply_to?: { content?: string | null; sender_username?: string | null } | null;
  attachments?: Attachment[];
  reactions?: Message['reactions'];
  created_at?: string;
  edited_at?: string | null;
}

export interface PinEntry {
  id: string;
  message_id: string;
  message?: { sender_name?: string; content?: string | null; created_at?: string };
}

export interface Reader {
  user_id: string;
  username: string;
  avatar: string | null;
}

export type Receipts = Record<string, Reader[]>;

export const ATTACHMENT_ONLY = '📎 Pièce jointe';

const STATUS_TEXT: Partial<Record<string, string>> = { online: 'En ligne', idle: 'Absent', dnd: 'Ne pas déranger' };

/** Invisible and anything unknown read as offline. */
export const statusLabel = (status: string | null | undefined) => STATUS_TEXT[status ?? ''] ?? 'Hors ligne';

/** The presence store knows better than the list entry; a stranger to both is offline. */
export function entryStatus(entry: Pick<ConversationEntry, 'other_user_id' | 'status'>, statuses: Record<string, PresenceStatus>): string {
  return (entry.other_user_id ? statuses[entry.other_user_id] : undefined) ?? entry.status ?? 'offline';
}

const preview = (content: string) => simplifyNotificationText(content) || ATTACHMENT_ONLY;

/** The line under a conversation's name. */
export function secondLine(entry: ConversationEntry, status: string): string {
  const content = entry.last_message_content;
  if (entry.is_group) {
    if (content == null) return `${entry.member_count ?? '?'} membres`;
    return `${entry.last_message_author ? `${entry.last_message_author} : ` : ''}${preview(content)}`;
  }
  return content == null ? statusLabel(status) : preview(content);
}

export const entryName = (entry: ConversationEntry) => entry.username || entry.name || (entry.is_group ? 'Groupe' : 'Utilisateur');

export interface Sections {
  groups: ConversationEntry[];
  directs: ConversationEntry[];
  archived: ConversationEntry[];
}

/** Entries whose name holds the trimmed filter (any case), split into sections in the service's order. */
export function sections(list: ConversationEntry[], filter: string): Sections {
  const q = filter.trim().toLowerCase();
  const kept = q ? list.filter((e) => (e.username ?? e.name ?? '').toLowerCase().includes(q)) : list;
  return {
    groups: kept.filter((e) => e.is_group && !e.is_archived),
    directs: kept.filter((e) => !e.is_group && !e.is_archived),
    archived: kept.filter((e) => e.is_archived),
  };
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Short age of a time: now, 5m, 3h, 2j, 1sem, 4mois. */
export function relativeTime(iso: string | null | undefined, now: number): string {
  const t = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(t)) return '';
  const age = now - t;
  if (age < MINUTE) return 'now';
  if (age < HOUR) return `${Math.floor(age / MINUTE)}m`;
  if (age < DAY) return `${Math.floor(age / HOUR)}h`;
  if (age < 7 * DAY) return `${Math.floor(age / DAY)}j`;
  if (age < 30 * DAY) return `${Math.floor(age / (7 * DAY))}sem`;
  return `${Math.floor(age / (30 * DAY))}mois`;
}

export function unreadLabel(n: number): string {
  const s = n > 1 ? 's' : '';
  return `${n} message${s} non lu${s}`;
}

/**
 * A direct message in the channel shape the list and store expect. Messages that arrive by event or were
 * just sent are never edited yet, and an event's author may come without a name.
 */
export function toChannelMessage(dmId: string, m: DirectMessage, fresh = false): Message {
  const reply = m.reply_to && typeof m.reply_to === 'object' ? m.reply_to : null;
  return {
    id: String(m.id),
    channel_id: dmId,
    author_id: m.sender_id,
    author_username: m.sender_username ?? (fresh ? 'Utilisateur' : undefined),
    author_avatar: m.sender_avatar ?? null,
    author_discriminator: '0000',
    content: m.content ?? '',
    reply_to: m.reply_to_id ?? null,
    reply_to_content: reply?.content ?? null,
    reply_to_username: reply?.sender_username ?? undefined,
    attachments: Array.isArray(m.attachments) ? m.attachments : [],
    reactions: Array.isArray(m.reactions) ? m.reactions : [],
    type: 'default',
    pinned: false,
    created_at: m.created_at,
    edited_at: fresh ? null : (m.edited_at ?? null),
  };
}

/** A reader added to one message's receipts: never me, once per reader, a name even when none was sent. */
export function withReader(receipts: Receipts, messageId: string, raw: { user_id?: string; username?: string; avatar?: unknown }, meId: string): Receipts {
  const uid = raw.user_id;
  if (!uid || uid === meId) return receipts;
  const readers = receipts[messageId] ?? [];
  if (readers.some((r) => r.user_id === uid)) return receipts;
  const reader: Reader = { user_id: uid, username: raw.username || uid.slice(0, 4), avatar: typeof raw.avatar === 'string' ? raw.avatar : null };
  return { ...receipts, [messageId]: [...readers, reader] };
}

/** The readers shown under the list: those of the newest loaded message that has any. */
export function shownReaders(messages: Pick<Message, 'id'>[], receipts: Receipts): Reader[] {
  for (let i = messages.length - 1; i >= 0; i--) {
    const readers = receipts[messages[i]!.id];
    if (readers?.length) return readers;
  }
  return [];
}

export function dmTypingText(names: string[]): string | null {
  if (names.length === 0) return null;
  if (names.length === 1) return `${names[0]} est en train d'écrire...`;
  return `${names.join(', ')} sont en train d'écrire...`;
}

export const TYPING_QUIET_MS = 400;
export const TYPING_SPACING_MS = 2_000;

/** Key presses become a typing notice 400 ms after the last one, at most one per 2 s. */
export function typingNotifier(send: () => void) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastSent = -Infinity;
  return {
    keyPress() {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        const now = Date.now();
        if (now - lastSent > TYPING_SPACING_MS) {
          lastSent = now;
          send();
        }
      }, TYPING_QUIET_MS);
    },
    stop() {
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}
