// Unread counts and mentions, worked out from the messages each user has not read yet.
import { channelMessages, type Chat, type MessageRec } from './chat.js';
import { canSeeChannel } from './access.js';
import { TEXT_LIKE, type Community } from './community.js';

export interface Reads {
  /** history older than this counts as read for everyone */
  since: number;
  /** user id -> channel id -> time read */
  lastRead: Map<string, Map<string, number>>;
}

export function createReads(since = Date.now()): Reads {
  return { since, lastRead: new Map() };
}

function lastReadOf(reads: Reads, userId: string, channelId: string): number {
  return reads.lastRead.get(userId)?.get(channelId) ?? reads.since;
}

export function markChannelRead(state: { reads: Reads }, userId: string, channelId: string, at = Date.now()): void {
  let map = state.reads.lastRead.get(userId);
  if (!map) state.reads.lastRead.set(userId, (map = new Map()));
  map.set(channelId, at);
}

/** Text channels the user may see, in every server they belong to. */
export function readableChannels(state: { community: Community }, userId: string) {
  return [...state.community.channels.values()].filter((c) => TEXT_LIKE.includes(c.type) && canSeeChannel(state, userId, c.id));
}

export function unreadIn(state: { reads: Reads; chat: Chat }, userId: string, channelId: string): MessageRec[] {
  const since = lastReadOf(state.reads, userId, channelId);
  return channelMessages(state, channelId).filter((m) => m.author_id !== userId && Date.parse(m.created_at) > since);
}

/** "@name" not followed by a letter, digit or underscore; @everyone and @here reach everyone. */
export function mentions(content: string | null, username: string): boolean {
  if (!content) return false;
  if (content.includes('@everyone') || content.includes('@here')) return true;
  const needle = '@' + username;
  for (let at = content.indexOf(needle); at !== -1; at = content.indexOf(needle, at + 1)) {
    const next = content[at + needle.length];
    if (next === undefined || !/[A-Za-z0-9_]/.test(next)) return true;
  }
  return false;
}
