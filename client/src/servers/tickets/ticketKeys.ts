// Kept apart from the page: the gateway handlers load eagerly and need only these.
export const ticketKeys = {
  tickets: (serverId: string) => ['tickets', serverId] as const,
  categories: (serverId: string) => ['ticket-categories', serverId] as const,
};
