import type { FastifyInstance } from 'fastify';
import { channelAudience, channelOfServer, requirePermission, visibleChannel, visibleChannels } from '../domain/access.js';
import {
  CHANNEL_TYPES,
  TEXT_LIKE,
  addCategory,
  addChannel,
  categoriesOf,
  channelFor,
  channelView,
  channelsOf,
  memberIds,
  nextPosition,
  serverForMember,
  type ChannelType,
} from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { recordAudit } from '../domain/moderation.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import { markChannelRead } from '../domain/reads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { intOr, nameField } from './fields.js';

/** Categories and channels of a server: creating, ordering, moving, archiving, hiding, reading. */
export function channelRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);

  app.get('/servers/:id/categories', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return categoriesOf(st(), server.id);
  });

  app.post('/servers/:id/categories', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, PERM.MANAGE_CHANNELS);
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
    requirePermission(st(), sid, user.id, PERM.MANAGE_CHANNELS);
    const cat = com().categories.get(catid);
    if (!cat || cat.server_id !== sid) throw fail(404, 'Catégorie introuvable');
    com().categories.delete(catid);
    // Its channels stay, without a category.
    for (const ch of channelsOf(st(), sid)) if (ch.category_id === catid) ch.category_id = null;
    toMembers(sid, { type: 'CATEGORY_DELETE', server_id: sid, category_id: catid });
    return reply.status(204).send();
  });

  app.get('/servers/:sid/channels', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    return visibleChannels(st(), server.id, user.id).map((c) => ({ id: c.id, name: c.name, type: c.type, category_id: c.category_id, position: c.position }));
  });

  app.post('/servers/:id/channels', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, PERM.MANAGE_CHANNELS);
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
    recordAudit(st(), serverId, user.id, 'CHANNEL_CREATE', { target_id: ch.id, target_name: `#${ch.name}`, details: { type } });
    toMembers(serverId, { type: 'CHANNEL_CREATE', server_id: serverId, channel: ch });
    return reply.status(201).send(channelFor(st(), ch, user.id));
  });

  app.patch('/servers/:sid/channels/reorder', async (req) => {
    const user = currentUser(ctx, req);
    const sid = params(req).sid!;
    requirePermission(st(), sid, user.id, PERM.MANAGE_CHANNELS);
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
    const ch = visibleChannel(st(), params(req).id!, user.id);
    requirePermission(st(), ch.server_id, user.id, PERM.MANAGE_CHANNELS);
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
    publish(channelAudience(st(), ch), { type: 'CHANNEL_UPDATE', server_id: ch.server_id, channel: channelView(ch) });
    return channelFor(st(), ch, user.id);
  });

  app.patch('/servers/:sid/channels/:cid/archive', async (req) => {
    const user = currentUser(ctx, req);
    const { sid, cid } = params(req) as { sid: string; cid: string };
    const ch = channelOfServer(st(), sid, cid, user.id);
    requirePermission(st(), sid, user.id, PERM.MANAGE_CHANNELS);
    ch.archived = !ch.archived;
    toMembers(sid, { type: 'CHANNEL_ARCHIVE_UPDATE', server_id: sid, channel_id: cid, archived: ch.archived });
    return channelFor(st(), ch, user.id);
  });

  app.delete('/servers/:sid/channels/:cid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { sid, cid } = params(req) as { sid: string; cid: string };
    const ch = channelOfServer(st(), sid, cid, user.id);
    requirePermission(st(), sid, user.id, PERM.MANAGE_CHANNELS);
    com().channels.delete(cid);
    recordAudit(st(), sid, user.id, 'CHANNEL_DELETE', { target_id: cid, target_name: `#${ch.name}` });
    for (const set of com().hidden.values()) set.delete(cid);
    toMembers(sid, { type: 'CHANNEL_DELETE', server_id: sid, channel_id: cid });
    return reply.status(204).send();
  });

  app.post('/channels/:id/hide', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    let set = com().hidden.get(user.id);
    if (!set) com().hidden.set(user.id, (set = new Set()));
    set.add(ch.id);
    return reply.status(204).send();
  });

  app.delete('/channels/:id/hide', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    com().hidden.get(user.id)?.delete(ch.id);
    return reply.status(204).send();
  });

  app.post('/channels/:id/read', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    markChannelRead(st(), user.id, ch.id);
    return reply.status(204).send();
  });
}
