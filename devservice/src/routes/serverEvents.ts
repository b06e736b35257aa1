import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canAny } from '../domain/access.js';
import { isMember, memberIds, serverForMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import {
  EVENT_FILTERS,
  addServerEvent,
  applyEventFields,
  checkEventTimes,
  eventView,
  eventsOfMonth,
  filterEvents,
  readEventFields,
  type EventFilter,
  type ServerEventRec,
} from '../domain/serverEvents.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';

/** Scheduled events of a server and who attends them. */
export function serverEventRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);
  const view = (ev: ServerEventRec, viewerId: string | null) => eventView(ev, viewerId, st().users.byId.get(ev.creator_id)?.username ?? null);
  const eventOf = (serverId: string, eventId: string) => {
    const ev = st().serverEvents.byId.get(eventId);
    if (!ev || ev.server_id !== serverId) throw fail(404, 'Événement introuvable');
    return ev;
  };
  /** The creator, or whoever manages events. */
  const editable = (req: FastifyRequest) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    const ev = eventOf(server.id, params(req).eventId!);
    if (ev.creator_id !== user.id && !canAny(st(), server.id, user.id, PERM.MANAGE_EVENTS)) throw fail(403, 'Permission refusée');
    return { user, ev };
  };

  app.get('/servers/:id/events', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    const q = query(req);
    const all = [...st().serverEvents.byId.values()].filter((e) => e.server_id === server.id);
    if (q.month !== undefined) return eventsOfMonth(all, q.month).map((e) => view(e, user.id));
    const filter = (q.filter ?? 'upcoming') as EventFilter;
    if (!EVENT_FILTERS.includes(filter)) throw fail(400, 'Filtre invalide (upcoming, past ou all)');
    return filterEvents(all, filter, Date.now()).map((e) => view(e, user.id));
  });

  app.post('/servers/:id/events', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (!canAny(st(), server.id, user.id, PERM.CREATE_EVENTS, PERM.MANAGE_EVENTS)) throw fail(403, 'Permission refusée');
    const f = readEventFields(bodyOf(req), true);
    checkEventTimes(f.start_time!, f.end_time ?? null);
    const ev = addServerEvent(st(), { server_id: server.id, creator_id: user.id, name: f.name!, description: f.description ?? '', start_time: f.start_time!, end_time: f.end_time ?? null });
    toMembers(server.id, { type: 'SERVER_EVENT_CREATE', server_id: server.id, event: view(ev, null) });
    return reply.status(201).send(view(ev, user.id));
  });

  app.put('/servers/:id/events/:eventId', async (req) => {
    const { user, ev } = editable(req);
    applyEventFields(ev, readEventFields(bodyOf(req), false));
    toMembers(ev.server_id, { type: 'SERVER_EVENT_UPDATE', server_id: ev.server_id, event: view(ev, null) });
    return view(ev, user.id);
  });

  app.delete('/servers/:id/events/:eventId', async (req, reply) => {
    const { ev } = editable(req);
    st().serverEvents.byId.delete(ev.id);
    toMembers(ev.server_id, { type: 'SERVER_EVENT_DELETE', server_id: ev.server_id, event_id: ev.id });
    return reply.status(204).send();
  });

  app.post('/events/:eventId/attend', async (req) => {
    const user = currentUser(ctx, req);
    const ev = st().serverEvents.byId.get(params(req).eventId!);
    if (!ev || !isMember(st(), ev.server_id, user.id)) throw fail(404, 'Événement introuvable');
    const status = bodyOf(req).status;
    if (status !== 'going' && status !== 'not_going') throw fail(400, 'Statut invalide (going ou not_going)');
    if (status === 'going') ev.attendees.add(user.id);
    else ev.attendees.delete(user.id);
    const attendee_count = ev.attendees.size;
    toMembers(ev.server_id, { type: 'EVENT_RSVP_UPDATE', server_id: ev.server_id, event_id: ev.id, user_id: user.id, status, attendee_count });
    return { event_id: ev.id, status, user_rsvp: status === 'going' ? 'going' : null, attendee_count };
  });
}
