// Threads of a text channel and their messages.
import { canIn, canSeeChannel, channelAudience } from './access.js';
import type { Community } from './community.js';
import { publish } from './events.js';
import { usernameOf, type Users } from './users.js';

/** Rights on threads and forum posts, by bit position. */
export const THREAD_PERM = {
  CREATE_PUBLIC_THREADS: 33,
  SEND_IN_THREADS: 35,
  MANAGE_THREADS: 36,
  USE_THREADS: 37,
  CREATE_POSTS: 49,
  MANAGE_POSTS: 50,
} as const;

export interface ThreadMessageRec {
  id: string;
  thread_id: string;
  author_id: string;
  content: string;
  created_at: string;
  edited_at: string | null;
  /** emoji -> users, in reaction order */
  reactions: Map<string, Set<string>>;
}

export interface ThreadRec {
  id: string;
  server_id: string;
  channel_id: string;
  title: string;
  parent_message_id: string | null;
  creator_id: string;
  created_at: string;
  last_activity: string;
  locked: boolean;
  archived: boolean;
  messages: ThreadMessageRec[];
  /** user id -> messages posted since that user last loaded the thread */
  unread: Map<string, number>;
}

export type Threads = Map<string, ThreadRec>;
export const createThreads = (): Threads => new Map();

export const MAX_THREAD_TITLE = 100;

/** A channel's threads, most recently active first. */
export function threadsOf(threads: Threads, channelId: string): ThreadRec[] {
  return [...threads.values()].filter((t) => t.channel_id === channelId).sort((a, b) => (a.last_activity < b.last_activity ? 1 : a.last_activity > b.last_activity ? -1 : 0));
}

export function threadView(users: Users, t: ThreadRec, viewerId: string) {
  return {
    id: t.id,
    channel_id: t.channel_id,
    title: t.title,
    parent_message_id: t.parent_message_id,
    creator_id: t.creator_id,
    creator_username: users.byId.get(t.creator_id)?.username ?? 'inconnu',
    message_count: t.messages.length,
    unread_count: t.unread.get(viewerId) ?? 0,
    last_activity: t.last_activity,
    created_at: t.created_at,
    locked: t.locked,
    archived: t.archived,
  };
}

/** Reaction summaries as the lists show them: count, mine, and who. */
export function reactionsView(users: Users, reactions: Map<string, Set<string>>, viewerId: string) {
  return [...reactions]
    .filter(([, who]) => who.size > 0)
    .map(([emoji, who]) => ({ emoji, count: who.size, me: who.has(viewerId), users: [...who].map((id) => users.byId.get(id)?.username ?? 'inconnu') }));
}

export function toggleReaction(reactions: Map<string, Set<string>>, emoji: string, userId: string): void {
  const who = reactions.get(emoji) ?? new Set<string>();
  if (who.has(userId)) who.delete(userId);
  else who.add(userId);
  if (who.size === 0) reactions.delete(emoji);
  else reactions.set(emoji, who);
}

export function threadMessageView(users: Users, m: ThreadMessageRec, viewerId: string) {
  const author = users.byId.get(m.author_id);
  return {
    id: m.id,
    thread_id: m.thread_id,
    author_id: m.author_id,
    user_id: m.author_id,
    author: author ? { username: author.username, avatar: author.avatar ?? null } : null,
    author_username: author?.username ?? 'inconnu',
    content: m.content,
    created_at: m.created_at,
    edited_at: m.edited_at,
    reactions: reactionsView(users, m.reactions, viewerId),
  };
}

/** Adds a message and counts it unread for every reader but its author. */
export function addThreadMessage(t: ThreadRec, m: ThreadMessageRec, readers: string[]): void {
  t.messages.push(m);
  t.last_activity = m.created_at;
  for (const uid of readers) if (uid !== m.author_id) t.unread.set(uid, (t.unread.get(uid) ?? 0) + 1);
}

/** Relays a client's thread typing to the thread's other readers. */
export function relayThreadTyping(state: { community: Community; users: Users; threads: Threads }, userId: string, threadId: string): void {
  const t = state.threads.get(threadId);
  const ch = t && state.community.channels.get(t.channel_id);
  if (!t || !ch || !canSeeChannel(state, userId, ch.id) || !canIn(state, ch, userId, THREAD_PERM.USE_THREADS)) return;
  const others = channelAudience(state, ch).filter((id) => id !== userId);
  publish(others, { type: 'THREAD_TYPING', thread_id: t.id, channel_id: t.channel_id, server_id: t.server_id, user_id: userId, username: usernameOf(state.users, userId) });
}

