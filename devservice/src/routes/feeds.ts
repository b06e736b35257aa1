import type { FastifyInstance, FastifyRequest } from 'fastify';
import { channelOfServer, requirePermission } from '../domain/access.js';
import { postMessage } from '../domain/chat.js';
import { serverForMember, type ChannelRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { demoItem, feedFields, feedView, githubLine, secretField, type FeedRec } from '../domain/feeds.js';
import { sha256 } from '../domain/ids.js';
import { PERM } from '../domain/permissions.js';
import { secretMatches } from '../domain/serverAdmin.js';
import type { State } from '../domain/state.js';
import { addBotAccount } from '../domain/users.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';

/** The poster of feed items and GitHub lines: one account per kind, made on first use and kept by its id. */
export function botAuthor(state: State, key: 'feeds' | 'github', username: string): string {
  const known = state.feeds.authors.get(key);
  if (known && state.users.byId.has(known)) return known;
  const id = addBotAccount(state, username).id;
  state.feeds.authors.set(key, id);
  return id;
}

/** Posts the next demo item of a feed and marks it checked, as the five-minute poll would. */
export function pollFeed(state: State, feed: FeedRec, now = Date.now()) {
  const ch = state.community.channels.get(feed.channel_id);
  if (!ch) throw fail(404, 'Canal introuvable');
  if (!feed.enabled) throw fail(409, 'Flux désactivé');
  feed.polls += 1;
  feed.last_checked_at = new Date(now).toISOString();
  const { view } = postMessage(state, ch, botAuthor(state, 'feeds', 'Flux RSS'), { content: demoItem(feed) });
  return view;
}

/** Feed subscriptions of text channels and the incoming GitHub webhook. */
export function feedRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const fd = () => ctx.state.feeds;
  /** A text channel of this server, for someone who manages webhooks. */
  const managedChannel = (req: FastifyRequest): { userId: string; ch: ChannelRec } => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    requirePermission(st(), server.id, user.id, PERM.MANAGE_WEBHOOKS);
    const ch = channelOfServer(st(), server.id, params(req).cid!, user.id);
    if (ch.type !== 'text' && ch.type !== 'announcement') throw fail(400, 'Seuls les canaux textuels reçoivent des flux');
    return { userId: user.id, ch };
  };
  const managedFeed = (req: FastifyRequest): FeedRec => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    requirePermission(st(), server.id, user.id, PERM.MANAGE_WEBHOOKS);
    const feed = fd().byId.get(params(req).feedId!);
    if (!feed || feed.server_id !== server.id) throw fail(404, 'Flux introuvable');
    return feed;
  };

  app.get('/servers/:sid/channels/:cid/feeds', async (req) => {
    const { ch } = managedChannel(req);
    return [...fd().byId.values()].filter((f) => f.channel_id === ch.id).map(feedView);
  });

  app.post('/servers/:sid/channels/:cid/feeds', async (req, reply) => {
    const { userId, ch } = managedChannel(req);
    const f = feedFields(bodyOf(req));
    const feed: FeedRec = { id: st().ids.next(), server_id: ch.server_id, channel_id: ch.id, ...f, enabled: true, last_checked_at: null, created_by: userId, created_at: new Date().toISOString(), polls: 0 };
    fd().byId.set(feed.id, feed);
    return reply.status(201).send(feedView(feed));
  });

  app.delete('/servers/:sid/feeds/:feedId', async (req, reply) => {
    const feed = managedFeed(req);
    fd().byId.delete(feed.id);
    return reply.status(204).send();
  });

  app.patch('/servers/:sid/feeds/:feedId/toggle', async (req) => {
    const feed = managedFeed(req);
    feed.enabled = !feed.enabled;
    return feedView(feed);
  });

  app.put('/servers/:sid/channels/:cid/github-webhook-token', async (req) => {
    const { ch } = managedChannel(req);
    // One secret per channel: a new one replaces the old, which stops working at once. Only its hash is kept.
    fd().githubSecrets.set(ch.id, sha256(secretField(bodyOf(req).token)));
    return { ok: true, channel_id: ch.id };
  });

  // Called by GitHub: the secret in the query is the credential (the request log drops queries).
  app.post('/github-webhook/:channelId', async (req) => {
    const channelId = params(req).channelId!;
    const token = query(req).token ?? '';
    const hash = fd().githubSecrets.get(channelId);
    const ch = st().community.channels.get(channelId);
    if (!hash || !ch || !secretMatches(token, hash)) throw fail(401, 'Token invalide');
    const event = String(req.headers['x-github-event'] ?? '');
    if (event === 'ping') return { ok: true, posted: false };
    const line = githubLine(event, req.body);
    if (line === null) return { ok: true, posted: false };
    const { view } = postMessage(st(), ch, botAuthor(st(), 'github', 'GitHub'), { content: line });
    return { ok: true, posted: true, message_id: view.id };
  });
}
