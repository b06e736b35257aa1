// Scheduled events of a server, with who attends them.
import { fail } from './errors.js';
import type { Ids } from './ids.js';

export interface ServerEventRec {
  id: string;
  server_id: string;
  name: string;
  description: string;
  start_time: string;
  end_time: string | null;
  location: string | null;
  channel_id: string | null;
  creator_id: string;
  created_at: string;
  /** user ids, in the order they said they would come */
  attendees: Set<string>;
}

export interface ServerEvents {
  byId: Map<string, ServerEventRec>;
}

export const createServerEvents = (): ServerEvents => ({ byId: new Map() });

export const MAX_EVENT_NAME = 100;
export const MAX_EVENT_DESCRIPTION = 1000;
export const EVENT_FILTERS = ['upcoming', 'past', 'all'] as const;
export type EventFilter = (typeof EVENT_FILTERS)[number];

const ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/;

/** An ISO 8601 time with its zone, stored as UTC. */
function timeField(v: unknown, message: string): string {
  if (typeof v !== 'string' || !ISO.test(v) || Number.isNaN(Date.parse(v))) throw fail(400, message);
  return new Date(v).toISOString();
}

export interface EventFields {
  name?: string;
  description?: string;
  start_time?: string;
  end_time?: string | null;
}

/**
 * The fields of a creation (`creating`: name and start required) or an update (only what is present changes:
 * `""` clears the description, null clears the end).
 */
export function readEventFields(b: Record<string, unknown>, creating: boolean): EventFields {
  const out: EventFields = {};
  if (creating || b.name !== undefined) {
    if (typeof b.name !== 'string' || !b.name.trim()) throw fail(400, 'Titre et date de début requis');
    if (b.name.trim().length > MAX_EVENT_NAME) throw fail(400, `Titre trop long (${MAX_EVENT_NAME} caractères maximum)`);
    out.name = b.name.trim();
  }
  if (b.description !== undefined && b.description !== null) {
    if (typeof b.description !== 'string') throw fail(400, 'Description invalide');
    if (b.description.length > MAX_EVENT_DESCRIPTION) throw fail(400, `Description trop longue (${MAX_EVENT_DESCRIPTION} caractères maximum)`);
    out.description = b.description.trim();
  } else if (b.description === null) out.description = '';
  if (creating || b.start_time !== undefined) {
    if (b.start_time === undefined || b.start_time === null || b.start_time === '') throw fail(400, 'Titre et date de début requis');
    out.start_time = timeField(b.start_time, 'Date de début invalide (ISO 8601 avec fuseau attendu)');
  }
  if (b.end_time !== undefined) out.end_time = b.end_time === null || b.end_time === '' ? null : timeField(b.end_time, 'Date de fin invalide (ISO 8601 avec fuseau attendu)');
  return out;
}

export function checkEventTimes(start: string, end: string | null): void {
  if (end !== null && Date.parse(end) < Date.parse(start)) throw fail(400, 'La fin ne peut pas précéder le début');
}

/** Applies checked fields; the end may not come before the start, whichever of the two changed. */
export function applyEventFields(ev: ServerEventRec, f: EventFields): void {
  const start = f.start_time ?? ev.start_time;
  const end = f.end_time !== undefined ? f.end_time : ev.end_time;
  checkEventTimes(start, end);
  if (f.name !== undefined) ev.name = f.name;
  if (f.description !== undefined) ev.description = f.description;
  ev.start_time = start;
  ev.end_time = end;
}

export function addServerEvent(
  state: { serverEvents: ServerEvents; ids: Ids },
  input: { server_id: string; creator_id: string; name: string; start_time: string; description?: string; end_time?: string | null; location?: string | null },
  now = Date.now(),
): ServerEventRec {
  const ev: ServerEventRec = {
    id: state.ids.next(),
    server_id: input.server_id,
    name: input.name,
    description: input.description ?? '',
    start_time: input.start_time,
    end_time: input.end_time ?? null,
    location: input.location ?? null,
    channel_id: null,
    creator_id: input.creator_id,
    created_at: new Date(now).toISOString(),
    attendees: new Set(),
  };
  state.serverEvents.byId.set(ev.id, ev);
  return ev;
}

/** Still to come or under way: its end (its start when it has none) lies ahead. */
export const isUpcoming = (ev: ServerEventRec, now: number) => Date.parse(ev.end_time ?? ev.start_time) > now;

/** A list filter: coming ones soonest first, past ones latest first, all by start. */
export function filterEvents(list: ServerEventRec[], filter: EventFilter, now: number): ServerEventRec[] {
  const byStart = (a: ServerEventRec, b: ServerEventRec) => Date.parse(a.start_time) - Date.parse(b.start_time) || Number(a.id) - Number(b.id);
  if (filter === 'upcoming') return list.filter((e) => isUpcoming(e, now)).sort(byStart);
  if (filter === 'past') return list.filter((e) => !isUpcoming(e, now)).sort((a, b) => byStart(b, a));
  return [...list].sort(byStart);
}

const DAY = 86_400_000;

/**
 * Events starting in a month given as YYYY-MM, by UTC with a day's margin either side: the calendar places
 * them on local days, and a viewer's month may begin up to a day before or after the UTC one.
 */
export function eventsOfMonth(list: ServerEventRec[], month: string): ServerEventRec[] {
  const m = /^(\d{4})-(0[1-9]|1[0-2])$/.exec(month);
  if (!m) throw fail(400, 'Mois invalide (AAAA-MM attendu)');
  const from = Date.UTC(Number(m[1]), Number(m[2]) - 1, 1) - DAY;
  const to = Date.UTC(Number(m[1]), Number(m[2]), 1) + DAY;
  return list
    .filter((e) => {
      const t = Date.parse(e.start_time);
      return t >= from && t < to;
    })
    .sort((a, b) => Date.parse(a.start_time) - Date.parse(b.start_time));
}

/** The event as one member sees it: `user_rsvp` is theirs. */
export function eventView(ev: ServerEventRec, viewerId: string | null, creatorName: string | null) {
  return {
    id: ev.id,
    server_id: ev.server_id,
    name: ev.name,
    description: ev.description,
    start_time: ev.start_time,
    end_time: ev.end_time,
    location: ev.location,
    channel_id: ev.channel_id,
    creator_id: ev.creator_id,
    creator_username: creatorName,
    created_at: ev.created_at,
    user_rsvp: viewerId !== null && ev.attendees.has(viewerId) ? 'going' : null,
    attendee_count: ev.attendees.size,
  };
}
