import client from '../../core/session/client';
import type { Message } from '../messageStore';

export const searchKeys = {
  results: (channelId: string, query: string) => ['search_messages', channelId, query] as const,
};

/** The service's matches for the query, in its order; the direct conversation's path without a server. */
export async function searchMessages(serverId: string, channelId: string, query: string): Promise<Message[]> {
  const path = serverId
    ? `/servers/${encodeURIComponent(serverId)}/channels/${encodeURIComponent(channelId)}/messages/search`
    : `/dms/${encodeURIComponent(channelId)}/messages/search`;
  const { data } = await client.get<unknown>(`${path}?q=${encodeURIComponent(query)}`);
  return Array.isArray(data) ? (data as Message[]) : [];
}
