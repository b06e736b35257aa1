import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canAny, canIn, channelAudience, visibleChannel } from '../domain/access.js';
import { serverForMember, type ServerRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { auditView, automodOf, changedFields, purgeChannel, purgeRequest, recordAudit, reportView, reportsOf, settleReport } from '../domain/moderation.js';
import { readAutomod } from '../domain/moderationAutomod.js';
import { PERM } from '../domain/permissions.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

/** Audit log, AutoMod rules, reports and purges: what moderators read and do. */
export function moderationRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  /** The server, for a member holding one of these rights; 403 "Permission refusée" otherwise. */
  const allowed = (req: FastifyRequest, ...bits: number[]): { userId: string; server: ServerRec } => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (!canAny(st(), server.id, user.id, ...bits)) throw fail(403, 'Permission refusée');
    return { userId: user.id, server };
  };

  app.get('/servers/:id/audit', async (req) => {
    const { server } = allowed(req, PERM.VIEW_AUDIT_LOG, PERM.MANAGE_SERVER);
    return auditView(st(), server.id);
  });

  app.get('/servers/:id/automod', async (req) => {
    const { server } = allowed(req, PERM.MANAGE_SERVER);
    return automodOf(st(), server.id);
  });

  app.put('/servers/:id/automod', async (req) => {
    const { userId, server } = allowed(req, PERM.MANAGE_SERVER);
    const next = readAutomod(bodyOf(req));
    const before = automodOf(st(), server.id);
    st().moderation.automod.set(server.id, next);
    const changed = changedFields(before, next);
    if (Object.keys(changed).length) recordAudit(st(), server.id, userId, 'SERVER_UPDATE', { target_name: 'AutoMod', details: changed });
    return next;
  });

  app.get('/servers/:id/reports', async (req) => {
    const { userId, server } = allowed(req, PERM.MANAGE_MESSAGES);
    return reportsOf(st(), server.id, userId)
      .slice()
      .reverse()
      .map((r) => reportView(st(), r));
  });

  app.patch('/servers/:id/reports/:reportId', async (req) => {
    const { userId, server } = allowed(req, PERM.MANAGE_MESSAGES);
    const rec = settleReport(st(), server.id, params(req).reportId!, bodyOf(req).status, userId);
    return reportView(st(), rec);
  });

  app.post('/channels/:id/purge', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).id!, user.id);
    if (!canIn(st(), ch, user.id, PERM.MANAGE_MESSAGES)) throw fail(403, 'Permission refusée');
    if (ch.type !== 'text' && ch.type !== 'announcement') throw fail(400, 'Seuls les canaux textuels peuvent être purgés');
    const { before, limit } = purgeRequest(bodyOf(req));
    const ids = purgeChannel(st(), ch, before, limit);
    recordAudit(st(), ch.server_id, user.id, 'MESSAGE_DELETE', { target_id: ch.id, target_name: `#${ch.name}`, details: { canal: `#${ch.name}`, messages: ids.length } });
    // To everyone who sees the channel, not only its subscribers: an open list must empty itself.
    publish(channelAudience(st(), ch), { type: 'CHANNEL_PURGE', server_id: ch.server_id, channel_id: ch.id, deleted: ids.length, message_ids: ids });
    return { deleted: ids.length };
  });
}
