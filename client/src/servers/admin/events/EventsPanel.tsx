/** The server's events: list and calendar, shared by the settings dialog and the admin panel. */
export function EventsPanel(_props: { serverId: string }) {
  return null;
}
