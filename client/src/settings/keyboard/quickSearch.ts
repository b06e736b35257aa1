import client from '../../core/session/client';

export interface FoundMessage {
  id: string;
  server_id: string;
  channel_id: string;
  channel_name: string;
  author_username: string;
  content: string;
}
export interface FoundUser {
  id: string;
  username: string;
  avatar?: string | null;
  status?: string | null;
}
export interface FoundChannel {
  id: string;
  name: string;
  server_id: string;
  server_name: string;
}
export interface QuickSearchResult {
  messages: FoundMessage[];
  users: FoundUser[];
  channels: FoundChannel[];
}

const arr = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

export async function quickSearch(q: string, signal?: AbortSignal): Promise<QuickSearchResult> {
  const { data } = await client.get<Record<string, unknown>>('/search', { params: { q }, signal });
  return { messages: arr(data?.messages), users: arr(data?.users), channels: arr(data?.channels) };
}

export const isEmptyResult = (r: QuickSearchResult) => r.messages.length + r.users.length + r.channels.length === 0;
