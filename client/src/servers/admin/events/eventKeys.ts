// Kept apart from the panel: the gateway handlers load eagerly and need only these.
export type EventFilter = 'upcoming' | 'past' | 'all';

export const eventKeys = {
  serverEvents: (serverId: string) => ['server_events', serverId] as const,
  list: (serverId: string, filter: EventFilter) => ['server_events', serverId, filter] as const,
  calendar: (serverId: string) => ['calendar_events', serverId] as const,
  month: (serverId: string, month: string) => ['calendar_events', serverId, month] as const,
};
