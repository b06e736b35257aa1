import client from '../core/session/client';
import type { ConversationEntry, DirectMessage, PinEntry } from './dmModel';

const dm = (id: string) => `/dms/${encodeURIComponent(id)}`;
const msg = (id: string, mid: string) => `${dm(id)}/messages/${encodeURIComponent(mid)}`;
const list = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export const DM_PAGE_SIZE = 50;

export const conversationCalls = {
  /** opens (or finds) the direct conversation with a user and returns its id */
  openDm: async (uid: string) => String((await client.post<{ dm_id: unknown }>(`/dms/${encodeURIComponent(uid)}`)).data.dm_id),
};

export interface NewDirectMessage {
  content: string;
  reply_to: string | null;
  has_attachments: boolean;
}

export const dmCalls = {
  list: async () => list<ConversationEntry>((await client.get('/dms')).data),
  latest: async (id: string) => list<DirectMessage>((await client.get(`${dm(id)}/messages`)).data),
  around: async (id: string, mid: string) =>
    list<DirectMessage>((await client.get(`${dm(id)}/messages`, { params: { around: mid, limit: DM_PAGE_SIZE } })).data),
  before: async (id: string, mid: string) =>
    list<DirectMessage>((await client.get(`${dm(id)}/messages`, { params: { before: mid, limit: DM_PAGE_SIZE } })).data),
  send: async (id: string, body: NewDirectMessage) => (await client.post<DirectMessage>(`${dm(id)}/messages`, body)).data,
  attachmentsPath: (id: string, mid: string) => `${msg(id, mid)}/attachments`,
  edit: (id: string, mid: string, content: string) => client.patch(msg(id, mid), { content }),
  remove: (id: string, mid: string) => client.delete(msg(id, mid)),
  react: (id: string, mid: string, emoji: string) => client.put(`${msg(id, mid)}/reactions/${encodeURIComponent(emoji)}`),
  pins: async (id: string) => list<PinEntry>((await client.get(`${dm(id)}/pins`)).data),
  pin: (id: string, mid: string) => client.post(`${dm(id)}/pins/${encodeURIComponent(mid)}`),
  unpin: (id: string, mid: string) => client.delete(`${dm(id)}/pins/${encodeURIComponent(mid)}`),
  markRead: (id: string) => client.post(`${dm(id)}/read`),
  settings: (id: string, patch: { muted: boolean } | { archived: boolean }) => client.patch(`${dm(id)}/settings`, patch),
};

/** Around a highlighted message, or the latest page when that fails or comes back empty. */
export async function fetchDmPage(id: string, highlight: string | null): Promise<DirectMessage[]> {
  if (highlight) {
    const around = await dmCalls.around(id, highlight).catch(() => [] as DirectMessage[]);
    if (around.length) return around;
  }
  return dmCalls.latest(id);
}
