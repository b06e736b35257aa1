/** The settings dialog's feeds tab: RSS feeds and the GitHub webhook URL of a channel. */
export function FeedsTab(_props: { serverId: string }) {
  return null;
}
