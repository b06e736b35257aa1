// What happened in servers, for the activity page: joins and pins, each shown only to those allowed to see it.
import { canSeeChannel } from './access.js';
import type { Chat } from './chat.js';
import { channelsOf, isMember, TEXT_LIKE, type Community } from './community.js';
import { areFriends, type Friends } from './friends.js';
import type { Ids } from './ids.js';
import type { Users } from './users.js';

export interface ActivityRec {
  id: string;
  type: 'server_join' | 'message_pin';
  actor_id: string;
  server_id: string;
  channel_id: string | null;
  at: string;
}

export interface Activity {
  /** oldest first */
  log: ActivityRec[];
}

export const createActivity = (): Activity => ({ log: [] });

const KEEP = 5000;

export function recordActivity(state: { activity: Activity; ids: Ids }, input: Omit<ActivityRec, 'id' | 'at'>, at = new Date()): ActivityRec {
  const rec: ActivityRec = { ...input, id: state.ids.next(), at: at.toISOString() };
  state.activity.log.push(rec);
  if (state.activity.log.length > KEEP) state.activity.log.splice(0, state.activity.log.length - KEEP);
  return rec;
}

type Reader = { activity: Activity; community: Community; friends: Friends; users: Users };

export type FeedType = 'server_join' | 'message_pin' | 'friend_join_server';

/**
 * How one entry reads to this viewer, or null when they may not see it: a friend's join anywhere is a
 * `friend_join_server`, other joins and pins only within the viewer's servers (pins in channels they see).
 * The actor's `activity_visibility` (everyone, friends, nobody) limits who sees their entries.
 */
export function feedTypeFor(state: Reader, rec: ActivityRec, viewerId: string): FeedType | null {
  if (rec.actor_id === viewerId || !state.community.servers.has(rec.server_id)) return null;
  const visibility = state.users.settings.get(rec.actor_id)?.activity_visibility ?? 'everyone';
  if (visibility === 'nobody') return null;
  const friend = areFriends(state, rec.actor_id, viewerId);
  if (visibility === 'friends' && !friend) return null;
  if (rec.type === 'server_join') {
    if (friend) return 'friend_join_server';
    return isMember(state, rec.server_id, viewerId) ? 'server_join' : null;
  }
  return rec.channel_id && canSeeChannel(state, viewerId, rec.channel_id) ? 'message_pin' : null;
}

/** One page of the viewer's feed, newest first. */
export function activityPage(state: Reader, viewerId: string, offset: number, limit: number) {
  const items = [];
  let skipped = 0;
  for (let i = state.activity.log.length - 1; i >= 0 && items.length < limit; i--) {
    const rec = state.activity.log[i]!;
    const type = feedTypeFor(state, rec, viewerId);
    if (!type) continue;
    if (skipped < offset) {
      skipped++;
      continue;
    }
    const actor = state.users.byId.get(rec.actor_id);
    const server = state.community.servers.get(rec.server_id);
    const channel = rec.channel_id ? state.community.channels.get(rec.channel_id) : undefined;
    items.push({
      id: rec.id,
      type,
      actor: { id: rec.actor_id, username: actor?.username ?? 'inconnu', avatar: actor?.avatar ?? null },
      server: server ? { id: server.id, name: server.name } : null,
      channel: channel ? { id: channel.id, name: channel.name } : null,
      timestamp: rec.at,
    });
  }
  return items;
}

type PanelReader = Reader & { chat: Chat };

/** A mention of this user in a text: `@name` as a whole word, in any case, or `<@id>`. */
export function mentions(content: string, user: { id: string; username: string }): boolean {
  if (content.includes(`<@${user.id}>`)) return true;
  const name = user.username.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`(^|[^\\p{L}\\p{N}_])@${name}(?![\\p{L}\\p{N}_])`, 'iu').test(content);
}

/**
 * The side panel's recent events, newest first: messages of others in the channels the viewer sees (a
 * `mention` when it names them) and others' reactions to the viewer's messages. Reactions keep no time of
 * their own, so they are placed at their message's.
 */
export function recentEvents(state: PanelReader, viewerId: string, limit: number, now = Date.now()) {
  const viewer = state.users.byId.get(viewerId);
  if (!viewer) return [];
  const who = (id: string) => {
    const u = state.users.byId.get(id);
    return { id, username: u?.username ?? null, avatar: u?.avatar ?? null };
  };
  const items = [];
  for (const server of state.community.servers.values()) {
    if (!isMember(state, server.id, viewerId)) continue;
    for (const ch of channelsOf(state, server.id)) {
      if (!TEXT_LIKE.includes(ch.type) || !canSeeChannel(state, viewerId, ch.id)) continue;
      for (const m of state.chat.byChannel.get(ch.id) ?? []) {
        if (m.expires_at !== null && Date.parse(m.expires_at) <= now) continue;
        const place = { server_id: server.id, channel_id: ch.id, channel_name: ch.name, message_id: m.id, content: m.content ?? '', timestamp: m.created_at };
        if (m.author_id !== viewerId) {
          items.push({ id: m.id, type: mentions(m.content ?? '', viewer) ? 'mention' : 'message', user: who(m.author_id), ...place });
          continue;
        }
        for (const [emoji, users] of m.reactions) {
          for (const uid of users) if (uid !== viewerId) items.push({ id: `${m.id}:${emoji}:${uid}`, type: 'reaction', emoji, user: who(uid), ...place });
        }
      }
    }
  }
  return items.sort((a, b) => b.timestamp.localeCompare(a.timestamp) || b.id.localeCompare(a.id)).slice(0, limit);
}
