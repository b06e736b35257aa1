import type { FastifyInstance, FastifyRequest } from 'fastify';
import { can, requirePermission, visibleChannel } from '../domain/access.js';
import { addRole, memberIds, membersOf, rolesOf, serverForMember, type OverrideRec, type RoleRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { changedFields, recordAudit } from '../domain/moderation.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM, readSet } from '../domain/permissions.js';
import { dropRole, memberTagsOf, requireAbove, requireOutranks, requireOwnBits, requireOwnChannelBits, roleView } from '../domain/serverAdmin.js';
import { voiceRecheck } from '../domain/voice.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { nameField } from './fields.js';

const TAG_NAME = /^[A-Z0-9_]{1,16}$/;

/** A 24-bit colour, or null. */
function colorField(v: unknown): number | null {
  if (v === null) return null;
  if (!Number.isInteger(v) || (v as number) < 0 || (v as number) > 0xffffff) throw fail(400, 'Couleur invalide');
  return v as number;
}

/** Roles, members' roles and clan tags, and channel permission overrides. */
export function roleRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);
  const managing = (req: FastifyRequest, bit: number, serverId = params(req).id ?? params(req).sid!) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), serverId, user.id);
    requirePermission(st(), server.id, user.id, bit);
    return { user, server };
  };
  const roleOf = (serverId: string, roleId: string): RoleRec => {
    const role = com().roles.get(roleId);
    if (!role || role.server_id !== serverId) throw fail(404, 'Rôle introuvable');
    return role;
  };

  app.get('/servers/:id/roles', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return rolesOf(st(), server.id).map(roleView);
  });

  app.post('/servers/:id/roles', async (req, reply) => {
    const { user, server } = managing(req, PERM.MANAGE_ROLES);
    const name = nameField(bodyOf(req).name, 'Nom du rôle requis');
    // New roles go just above @everyone, the others moving up one: they rank below whoever made them,
    // as long as that member holds a role at all.
    requireAbove(st(), server.id, user.id, 0);
    for (const r of rolesOf(st(), server.id)) if (!r.is_everyone) r.position += 1;
    const role = addRole(st(), { server_id: server.id, name, permissions: 0, position: 1, is_everyone: false });
    recordAudit(st(), server.id, user.id, 'ROLE_CREATE', { target_id: role.id, target_name: role.name });
    toMembers(server.id, { type: 'ROLE_CREATE', server_id: server.id, role: roleView(role) });
    return reply.status(201).send(roleView(role));
  });

  /** New ranks: `role_ids` from highest to lowest take the positions they already hold among themselves, all below the caller. */
  app.patch('/servers/:id/roles/reorder', async (req) => {
    const { user, server } = managing(req, PERM.MANAGE_ROLES);
    const ids = bodyOf(req).role_ids;
    if (!Array.isArray(ids) || ids.length === 0) throw fail(400, 'Liste de rôles requise');
    const wanted = ids.map(String);
    if (new Set(wanted).size !== wanted.length) throw fail(400, 'Rôle en double');
    const roles = wanted.map((id) => {
      const role = com().roles.get(id);
      if (!role || role.server_id !== server.id) throw fail(400, 'Rôle introuvable');
      if (role.is_everyone) throw fail(400, 'Le rôle @everyone reste en dernier');
      requireAbove(st(), server.id, user.id, role.position);
      return role;
    });
    const slots = roles.map((r) => r.position).sort((a, b) => b - a);
    roles.forEach((role, i) => {
      const position = slots[i]!;
      if (role.position === position) return;
      recordAudit(st(), server.id, user.id, 'ROLE_UPDATE', { target_id: role.id, target_name: role.name, details: changedFields(role, { position }) });
      role.position = position;
      toMembers(server.id, { type: 'ROLE_UPDATE', server_id: server.id, role: roleView(role) });
    });
    return rolesOf(st(), server.id).map(roleView);
  });

  app.patch('/servers/:id/roles/:roleId', async (req) => {
    const { user, server } = managing(req, PERM.MANAGE_ROLES);
    const role = roleOf(server.id, params(req).roleId!);
    requireAbove(st(), server.id, user.id, role.position);
    const b = bodyOf(req);
    const next = { ...role };
    if (b.name !== undefined && !role.is_everyone) next.name = nameField(b.name, 'Nom du rôle requis');
    if (b.color !== undefined) next.color = colorField(b.color);
    if (b.permissions !== undefined) {
      const set = readSet(b.permissions);
      if (set === undefined) throw fail(400, 'Permissions invalides');
      requireOwnBits(st(), server.id, user.id, role.permissions, set);
      next.permissions = set;
    }
    for (const key of ['hoisted', 'mentionable'] as const) {
      if (b[key] !== undefined) {
        if (typeof b[key] !== 'boolean') throw fail(400, 'Option invalide');
        next[key] = b[key] as boolean;
      }
    }
    const changed = changedFields(role, next);
    Object.assign(role, next);
    voiceRecheck(st());
    if (Object.keys(changed).length) recordAudit(st(), server.id, user.id, 'ROLE_UPDATE', { target_id: role.id, target_name: role.name, details: changed });
    toMembers(server.id, { type: 'ROLE_UPDATE', server_id: server.id, role: roleView(role) });
    return roleView(role);
  });

  app.delete('/servers/:id/roles/:roleId', async (req, reply) => {
    const { user, server } = managing(req, PERM.MANAGE_ROLES);
    const role = roleOf(server.id, params(req).roleId!);
    if (role.is_everyone) throw fail(400, 'Le rôle @everyone ne peut pas être supprimé');
    requireAbove(st(), server.id, user.id, role.position);
    dropRole(st(), role);
    voiceRecheck(st());
    recordAudit(st(), server.id, user.id, 'ROLE_DELETE', { target_id: role.id, target_name: role.name });
    toMembers(server.id, { type: 'ROLE_DELETE', server_id: server.id, role_id: role.id });
    return reply.status(204).send();
  });

  app.get('/servers/:sid/roles/:rid/members', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    const role = roleOf(server.id, params(req).rid!);
    return [...membersOf(st(), server.id).values()]
      .filter((m) => role.is_everyone || m.role_ids.includes(role.id))
      .map((m) => {
        const u = st().users.byId.get(m.user_id);
        return { id: m.user_id, username: u?.username ?? '', discriminator: u?.discriminator ?? '0000', nick: null, avatar: u?.avatar ?? null };
      });
  });

  /**
   * Giving or taking a role: MANAGE_ROLES or MANAGE_ROLES_BELOW, on a role and a member ranked below the caller.
   * Giving also needs every right the role carries, and only the owner or an administrator gives a role to themselves.
   */
  const memberRole = (req: FastifyRequest, give: boolean) => {
    const user = currentUser(ctx, req);
    const { sid, userId, roleId } = params(req) as { sid: string; userId: string; roleId: string };
    const server = serverForMember(st(), sid, user.id);
    if (!can(st(), server.id, user.id, PERM.MANAGE_ROLES) && !can(st(), server.id, user.id, PERM.MANAGE_ROLES_BELOW)) throw fail(403, 'Permission refusée');
    const role = roleOf(server.id, roleId);
    if (role.is_everyone) throw fail(400, 'Le rôle @everyone est celui de tous les membres');
    const member = membersOf(st(), server.id).get(userId);
    if (!member) throw fail(404, 'Membre introuvable');
    requireAbove(st(), server.id, user.id, role.position);
    if (userId !== user.id) requireOutranks(st(), server.id, user.id, userId);
    const has = member.role_ids.includes(role.id);
    if (give && !has) {
      if (userId === user.id && !can(st(), server.id, user.id, PERM.ADMINISTRATOR)) throw fail(403, 'Vous ne pouvez pas vous attribuer un rôle vous-même');
      requireOwnBits(st(), server.id, user.id, 0, role.permissions);
    }
    if (give && !has) member.role_ids = [...member.role_ids, role.id];
    if (!give && has) member.role_ids = member.role_ids.filter((id) => id !== role.id);
    voiceRecheck(st());
    if (give !== has) {
      const membre = st().users.byId.get(userId)?.username ?? userId;
      recordAudit(st(), server.id, user.id, 'ROLE_UPDATE', { target_id: role.id, target_name: role.name, details: { membre, changement: give ? 'attribué' : 'retiré' } });
    }
    toMembers(server.id, { type: 'MEMBER_ROLE_UPDATE', server_id: server.id, user_id: userId, role_ids: member.role_ids });
  };

  app.put('/servers/:sid/members/:userId/roles/:roleId', async (req, reply) => {
    memberRole(req, true);
    return reply.status(204).send();
  });
  app.delete('/servers/:sid/members/:userId/roles/:roleId', async (req, reply) => {
    memberRole(req, false);
    return reply.status(204).send();
  });

  app.get('/servers/:id/tags', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return [...com().tags.values()].filter((t) => t.server_id === server.id);
  });

  app.post('/servers/:id/tags', async (req, reply) => {
    const { server } = managing(req, PERM.MANAGE_ROLES);
    const b = bodyOf(req);
    const name = typeof b.name === 'string' ? b.name.trim() : '';
    if (!TAG_NAME.test(name)) throw fail(400, 'Nom de tag invalide (1 à 16 caractères A-Z, 0-9 et _)');
    if ([...com().tags.values()].some((t) => t.server_id === server.id && t.name === name)) throw fail(409, 'Ce tag existe déjà');
    const tag = { id: st().ids.next(), server_id: server.id, name, color: b.color === undefined ? null : colorField(b.color), created_at: new Date().toISOString() };
    com().tags.set(tag.id, tag);
    toMembers(server.id, { type: 'SERVER_TAG_CREATE', server_id: server.id, tag });
    return reply.status(201).send(tag);
  });

  app.delete('/servers/:id/tags/:tagId', async (req, reply) => {
    const { server } = managing(req, PERM.MANAGE_ROLES);
    const tag = com().tags.get(params(req).tagId!);
    if (!tag || tag.server_id !== server.id) throw fail(404, 'Tag introuvable');
    com().tags.delete(tag.id);
    for (const set of com().memberTags.get(server.id)?.values() ?? []) set.delete(tag.id);
    toMembers(server.id, { type: 'SERVER_TAG_DELETE', server_id: server.id, tag_id: tag.id });
    return reply.status(204).send();
  });

  const memberTag = (req: FastifyRequest, give: boolean) => {
    const { sid, userId, tagId } = params(req) as { sid: string; userId: string; tagId: string };
    const { server } = managing(req, PERM.MANAGE_ROLES, sid);
    const tag = com().tags.get(tagId);
    if (!tag || tag.server_id !== server.id) throw fail(404, 'Tag introuvable');
    if (!membersOf(st(), server.id).has(userId)) throw fail(404, 'Membre introuvable');
    const set = memberTagsOf(st(), server.id, userId);
    if (give) set.add(tag.id);
    else set.delete(tag.id);
    toMembers(server.id, { type: give ? 'MEMBER_TAG_ASSIGN' : 'MEMBER_TAG_REMOVE', server_id: server.id, user_id: userId, tag_id: tag.id });
  };

  app.put('/servers/:sid/members/:userId/tags/:tagId', async (req, reply) => {
    memberTag(req, true);
    return reply.status(204).send();
  });
  app.delete('/servers/:sid/members/:userId/tags/:tagId', async (req, reply) => {
    memberTag(req, false);
    return reply.status(204).send();
  });

  const overridesOf = (channelId: string) => {
    let m = com().overrides.get(channelId);
    if (!m) com().overrides.set(channelId, (m = new Map()));
    return m;
  };

  app.get('/channels/:id/permissions', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    return [...overridesOf(ch.id).values()];
  });

  app.put('/channels/:id/permissions/:targetId', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    requirePermission(st(), ch.server_id, user.id, PERM.MANAGE_ROLES);
    const targetId = params(req).targetId!;
    const b = bodyOf(req);
    const target_type = b.target_type === 'role' ? 'role' : b.target_type === 'member' ? 'member' : undefined;
    if (!target_type) throw fail(400, 'Type de cible invalide');
    if (target_type === 'role') {
      const role = roleOf(ch.server_id, targetId);
      requireAbove(st(), ch.server_id, user.id, role.position);
    } else {
      if (!membersOf(st(), ch.server_id).has(targetId)) throw fail(404, 'Membre introuvable');
      if (targetId !== user.id) requireOutranks(st(), ch.server_id, user.id, targetId);
    }
    const allow = readSet(b.allow);
    const deny = readSet(b.deny);
    if (allow === undefined || deny === undefined) throw fail(400, 'Permissions invalides');
    if ((BigInt(allow) & BigInt(deny)) !== 0n) throw fail(400, 'Une permission ne peut pas être à la fois autorisée et refusée');
    requireOwnChannelBits(st(), ch, user.id, overridesOf(ch.id).get(targetId), { allow, deny });
    const rec: OverrideRec = { target_id: targetId, target_type, allow, deny };
    overridesOf(ch.id).set(targetId, rec);
    voiceRecheck(st());
    toMembers(ch.server_id, { type: 'CHANNEL_PERMISSION_UPDATE', server_id: ch.server_id, channel_id: ch.id });
    return rec;
  });

  app.delete('/channels/:id/permissions/:targetId', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    requirePermission(st(), ch.server_id, user.id, PERM.MANAGE_ROLES);
    const targetId = params(req).targetId!;
    const o = overridesOf(ch.id).get(targetId);
    if (!o) throw fail(404, 'Override introuvable');
    if (o.target_type === 'role') requireAbove(st(), ch.server_id, user.id, roleOf(ch.server_id, targetId).position);
    else if (targetId !== user.id) requireOutranks(st(), ch.server_id, user.id, targetId);
    requireOwnChannelBits(st(), ch, user.id, o, { allow: 0, deny: 0 });
    overridesOf(ch.id).delete(targetId);
    voiceRecheck(st());
    toMembers(ch.server_id, { type: 'CHANNEL_PERMISSION_UPDATE', server_id: ch.server_id, channel_id: ch.id });
    return reply.status(204).send();
  });
}
