import type { FastifyInstance } from 'fastify';
import { requirePermission } from '../domain/access.js';
import { memberIds, serverForMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import { categoryFields, changeStatus, seesTicket, ticketPriority, ticketTitle, type TicketRec } from '../domain/tickets.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

/** Support tickets: every member opens some, and sees their own; those who manage the server see them all; only a ticket's creator moves it. */
export function ticketRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const tk = () => ctx.state.tickets;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);
  const view = (t: TicketRec) => ({ ...t, creator_username: st().users.byId.get(t.creator_id)?.username ?? null });
  const tell = (t: TicketRec, type: 'TICKET_CREATE' | 'TICKET_UPDATE') =>
    publish(memberIds(st(), t.server_id).filter((id) => seesTicket(st(), t, id)), { type, server_id: t.server_id, ticket: view(t) });

  app.get('/servers/:id/tickets', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return [...tk().byId.values()].filter((t) => t.server_id === server.id && seesTicket(st(), t, user.id)).map(view);
  });

  app.post('/servers/:id/tickets', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    const b = bodyOf(req);
    const title = ticketTitle(b.title);
    const priority = ticketPriority(b.priority);
    let category_id: string | null = null;
    if (b.category_id !== undefined && b.category_id !== null && b.category_id !== '') {
      const cat = tk().categories.get(String(b.category_id));
      if (!cat || cat.server_id !== server.id) throw fail(400, 'Catégorie introuvable');
      category_id = cat.id;
    }
    const at = new Date().toISOString();
    const t: TicketRec = { id: st().ids.next(), server_id: server.id, title, priority, status: 'open', category_id, creator_id: user.id, created_at: at, updated_at: at };
    tk().byId.set(t.id, t);
    tell(t, 'TICKET_CREATE');
    return reply.status(201).send(view(t));
  });

  app.patch('/servers/:id/tickets/:ticketId', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    const t = tk().byId.get(params(req).ticketId!);
    if (!t || t.server_id !== server.id || !seesTicket(st(), t, user.id)) throw fail(404, 'Ticket introuvable');
    changeStatus(t, user.id, bodyOf(req).status);
    tell(t, 'TICKET_UPDATE');
    return view(t);
  });

  app.get('/servers/:id/ticket-categories', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    return [...tk().categories.values()].filter((c) => c.server_id === server.id);
  });

  app.post('/servers/:id/ticket-categories', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    requirePermission(st(), server.id, user.id, PERM.MANAGE_SERVER);
    const { name, emoji } = categoryFields(bodyOf(req));
    if ([...tk().categories.values()].some((c) => c.server_id === server.id && c.name.toLowerCase() === name.toLowerCase())) throw fail(409, 'Cette catégorie existe déjà');
    const cat = { id: st().ids.next(), server_id: server.id, name, emoji, created_at: new Date().toISOString() };
    tk().categories.set(cat.id, cat);
    toMembers(server.id, { type: 'TICKET_CATEGORY_CREATE', server_id: server.id, category: cat });
    return reply.status(201).send(cat);
  });
}
