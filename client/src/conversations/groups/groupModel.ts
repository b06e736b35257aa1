import { simplifyNotificationText } from '../../core/notifications/notificationText';
import { firstUnreadId, withReactionAdded, withReactionRemoved, type Attachment } from '../../messaging';

export interface GroupMember {
  id: string;
  username: string;
  avatar?: string | null;
  status?: string;
  discriminator?: string;
}

export interface GroupInfo {
  id?: string;
  name: string;
  members: GroupMember[];
}

export interface GroupReaction {
  emoji: string;
  count: number;
  me: boolean;
  /** names of the members who reacted */
  users?: string[];
}

export interface GroupMessage {
  id: string;
  sender_id: string;
  sender_username?: string;
  /** search results name the author here */
  author_username?: string;
  sender_avatar?: string | null;
  content: string | null;
  edited_at?: string | null;
  reply_to?: string | null;
  reply_to_username?: string | null;
  reply_to_content?: string | null;
  attachments?: Attachment[];
  reactions?: GroupReaction[];
  created_at: string;
}

/** A friend offered in the creation dialog. */
export interface FriendPick {
  id?: string;
  user_id?: string;
  username: string;
  avatar?: string | null;
}

/** A user offered to join a group. */
export interface UserPick {
  id: string;
  username: string;
  discriminator?: string;
  avatar?: string | null;
}

export const MAX_SELECTED = 10;
export const MIN_SELECTED = 2;
/** Nearer to the bottom than this, the view counts as at the end. */
export const AT_END_PX = 80;
/** Further from the bottom than this, a position is worth remembering. */
export const REMEMBER_PX = 200;
export const REPLY_EXCERPT = 60;
export const MAX_NAME = 64;

export const pickId = (f: FriendPick) => String(f.id ?? f.user_id ?? '');

/** Clicking a friend: off when selected, else on while there is room. */
export function toggleSelected(selected: FriendPick[], friend: FriendPick): FriendPick[] {
  const id = pickId(friend);
  if (!id) return selected;
  if (selected.some((f) => pickId(f) === id)) return selected.filter((f) => pickId(f) !== id);
  return selected.length >= MAX_SELECTED ? selected : [...selected, friend];
}

export const canCreate = (selected: FriendPick[], busy: boolean) => !busy && selected.length >= MIN_SELECTED;
export const createLabel = (n: number, busy: boolean) => (busy ? 'Création...' : `Créer (${n} membres)`);

/**
 * A reaction event applied to a message: the shared "mine" rule for count and mark, and the member's name
 * added to or taken from the chip's names, so the tooltip agrees with the count.
 */
export function withReactionEvent(m: GroupMessage, emoji: string, added: boolean, isMe: boolean, name: string | null): GroupMessage {
  const base = { id: m.id, reactions: m.reactions ?? [] };
  const next = (added ? withReactionAdded(base, emoji, isMe) : withReactionRemoved(base, emoji, isMe)).reactions as GroupReaction[];
  if (next === m.reactions) return m;
  return {
    ...m,
    reactions: next.map((r) => {
      if (r.emoji !== emoji || !name) return r;
      const users = (r.users ?? []).filter((u) => u !== name);
      return { ...r, users: added ? [...users, name] : users };
    }),
  };
}

/** Index of the first unread message for an opening with `unread` unread ones, or -1. */
export function markerIndex(messages: { id: string }[], unread: number): number {
  const id = firstUnreadId(messages, unread);
  return id === null ? -1 : messages.findIndex((m) => m.id === id);
}

/** What an arrival does: follow it when it is a single message and the reader is at the end, else count. */
export function onArrival(added: number, distanceFromEnd: number): 'follow' | 'count' | 'none' {
  if (added <= 0) return 'none';
  return added === 1 && distanceFromEnd < AT_END_PX ? 'follow' : 'count';
}

export const isAtEnd = (distanceFromEnd: number) => distanceFromEnd < AT_END_PX;

/** The position to keep for this group after a scroll: the offset when far from the end, else none. */
export const positionToRemember = (scrollTop: number, distanceFromEnd: number): number | null => (distanceFromEnd > REMEMBER_PX ? scrollTop : null);

export function newMessagesLabel(n: number): string {
  const many = n >= 2;
  return `↓ ${n} ${many ? 'nouveaux' : 'nouveau'} ${many ? 'messages' : 'message'}`;
}

export function typingLine(names: string[]): string {
  if (names.length === 0) return '';
  return `${names.join(', ')}${names.length === 1 ? " est en train d'écrire..." : ' écrivent...'}`;
}

/** The quoted text of a reply: simplified and cut, or the deleted-message notice. */
export function replyExcerpt(content: string | null | undefined): string {
  if (content === null || content === undefined) return 'Message supprimé';
  return simplifyNotificationText(content).slice(0, REPLY_EXCERPT);
}

/** The messages of `page` not in `list` yet, added in time order. */
export function mergeMissing(list: GroupMessage[], page: GroupMessage[]): GroupMessage[] {
  const known = new Set(list.map((m) => m.id));
  const fresh = page.filter((m) => m && typeof m.id === 'string' && !known.has(m.id));
  if (fresh.length === 0) return list;
  return [...list, ...fresh].sort((a, b) => Date.parse(a.created_at) - Date.parse(b.created_at));
}

/** Older messages put before the list, without the ones already there. */
export function prependOlder(list: GroupMessage[], older: GroupMessage[]): GroupMessage[] {
  const known = new Set(list.map((m) => m.id));
  const fresh = older.filter((m) => !known.has(m.id));
  return fresh.length ? [...fresh, ...list] : list;
}

export const sameDay = (a: string, b: string) => new Date(a).toDateString() === new Date(b).toDateString();

export const statusClass = (status: string | undefined) =>
  status === 'online' ? 'online' : status === 'idle' ? 'idle' : status === 'dnd' ? 'dnd' : 'offline';

/** The group's address with a message highlighted. */
export const messageLink = (origin: string, groupId: string, messageId: string) =>
  `${origin}/dms/groups/${encodeURIComponent(groupId)}?highlight=${encodeURIComponent(messageId)}`;

export const membersLabel = (n: number) => `${n} membres`;
