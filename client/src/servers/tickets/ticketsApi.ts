import client from '../../core/session/client';
import type { Ticket, TicketCategory } from './ticketModel';

const sid = (id: string) => `/servers/${encodeURIComponent(id)}`;
const list = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export const ticketsApi = {
  tickets: async (serverId: string) => list<Ticket>((await client.get(`${sid(serverId)}/tickets`)).data).map((t) => ({ ...t, id: String(t.id) })),
  categories: async (serverId: string) => list<TicketCategory>((await client.get(`${sid(serverId)}/ticket-categories`)).data),
  create: (serverId: string, body: Record<string, unknown>) => client.post(`${sid(serverId)}/tickets`, body),
  setStatus: (serverId: string, ticketId: string, status: string) => client.patch(`${sid(serverId)}/tickets/${encodeURIComponent(ticketId)}`, { status }),
  createCategory: (serverId: string, body: Record<string, unknown>) => client.post(`${sid(serverId)}/ticket-categories`, body),
};
