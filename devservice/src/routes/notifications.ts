// Unread counts, mentions and notification preferences, worked out from the messages each user
// has not read yet.
import type { FastifyInstance } from 'fastify';
import { channelMessages, type MessageRec } from '../chat.js';
import { isMember, TEXT_LIKE } from '../community.js';
import { currentUser, fail, type Ctx } from '../context.js';
import type { State } from '../state.js';

interface ReadState {
  /** history older than this counts as read for everyone */
  since: number;
  /** user id -> channel id -> time read */
  lastRead: Map<string, Map<string, number>>;
}

const reads = new WeakMap<State, ReadState>();

export function startReadTracking(state: State): void {
  readState(state);
}

function readState(state: State): ReadState {
  let r = reads.get(state);
  if (!r) reads.set(state, (r = { since: Date.now(), lastRead: new Map() }));
  return r;
}

function lastReadOf(state: State, userId: string, channelId: string): number {
  const r = readState(state);
  return r.lastRead.get(userId)?.get(channelId) ?? r.since;
}

export function markChannelRead(state: State, userId: string, channelId: string, at = Date.now()): void {
  const r = readState(state);
  let map = r.lastRead.get(userId);
  if (!map) r.lastRead.set(userId, (map = new Map()));
  map.set(channelId, at);
}

/** Text channels of every server the user belongs to. */
function readableChannels(state: State, userId: string) {
  return [...state.community.channels.values()].filter(
    (c) => TEXT_LIKE.includes(c.type) && isMember(state, c.server_id, userId),
  );
}

function unreadIn(state: State, userId: string, channelId: string): MessageRec[] {
  const since = lastReadOf(state, userId, channelId);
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

export function notificationRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.get('/unread', async (req) => {
    const user = currentUser(ctx, req);
    return readableChannels(st(), user.id)
      .map((c) => ({ channel_id: c.id, server_id: c.server_id, count: unreadIn(st(), user.id, c.id).length }))
      .filter((e) => e.count > 0);
  });

  app.post('/unread/mark-all', async (req) => {
    const user = currentUser(ctx, req);
    for (const c of readableChannels(st(), user.id)) markChannelRead(st(), user.id, c.id);
    return { ok: true };
  });

  app.get('/user/mentions', async (req) => {
    const user = currentUser(ctx, req);
    const out = [];
    for (const c of readableChannels(st(), user.id)) {
      const server = st().community.servers.get(c.server_id);
      for (const m of unreadIn(st(), user.id, c.id)) {
        if (!mentions(m.content, user.username)) continue;
        const author = st().users.get(m.author_id);
        out.push({
          message_id: m.id,
          channel_id: c.id,
          server_id: c.server_id,
          channel_name: c.name,
          server_name: server?.name ?? '',
          author_username: author?.username ?? '',
          author_avatar: author?.avatar ?? null,
          content: m.content ?? '',
          created_at: m.created_at,
        });
      }
    }
    return out.sort((a, b) => b.created_at.localeCompare(a.created_at)).slice(0, 100);
  });

  app.get('/user/channel-notif', async (req) => {
    const user = currentUser(ctx, req);
    return [...(st().community.channelNotif.get(user.id) ?? new Map()).entries()].map(([channel_id, p]) => ({ channel_id, ...p }));
  });

  app.get('/user/notification-overrides', async (req) => {
    const user = currentUser(ctx, req);
    return [...(st().community.serverNotif.get(user.id) ?? new Map()).entries()].map(([server_id, p]) => ({ server_id, ...p }));
  });

  app.patch('/user/focus-mode', async (req) => {
    const user = currentUser(ctx, req);
    const enabled = (req.body as { enabled?: unknown } | null)?.enabled;
    if (typeof enabled !== 'boolean') throw fail(400, 'Valeur invalide');
    user.focus_mode = enabled;
    return { focus_mode: enabled };
  });
}

