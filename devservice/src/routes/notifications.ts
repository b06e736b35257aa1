import type { FastifyInstance } from 'fastify';
import { visibleChannel } from '../domain/access.js';
import { serverForMember } from '../domain/community.js';
import { dmsOf, dmUnread, markDmRead } from '../domain/dms.js';
import { fail } from '../domain/errors.js';
import { groupsOf, groupUnread, markGroupRead } from '../domain/groups.js';
import { markChannelRead, mentions, readableChannels, unreadIn } from '../domain/reads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

/** Unread counts, mentions, notification preferences and focus mode of the signed-in user. */
export function notificationRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;

  app.get('/unread', async (req) => {
    const user = currentUser(ctx, req);
    const channels = readableChannels(st(), user.id).map((c) => ({ channel_id: c.id, server_id: c.server_id as string | null, count: unreadIn(st(), user.id, c.id).length }));
    // direct conversations count under their own id, outside any server
    const direct = dmsOf(st(), user.id).map((dm) => ({ channel_id: dm.id, server_id: null, count: dmUnread(st(), dm.id, user.id).length }));
    const groups = groupsOf(st(), user.id).map((g) => ({ channel_id: g.id, server_id: null, count: groupUnread(st(), g.id, user.id).length }));
    return [...channels, ...direct, ...groups].filter((e) => e.count > 0);
  });

  app.post('/unread/mark-all', async (req) => {
    const user = currentUser(ctx, req);
    for (const c of readableChannels(st(), user.id)) markChannelRead(st(), user.id, c.id);
    for (const dm of dmsOf(st(), user.id)) markDmRead(st(), dm.id, user.id);
    for (const g of groupsOf(st(), user.id)) markGroupRead(st(), g.id, user.id);
    return { ok: true };
  });

  app.get('/user/mentions', async (req) => {
    const user = currentUser(ctx, req);
    const out = [];
    for (const c of readableChannels(st(), user.id)) {
      const server = com().servers.get(c.server_id);
      for (const m of unreadIn(st(), user.id, c.id)) {
        if (!mentions(m.content, user.username)) continue;
        const author = st().users.byId.get(m.author_id);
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
    return [...(com().channelNotif.get(user.id) ?? new Map()).entries()].map(([channel_id, p]) => ({ channel_id, ...p }));
  });

  app.get('/user/channel-notif/:cid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).cid!, user.id);
    return com().channelNotif.get(user.id)?.get(ch.id) ?? { level: 'inherit', muted: false };
  });

  app.post('/user/channel-notif/:cid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).cid!, user.id);
    const body = bodyOf(req);
    const level = body.level;
    if (level !== 'all' && level !== 'mentions' && level !== 'nothing' && level !== 'inherit') throw fail(400, 'Niveau invalide');
    if (typeof body.muted !== 'boolean') throw fail(400, 'Valeur muted invalide');
    let map = com().channelNotif.get(user.id);
    if (!map) com().channelNotif.set(user.id, (map = new Map()));
    map.set(ch.id, { level, muted: body.muted });
    return { channel_id: ch.id, level, muted: body.muted };
  });

  app.get('/user/notification-overrides', async (req) => {
    const user = currentUser(ctx, req);
    return [...(com().serverNotif.get(user.id) ?? new Map()).entries()].map(([server_id, p]) => ({ server_id, ...p }));
  });

  app.post('/user/notification-overrides', async (req) => {
    const user = currentUser(ctx, req);
    const body = bodyOf(req);
    if (typeof body.server_id !== 'string' && typeof body.server_id !== 'number') throw fail(400, 'Serveur requis');
    if (typeof body.muted !== 'boolean') throw fail(400, 'Valeur muted invalide');
    const server = serverForMember(st(), String(body.server_id), user.id);
    const level = typeof body.level === 'string' ? body.level : 'all';
    let map = com().serverNotif.get(user.id);
    if (!map) com().serverNotif.set(user.id, (map = new Map()));
    map.set(server.id, { level, muted: body.muted });
    return { server_id: server.id, level, muted: body.muted };
  });

  app.patch('/user/focus-mode', async (req) => {
    const user = currentUser(ctx, req);
    const enabled = (req.body as { enabled?: unknown } | null)?.enabled;
    if (typeof enabled !== 'boolean') throw fail(400, 'Valeur invalide');
    user.focus_mode = enabled;
    return { focus_mode: enabled };
  });
}
