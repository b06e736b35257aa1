import client from '../../../core/session/client';
import type { EventFilter } from './eventKeys';
import { normaliseCalendarEvent, type CalendarEvent, type ServerEvent } from './eventModel';

const sid = (id: string) => `/servers/${encodeURIComponent(id)}`;
const list = (data: unknown): Record<string, unknown>[] => (Array.isArray(data) ? (data as Record<string, unknown>[]) : []);

const asEvent = (raw: Record<string, unknown>): ServerEvent => ({
  ...(raw as unknown as ServerEvent),
  id: String(raw.id),
  creator_id: String(raw.creator_id),
  attendee_count: typeof raw.attendee_count === 'number' ? raw.attendee_count : 0,
});

export const eventsApi = {
  list: async (serverId: string, filter: EventFilter) => list((await client.get(`${sid(serverId)}/events`, { params: { filter } })).data).map(asEvent),
  month: async (serverId: string, month: string): Promise<CalendarEvent[]> =>
    list((await client.get(`${sid(serverId)}/events`, { params: { month } })).data).map(normaliseCalendarEvent),
  create: (serverId: string, body: Record<string, unknown>) => client.post(`${sid(serverId)}/events`, body),
  update: (serverId: string, eventId: string, body: Record<string, unknown>) => client.put(`${sid(serverId)}/events/${encodeURIComponent(eventId)}`, body),
  remove: (serverId: string, eventId: string) => client.delete(`${sid(serverId)}/events/${encodeURIComponent(eventId)}`),
  attend: (eventId: string, status: 'going' | 'not_going') => client.post(`/events/${encodeURIComponent(eventId)}/attend`, { status }),
};
