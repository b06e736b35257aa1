export interface Thread {
  id: string;
  title: string;
  parent_message_id?: string | null;
  creator_username: string;
  message_count: number;
  unread_count?: number;
  last_activity: string;
  locked: boolean;
  archived: boolean;
}

export interface Reaction {
  emoji: string;
  count: number;
  me: boolean;
  users?: string[];
}

/** A thread message or a forum reply, as the rows draw them. */
export interface SideMessage {
  id: string;
  author_id?: string;
  user_id?: string;
  author?: { username: string; avatar?: string | null } | null;
  author_username?: string;
  content: string;
  created_at: string;
  edited_at?: string | null;
  reactions?: Reaction[];
}

export const MAX_TEXT = 4000;
export const TYPING_SEND_MS = 2000;
export const TYPING_KEEP_MS = 3000;

const count = (n: number) => (n > 99 ? '99+' : String(n));
export const badgeText = count;
export const messagesText = (n: number) => `${n} ${n === 1 ? 'message' : 'messages'}`;

/** The row's accessible name. */
export function threadRowName(t: Thread, relative: string): string {
  const unread = t.unread_count ?? 0;
  const parts = [t.title];
  if (unread > 0) parts.push(`${count(unread)} ${unread >= 2 ? 'messages non lus' : 'message non lu'}`);
  parts.push(messagesText(t.message_count), `par ${t.creator_username}`, `— ${relative}`);
  return parts.join(', ');
}

export const isOwn = (m: Pick<SideMessage, 'author_id' | 'user_id'>, meId: string) => !!meId && (m.author_id === meId || m.user_id === meId);
export const authorName = (m: SideMessage) => m.author?.username ?? m.author_username ?? 'Utilisateur supprimé';

export function chipName(r: Reaction): string {
  const base = `${r.emoji} ${r.count} ${r.count >= 2 ? 'réactions' : 'réaction'}`;
  return r.users && r.users.length ? `${base} — ${r.users.join(', ')}` : base;
}

export const typingText = (names: string[]) => (names.length === 0 ? '' : `${names.join(', ')} ${names.length === 1 ? 'écrit…' : 'écrivent…'}`);

/** Lets a call through at most once per `gap` ms. */
export function throttle(gap: number, now: () => number = Date.now) {
  let last = -Infinity;
  return (fn: () => void) => {
    const t = now();
    if (t - last < gap) return;
    last = t;
    fn();
  };
}

/** Remote typing names, each dropped `keep` ms after its last event. */
export function typingTracker(onChange: (names: string[]) => void, keep = TYPING_KEEP_MS) {
  const timers = new Map<string, { name: string; timer: ReturnType<typeof setTimeout> }>();
  const emit = () => onChange([...timers.values()].map((e) => e.name));
  return {
    seen(userId: string, name: string) {
      const old = timers.get(userId);
      if (old) clearTimeout(old.timer);
      timers.set(userId, { name, timer: setTimeout(() => (timers.delete(userId), emit()), keep) });
      emit();
    },
    reset() {
      for (const e of timers.values()) clearTimeout(e.timer);
      timers.clear();
      emit();
    },
  };
}

/** Unsent texts per parent message, thread or post, for the life of the page. */
const unsent = new Map<string, string>();
export const unsentText = (key: string) => unsent.get(key) ?? '';
export function keepUnsent(key: string, text: string) {
  if (text.trim()) unsent.set(key, text);
  else unsent.delete(key);
}
