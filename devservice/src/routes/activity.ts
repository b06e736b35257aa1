import type { FastifyInstance } from 'fastify';
import { activityPage, recentEvents } from '../domain/activity.js';
import { fail } from '../domain/errors.js';
import { serviceStats } from '../domain/serviceStats.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { query } from '../http/request.js';

const MAX_LIMIT = 100;

function whole(raw: string | undefined, fallback: number, lo: number, hi: number, message: string): number {
  if (raw === undefined) return fallback;
  const n = Number(raw);
  if (!/^\d+$/.test(raw) || n < lo || n > hi) throw fail(400, message);
  return n;
}

/** What happened lately around the signed-in user, and the service-wide figures for administrators. */
export function activityRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  // With `offset`: the activity page (joins and pins, paged). Without: the side panel (messages, mentions, reactions).
  app.get('/activity-feed', async (req) => {
    const user = currentUser(ctx, req);
    const q = query(req);
    if (q.offset !== undefined) {
      const offset = whole(q.offset, 0, 0, Number.MAX_SAFE_INTEGER, 'Décalage invalide');
      return activityPage(st(), user.id, offset, whole(q.limit, 20, 1, MAX_LIMIT, 'Limite invalide'));
    }
    return recentEvents(st(), user.id, whole(q.limit, 50, 1, MAX_LIMIT, 'Limite invalide'));
  });

  app.get('/admin/stats', async (req) => {
    const user = currentUser(ctx, req);
    if (!user.is_admin) throw fail(403, 'Accès réservé aux administrateurs');
    return serviceStats(st(), new Date());
  });
}
