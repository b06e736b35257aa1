import type { FastifyInstance } from 'fastify';
import { currentUser, fail, type Ctx } from '../context.js';
import { publish } from '../events.js';
import { markChannelRead } from './notifications.js';
import { bodyOf, params } from './request.js';
import {
  BIT,
  CHANNEL_TYPES,
  TEXT_LIKE,
  addCategory,
  addChannel,
  addInvite,
  addMember,
  addServer,
  boostLevel,
  categoriesOf,
  channelFor,
  channelsOf,
  memberIds,
  membersOf,
  nextPosition,
  requirePermission,
  serverDetail,
  serverForMember,
  type ChannelRec,
  type ChannelType,
  type InviteRec,
} from '../community.js';


function nameField(v: unknown, missing: string, max = 100): string {
  if (typeof v !== 'string' || !v.trim()) throw fail(400, missing);
  const name = v.trim();
  if (name.length > max) throw fail(400, `Nom trop long (${max} caractères maximum)`);
  return name;
}

const intOr = (v: unknown, lo: number, hi: number, message: string): number | undefined => {
  if (v === undefined || v === null) return undefined;
  if (!Number.isInteger(v) || (v as number) < lo || (v as number) > hi) throw fail(400, message);
  return v as number;
};

const inviteValid = (inv: InviteRec) =>
  (inv.expires_at === null || Date.parse(inv.expires_at) > Date.now()) && (inv.max_uses === null || inv.uses < inv.max_uses);

