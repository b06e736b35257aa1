import type { FastifyInstance } from 'fastify';
import { canAny, requirePermission, visibleChannels } from '../domain/access.js';
import { INVITE_HOURS, isBanned, requireOutranks } from '../domain/serverAdmin.js';
import {
  addInvite,
  addMember,
  addServer,
  boostLevel,
  channelsOf,
  inviteValid,
  memberIds,
  membersOf,
  removeMember,
  rolesOf,
  serverDetail,
  serverForMember,
  type InviteRec,
} from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { recordActivity } from '../domain/activity.js';
import { recordAudit } from '../domain/moderation.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import { markChannelRead } from '../domain/reads.js';
import { voiceRecheck } from '../domain/voice.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { intOr, nameField } from './fields.js';

/** Servers, their members and invites, and what the composer offers in a server (commands, emojis). */
export function serverRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);
  /** An invite by its code, or a server's custom name standing for a lasting, unlimited one. */
  const inviteOf = (code: string): (InviteRec & { vanity?: boolean }) | undefined => {
    const inv = com().invites.get(code);
    if (inv) return inv;
    const server = [...com().servers.values()].find((s) => s.vanity_url === code);
    return server && { id: `vanity-${server.id}`, code, server_id: server.id, inviter_id: server.owner_id, uses: 0, max_uses: null, expires_at: null, vanity: true };
  };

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
    const server = serverForMember(st(), params(req).id!, user.id);
    return serverDetail(st(), server, user.id, visibleChannels(st(), server.id, user.id));
  });

  app.get('/servers/:id/members', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return [...membersOf(st(), server.id).values()].map((m) => {
      const u = st().users.byId.get(m.user_id);
      return { user_id: m.user_id, username: u?.username ?? '', avatar: u?.avatar ?? null, status: u?.status ?? 'offline', role_ids: m.role_ids, joined_at: m.joined_at };
    });
  });

  app.get('/servers/:id/members/detailed', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    const roles = rolesOf(st(), server.id).filter((r) => !r.is_everyone);
    const tags = [...com().tags.values()].filter((t) => t.server_id === server.id);
    return [...membersOf(st(), server.id).values()].map((m) => {
      const u = st().users.byId.get(m.user_id);
      const mine = com().memberTags.get(server.id)?.get(m.user_id);
      return {
        user_id: m.user_id,
        username: u?.username ?? '',
        nickname: null,
        avatar: u?.avatar ?? null,
        status: u?.status ?? 'offline',
        is_owner: m.user_id === server.owner_id,
        joined_at: m.joined_at,
        roles: roles.filter((r) => m.role_ids.includes(r.id)).map((r) => ({ id: r.id, name: r.name, color: r.color })),
        tags: tags.filter((t) => mine?.has(t.id)).map((t) => ({ id: t.id, name: t.name, color: t.color })),
      };
    });
  });

  app.post('/servers/:id/members/:uid/kick', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { id, uid } = params(req) as { id: string; uid: string };
    const server = serverForMember(st(), id, user.id);
    if (server.owner_id !== user.id && !canAny(st(), server.id, user.id, PERM.KICK_MEMBERS)) throw fail(403, 'Permission refusée');
    if (uid === server.owner_id) throw fail(403, 'Impossible d’expulser le propriétaire');
    if (uid === user.id) throw fail(400, 'Impossible de vous expulser vous-même');
    if (!membersOf(st(), server.id).has(uid)) throw fail(404, 'Membre introuvable');
    requireOutranks(st(), server.id, user.id, uid);
    removeMember(st(), server.id, uid);
    voiceRecheck(st());
    recordAudit(st(), server.id, user.id, 'MEMBER_KICK', { target_id: uid, target_name: st().users.byId.get(uid)?.username ?? null });
    com().memberTags.get(server.id)?.delete(uid);
    publish([uid], { type: 'MEMBER_KICKED', server_id: server.id });
    toMembers(server.id, { type: 'MEMBER_REMOVE', server_id: server.id, user_id: uid });
    return reply.status(204).send();
  });

  app.post('/servers/:id/leave', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (server.owner_id === user.id) throw fail(400, 'Le propriétaire ne peut pas quitter son serveur');
    const before = memberIds(st(), server.id);
    removeMember(st(), server.id, user.id);
    voiceRecheck(st());
    recordAudit(st(), server.id, user.id, 'MEMBER_LEAVE');
    publish(before, { type: 'MEMBER_LEAVE', server_id: server.id, user_id: user.id });
    return reply.status(204).send();
  });

  /** Accepting the server's rules. */
  app.post('/servers/:id/verify', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    let map = com().verified.get(server.id);
    if (!map) com().verified.set(server.id, (map = new Map()));
    if (!map.has(user.id)) map.set(user.id, new Date().toISOString());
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

  app.get('/servers/:id/commands', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return com().commands.get(server.id) ?? [];
  });

  app.get('/servers/:id/emojis', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return com().emojis.get(server.id) ?? [];
  });

  app.post('/servers/:id/invites', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, PERM.CREATE_INVITE);
    const body = bodyOf(req);
    const max_uses = intOr(body.max_uses, 1, 1000, 'Nombre d’utilisations invalide') ?? null;
    const h = body.expires_hours;
    if (h !== undefined && h !== null && !(INVITE_HOURS as readonly unknown[]).includes(h)) throw fail(400, 'Durée invalide');
    const hours = (h ?? null) as number | null;
    const inv = addInvite(st(), {
      server_id: serverId,
      inviter_id: user.id,
      max_uses,
      expires_at: hours ? new Date(Date.now() + hours * 3_600_000).toISOString() : null,
    });
    return reply.status(201).send(inv);
  });

  app.get('/servers/:id/invites', async (req) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).id!;
    requirePermission(st(), serverId, user.id, PERM.CREATE_INVITE);
    return [...com().invites.values()]
      .filter((i) => i.server_id === serverId && inviteValid(i))
      .map((i) => ({ id: i.id, code: i.code, uses: i.uses, max_uses: i.max_uses, expires_at: i.expires_at }));
  });

  // Anyone who may invite revokes their own links; someone who manages the server, anyone's.
  app.delete('/servers/:id/invites/:code', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { id, code } = params(req) as { id: string; code: string };
    requirePermission(st(), id, user.id, PERM.CREATE_INVITE);
    const inv = com().invites.get(code);
    if (!inv || inv.server_id !== id) throw fail(404, 'Invitation introuvable');
    if (inv.inviter_id !== user.id && !canAny(st(), id, user.id, PERM.MANAGE_SERVER)) throw fail(403, 'Permission refusée');
    com().invites.delete(code);
    return reply.status(204).send();
  });

  // Public: the landing page shows it before sign-in.
  app.get('/invites/:code', async (req) => {
    const inv = inviteOf(params(req).code!);
    const server = inv && inviteValid(inv) ? com().servers.get(inv.server_id) : undefined;
    if (!inv || !server) throw fail(404, 'Invitation invalide ou expirée');
    return { code: inv.code, server: { id: server.id, name: server.name, icon: server.icon, member_count: membersOf(st(), server.id).size } };
  });

  app.post('/servers/join/:code', async (req) => {
    const user = currentUser(ctx, req);
    const inv = inviteOf(params(req).code!);
    const server = inv && inviteValid(inv) ? com().servers.get(inv.server_id) : undefined;
    if (!inv || !server) throw fail(404, 'Invitation invalide ou expirée');
    if (isBanned(st(), server.id, user.id)) throw fail(403, 'Tu es banni de ce serveur');
    if (!membersOf(st(), server.id).has(user.id)) {
      addMember(st(), server.id, user.id);
      if (!inv.vanity) inv.uses += 1;
      recordAudit(st(), server.id, user.id, 'MEMBER_JOIN', { details: { invitation: inv.code } });
      recordActivity(st(), { type: 'server_join', actor_id: user.id, server_id: server.id, channel_id: null });
      toMembers(server.id, { type: 'MEMBER_JOIN', server_id: server.id, user_id: user.id, username: user.username });
      publish([user.id], { type: 'SERVER_UPDATE', server_id: server.id });
    }
    return { id: server.id, name: server.name, icon: server.icon, owner_id: server.owner_id };
  });

  app.get('/templates', async (req) => {
    currentUser(ctx, req);
    return { public: [], mine: [] };
  });
}
