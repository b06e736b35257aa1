import type { FastifyInstance } from 'fastify';
import { canSeeChannel } from '../domain/access.js';
import { channelMessages } from '../domain/chat.js';
import { channelsOf, membersOf, rolesOf, TEXT_LIKE } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { friendIds } from '../domain/friends.js';
import { checkQuery, fold } from '../domain/search.js';
import { SERVER_CATEGORIES } from '../domain/serverAdmin.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { params, query } from '../http/request.js';

const SEARCH_MESSAGES = 20;
const SEARCH_OTHERS = 10;

/** Public servers anyone signed in may find and join, and the quick search over what the caller may read. */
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

  // Only the caller's servers and the channels they see there; people they share a server or a friendship with.
  app.get('/search', async (req) => {
    const user = currentUser(ctx, req);
    const checked = checkQuery(query(req).q);
    if ('error' in checked) throw fail(400, checked.error);
    const needle = fold(checked.q);
    const now = Date.now();
    const servers = [...st().community.servers.values()].filter((s) => membersOf(st(), s.id).has(user.id));
    const channels = servers.flatMap((s) => channelsOf(st(), s.id).filter((c) => canSeeChannel(st(), user.id, c.id)).map((c) => ({ c, s })));
    const messages = channels
      .filter(({ c }) => TEXT_LIKE.includes(c.type))
      .flatMap(({ c }) => channelMessages(st(), c.id).filter((m) => (m.expires_at === null || Date.parse(m.expires_at) > now) && fold(m.content ?? '').includes(needle)).map((m) => ({ m, c })))
      .sort((a, b) => b.m.created_at.localeCompare(a.m.created_at))
      .slice(0, SEARCH_MESSAGES)
      .map(({ m, c }) => ({
        id: m.id,
        server_id: c.server_id,
        channel_id: c.id,
        channel_name: c.name,
        author_id: m.author_id,
        author_username: st().users.byId.get(m.author_id)?.username ?? 'inconnu',
        content: m.content,
        created_at: m.created_at,
      }));
    const known = new Set<string>([user.id, ...friendIds(st(), user.id)]);
    for (const s of servers) for (const id of membersOf(st(), s.id).keys()) known.add(id);
    const users = [...known]
      .map((id) => st().users.byId.get(id))
      .filter((u) => u !== undefined && fold(u.username).includes(needle))
      .sort((a, b) => a!.username.localeCompare(b!.username))
      .slice(0, SEARCH_OTHERS)
      .map((u) => ({ id: u!.id, username: u!.username, avatar: u!.avatar, status: u!.status === 'invisible' ? 'offline' : u!.status }));
    const found = channels
      .filter(({ c }) => fold(c.name).includes(needle))
      .slice(0, SEARCH_OTHERS)
      .map(({ c, s }) => ({ id: c.id, name: c.name, type: c.type, server_id: s.id, server_name: s.name }));
    return { messages, users, channels: found };
  });

  // Servers both belong to, with the viewed user's roles there (not @everyone).
  app.get('/users/:uid/mutual-servers', async (req) => {
    const user = currentUser(ctx, req);
    const uid = params(req).uid ?? '';
    if (!st().users.byId.has(uid)) throw fail(404, 'Utilisateur introuvable');
    return [...st().community.servers.values()]
      .filter((s) => membersOf(st(), s.id).has(user.id) && membersOf(st(), s.id).has(uid))
      .map((s) => {
        const roleIds = membersOf(st(), s.id).get(uid)!.role_ids;
        const member_role_names = rolesOf(st(), s.id)
          .filter((r) => !r.is_everyone && roleIds.includes(r.id))
          .sort((a, b) => b.position - a.position)
          .map((r) => r.name);
        return { id: s.id, name: s.name, icon: s.icon, member_role_names };
      });
  });
}