export function serverRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;

  /** The channel of this server, for a member; 404 otherwise. */
  const channelIn = (serverId: string, channelId: string, userId: string): ChannelRec => {
    serverForMember(st(), serverId, userId);
    const ch = com().channels.get(channelId);
    if (!ch || ch.server_id !== serverId) throw fail(404, 'Canal introuvable');
    return ch;
  };
  const channelForMember = (channelId: string, userId: string): ChannelRec => {
    const ch = com().channels.get(channelId);
    if (!ch) throw fail(404, 'Canal introuvable');
    return channelIn(ch.server_id, channelId, userId);
  };
  const toMembers = (serverId: string, event: { type: string; [k: string]: unknown }) => publish(memberIds(st(), serverId), event);

  app.get('/servers', async (req) => {
    const user = currentUser(ctx, req);
    return [...com().servers.values()]
      .filter((s) => membersOf(st(), s.id).has(user.id))
      .map((s) => ({ id: s.id, name: s.name, icon: s.icon, owner_id: s.owner_id }));
  });

  app.post('/servers', async (req, reply) => {
    const user = currentUser(ctx, req);
    const name = nameField(bodyOf(req).name, 'Nom du serveur requis');
    const server = addServer(st(), { name, owner_id: user.id });
    toMembers(server.id, { type: 'SERVER_UPDATE', server_id: server.id, server });
    return reply.status(201).send(server);
  });

  app.get('/servers/:id', async (req) => {
    const user = currentUser(ctx, req);
    return serverDetail(st(), serverForMember(st(), params(req).id!, user.id), user.id);
  });

  app.get('/servers/:id/categories', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return categoriesOf(st(), server.id);
  });

  app.get('/servers/:id/members', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return [...membersOf(st(), server.id).values()].map((m) => {
      const u = st().users.get(m.user_id);
      return { user_id: m.user_id, username: u?.username ?? '', avatar: u?.avatar ?? null, status: u?.status ?? 'offline', role_ids: m.role_ids, joined_at: m.joined_at };
    });
  });

  app.post('/servers/:id/categories', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, BIT.MANAGE_CHANNELS);
    const body = bodyOf(req);
    const name = nameField(body.name, 'Nom de la catégorie requis');
    const position = intOr(body.position, 0, 10_000, 'Position invalide');
    const cat = addCategory(st(), { server_id: serverId, name, position });
    toMembers(serverId, { type: 'CATEGORY_CREATE', server_id: serverId, category: cat });
    return reply.status(201).send(cat);
  });

  app.delete('/servers/:sid/categories/:catid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { sid, catid } = params(req) as { sid: string; catid: string };
    requirePermission(st(), sid, user.id, BIT.MANAGE_CHANNELS);
    const cat = com().categories.get(catid);
    if (!cat || cat.server_id !== sid) throw fail(404, 'Catégorie introuvable');
    com().categories.delete(catid);
    // Its channels stay, without a category.
    for (const ch of channelsOf(st(), sid)) if (ch.category_id === catid) ch.category_id = null;
    toMembers(sid, { type: 'CATEGORY_DELETE', server_id: sid, category_id: catid });
    return reply.status(204).send();
  });

  app.post('/servers/:id/channels', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, BIT.MANAGE_CHANNELS);
    const body = bodyOf(req);
    const name = nameField(body.name, 'Nom du canal requis');
    const type = (body.type ?? 'text') as ChannelType;
    if (!CHANNEL_TYPES.includes(type)) throw fail(400, 'Type de canal invalide');
    let category_id: string | null = null;
    if (body.category_id !== undefined && body.category_id !== null) {
      const cat = com().categories.get(String(body.category_id));
      if (!cat || cat.server_id !== serverId) throw fail(400, 'Catégorie introuvable');
      category_id = cat.id;
    }
    if (body.topic !== undefined && body.topic !== null && (typeof body.topic !== 'string' || body.topic.length > 1024)) {
      throw fail(400, 'Description invalide (1024 caractères maximum)');
    }
    if (body.is_nsfw !== undefined && typeof body.is_nsfw !== 'boolean') throw fail(400, 'Valeur NSFW invalide');
    const textLike = TEXT_LIKE.includes(type);
    const slowmode = intOr(body.slowmode_delay, 0, 21_600, 'Mode lent invalide');
    const limit = intOr(body.user_limit, 0, 99, "Limite d'utilisateurs invalide");
    const ch = addChannel(st(), {
      server_id: serverId,
      name,
      type,
      category_id,
      position: intOr(body.position, 0, 10_000, 'Position invalide') ?? nextPosition(st(), serverId, category_id),
      topic: textLike && typeof body.topic === 'string' && body.topic.trim() ? body.topic.trim() : null,
      is_nsfw: body.is_nsfw === true,
      slowmode_delay: textLike ? (slowmode ?? 0) : 0,
      user_limit: textLike ? null : limit || null,
    });
    toMembers(serverId, { type: 'CHANNEL_CREATE', server_id: serverId, channel: ch });
    return reply.status(201).send(channelFor(st(), ch, user.id));
  });

  app.patch('/servers/:sid/channels/reorder', async (req) => {
    const user = currentUser(ctx, req);
    const sid = params(req).sid!;
    requirePermission(st(), sid, user.id, BIT.MANAGE_CHANNELS);
    const ids = bodyOf(req).channel_ids;
    if (!Array.isArray(ids) || ids.length === 0) throw fail(400, 'Liste de canaux requise');
    const wanted = ids.map(String);
    if (new Set(wanted).size !== wanted.length) throw fail(400, 'Canal en double');
    const chans = wanted.map((id) => {
      const ch = com().channels.get(id);
      if (!ch || ch.server_id !== sid) throw fail(400, 'Canal introuvable');
      return ch;
    });
    // The listed channels swap among the positions they already hold, so other groups keep theirs.
    const slots = chans.map((c) => c.position).sort((a, b) => a - b);
    for (let i = 1; i < slots.length; i++) if (slots[i]! <= slots[i - 1]!) slots[i] = slots[i - 1]! + 1;
    chans.forEach((c, i) => (c.position = slots[i]!));
    toMembers(sid, { type: 'CHANNELS_REORDER', server_id: sid, channel_ids: wanted });
    return { ok: true };
  });

  app.patch('/channels/:id/move', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelForMember(params(req).id!, user.id);
    requirePermission(st(), ch.server_id, user.id, BIT.MANAGE_CHANNELS);
    const raw = bodyOf(req).category_id;
    let category_id: string | null = null;
    if (raw !== null && raw !== undefined) {
      const cat = com().categories.get(String(raw));
      if (!cat || cat.server_id !== ch.server_id) throw fail(400, 'Catégorie introuvable');
      category_id = cat.id;
    }
    if (ch.category_id !== category_id) {
      ch.position = nextPosition(st(), ch.server_id, category_id);
      ch.category_id = category_id;
    }
    toMembers(ch.server_id, { type: 'CHANNEL_UPDATE', server_id: ch.server_id, channel: ch });
    return channelFor(st(), ch, user.id);
  });

  app.patch('/servers/:sid/channels/:cid/archive', async (req) => {
    const user = currentUser(ctx, req);
    const { sid, cid } = params(req) as { sid: string; cid: string };
    const ch = channelIn(sid, cid, user.id);
    requirePermission(st(), sid, user.id, BIT.MANAGE_CHANNELS);
    ch.archived = !ch.archived;
    toMembers(sid, { type: 'CHANNEL_ARCHIVE_UPDATE', server_id: sid, channel_id: cid, archived: ch.archived });
    return channelFor(st(), ch, user.id);
  });

  app.delete('/servers/:sid/channels/:cid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { sid, cid } = params(req) as { sid: string; cid: string };
    channelIn(sid, cid, user.id);
    requirePermission(st(), sid, user.id, BIT.MANAGE_CHANNELS);
    com().channels.delete(cid);
    for (const set of com().hidden.values()) set.delete(cid);
    toMembers(sid, { type: 'CHANNEL_DELETE', server_id: sid, channel_id: cid });
    return reply.status(204).send();
  });

  app.post('/channels/:id/hide', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelForMember(params(req).id!, user.id);
    let set = com().hidden.get(user.id);
    if (!set) com().hidden.set(user.id, (set = new Set()));
    set.add(ch.id);
    return reply.status(204).send();
  });

  app.delete('/channels/:id/hide', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelForMember(params(req).id!, user.id);
    com().hidden.get(user.id)?.delete(ch.id);
    return reply.status(204).send();
  });

  app.post('/servers/:id/leave', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (server.owner_id === user.id) throw fail(400, 'Le propriétaire ne peut pas quitter son serveur');
    const before = memberIds(st(), server.id);
    membersOf(st(), server.id).delete(user.id);
    publish(before, { type: 'MEMBER_LEAVE', server_id: server.id, user_id: user.id });
    return reply.status(204).send();
  });

  app.post('/servers/:id/read', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    for (const c of channelsOf(st(), server.id)) markChannelRead(st(), user.id, c.id);
    return reply.status(204).send();
  });

  app.post('/servers/:id/boost', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    let set = com().boosts.get(server.id);
    if (!set) com().boosts.set(server.id, (set = new Set()));
    if (set.has(user.id)) throw fail(400, 'Tu boostes déjà ce serveur');
    set.add(user.id);
    toMembers(server.id, { type: 'SERVER_BOOST', server_id: server.id, username: user.username });
    toMembers(server.id, { type: 'SERVER_UPDATE', server_id: server.id });
    return { boost_count: set.size, boost_level: boostLevel(set.size) };
  });

  app.post('/servers/:id/invites', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, BIT.CREATE_INVITE);
    const body = bodyOf(req);
    const max_uses = intOr(body.max_uses, 1, 1000, 'Nombre d’utilisations invalide') ?? null;
    const hours = intOr(body.expires_hours, 1, 24 * 365, 'Durée invalide');
    const inv = addInvite(st(), {
      server_id: serverId,
      inviter_id: user.id,
      max_uses,
      expires_at: hours ? new Date(Date.now() + hours * 3_600_000).toISOString() : null,
    });
    return reply.status(201).send(inv);
  });

  // Public: the landing page shows it before sign-in.
  app.get('/invites/:code', async (req) => {
    const inv = com().invites.get(params(req).code!);
    const server = inv && inviteValid(inv) ? com().servers.get(inv.server_id) : undefined;
    if (!inv || !server) throw fail(404, 'Invitation invalide ou expirée');
    return { code: inv.code, server: { id: server.id, name: server.name, icon: server.icon, member_count: membersOf(st(), server.id).size } };
  });

  app.post('/servers/join/:code', async (req) => {
    const user = currentUser(ctx, req);
    const inv = com().invites.get(params(req).code!);
    const server = inv && inviteValid(inv) ? com().servers.get(inv.server_id) : undefined;
    if (!inv || !server) throw fail(404, 'Invitation invalide ou expirée');
    if (!membersOf(st(), server.id).has(user.id)) {
      addMember(st(), server.id, user.id);
      inv.uses += 1;
      toMembers(server.id, { type: 'MEMBER_JOIN', server_id: server.id, user_id: user.id, username: user.username });
      publish([user.id], { type: 'SERVER_UPDATE', server_id: server.id });
    }
    return { id: server.id, name: server.name, icon: server.icon, owner_id: server.owner_id };
  });

  app.get('/templates', async (req) => {
    currentUser(ctx, req);
    return { public: [], mine: [] };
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

  app.post('/user/channel-notif/:cid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelForMember(params(req).cid!, user.id);
    const body = bodyOf(req);
    const level = body.level;
    if (level !== 'all' && level !== 'mentions' && level !== 'nothing' && level !== 'inherit') throw fail(400, 'Niveau invalide');
    if (typeof body.muted !== 'boolean') throw fail(400, 'Valeur muted invalide');
    let map = com().channelNotif.get(user.id);
    if (!map) com().channelNotif.set(user.id, (map = new Map()));
    map.set(ch.id, { level, muted: body.muted });
    return { channel_id: ch.id, level, muted: body.muted };
  });
}
