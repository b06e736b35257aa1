import type { FastifyInstance } from 'fastify';
import { canAny } from '../domain/access.js';
import { serverForMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { PERM } from '../domain/permissions.js';
import { leaderboard, readPeriod, serverStats } from '../domain/stats.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { params, query } from '../http/request.js';

/** Figures of a server: the statistics for its managers, the leaderboard for every member. */
export function statsRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const connected = (userId: string) => (ctx.gateway?.connections.get(userId)?.size ?? 0) > 0;

  app.get('/servers/:id/stats', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (!canAny(st(), server.id, user.id, PERM.VIEW_GUILD_INSIGHTS, PERM.MANAGE_SERVER)) throw fail(403, 'Permission refusée');
    return serverStats(st(), server.id, Date.now(), connected);
  });

  app.get('/servers/:id/leaderboard', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return leaderboard(st(), server.id, readPeriod(query(req).period), Date.now());
  });
}
