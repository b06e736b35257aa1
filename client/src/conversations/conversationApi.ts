import client from '../core/session/client';
import type { ConversationEntry, DirectMessage, PinEntry } from './dmModel';
import type { FriendPick, GroupInfo, GroupMessage, UserPick } from './groups/groupModel';

const dm = (id: string) => `/dms/${encodeURIComponent(id)}`;
const msg = (id: string, mid: string) => `${dm(id)}/messages/${encodeURIComponent(mid)}`;
const list = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export const DM_PAGE_SIZE = 50;

export const conversationCalls = {
  /** opens (or finds) the direct conversation with a user and returns its id */
  openDm: async (uid: string) => String((await client.post<{ dm_id: unknown }>(`/dms/${encodeURIComponent(uid)}`)).data.dm_id),
  /** the conversation list, as the sidebar caches it under conversationKeys.dms() */
  list: () => dmCalls.list(),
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

const group = (id: string) => `/dms/groups/${encodeURIComponent(id)}`;
const groupMsg = (id: string, mid: string) => `${group(id)}/messages/${encodeURIComponent(mid)}`;

export const GROUP_PAGE_SIZE = 50;

export const groupCalls = {
  /** the new group's id */
  create: async (userIds: string[]) => {
    const { data } = await client.post<{ dm_id?: unknown; id?: unknown }>('/dms/group', { user_ids: userIds });
    return String(data.dm_id ?? data.id);
  },
  friends: async (q: string) => list<FriendPick>((await client.get('/friends', { params: { q } })).data),
  info: async (id: string) => (await client.get<GroupInfo>(group(id))).data,
  latest: async (id: string) => list<GroupMessage>((await client.get(`${group(id)}/messages`, { params: { limit: GROUP_PAGE_SIZE } })).data),
  around: async (id: string, mid: string) =>
    list<GroupMessage>((await client.get(`${group(id)}/messages`, { params: { around: mid, limit: GROUP_PAGE_SIZE } })).data),
  before: async (id: string, mid: string) =>
    list<GroupMessage>((await client.get(`${group(id)}/messages`, { params: { before: mid, limit: GROUP_PAGE_SIZE } })).data),
  messagesPath: (id: string) => `${group(id)}/messages`,
  send: async (id: string, body: { content: string | null; has_attachments: boolean; reply_to: string | null }) =>
    (await client.post<{ id?: unknown }>(`${group(id)}/messages`, body)).data,
  attachmentsPath: (id: string, mid: string) => `${groupMsg(id, mid)}/attachments`,
  edit: (id: string, mid: string, content: string) => client.patch(groupMsg(id, mid), { content }),
  remove: (id: string, mid: string) => client.delete(groupMsg(id, mid)),
  react: (id: string, mid: string, emoji: string) => client.put(`${groupMsg(id, mid)}/reactions/${encodeURIComponent(emoji)}`),
  pin: async (id: string, mid: string) => (await client.put<{ pinned?: unknown }>(`${groupMsg(id, mid)}/pin`)).data.pinned === true,
  pins: async (id: string) => list<GroupMessage>((await client.get(`${group(id)}/pins`)).data),
  search: async (id: string, q: string) => list<GroupMessage>((await client.get(`${group(id)}/messages/search`, { params: { q } })).data),
  markRead: (id: string) => client.post(`${group(id)}/read`),
  rename: (id: string, name: string) => client.patch(`${group(id)}/rename`, { name }),
  addMember: (id: string, userId: string) => client.post(`${group(id)}/members`, { user_id: userId }),
  leave: (id: string) => client.post(`${group(id)}/leave`),
  findUsers: async (q: string) => list<UserPick>((await client.get('/users/search', { params: { q } })).data),
};

/** Around a highlighted message, or the latest page when that fails or comes back empty. */
export async function fetchGroupPage(id: string, highlight: string | null): Promise<GroupMessage[]> {
  if (highlight) {
    const around = await groupCalls.around(id, highlight).catch(() => [] as GroupMessage[]);
    if (around.length) return around;
  }
  return groupCalls.latest(id);
}
