import type { FastifyInstance } from 'fastify';
import { membersOf } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { SERVER_CATEGORIES } from '../domain/serverAdmin.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { query } from '../http/request.js';

/** Public servers anyone signed in may find and join. */
export function discoveryRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.get('/explore', async (req) => {
    currentUser(ctx, req);
    const category = query(req).category;
    if (category !== undefined && category !== 'all' && !(SERVER_CATEGORIES as readonly string[]).includes(category)) throw fail(400, 'Catégorie invalide');
    const invites = [...st().community.invites.values()];
    return [...st().community.servers.values()]
      .filter((s) => s.is_public && (category === undefined || category === 'all' || s.server_category === category))
      .sort((a, b) => b.created_at.localeCompare(a.created_at) || Number(b.id) - Number(a.id))
      .map((s) => ({
        id: s.id,
        name: s.name,
        description: s.description || null,
        icon: s.icon,
        banner: s.banner,
        server_category: s.server_category,
        member_count: membersOf(st(), s.id).size,
        // a lasting invite of the owner's, else the custom name; none means the server cannot be joined from here
        invite_code: invites.find((i) => i.server_id === s.id && i.max_uses === null && i.expires_at === null)?.code ?? s.vanity_url ?? null,
        tags: s.tags,
        created_at: s.created_at,
      }));
  });
}
