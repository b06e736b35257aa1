import client from '../core/session/client';
import type { Attachment, Message } from './messageStore';

const base = (sid: string, cid: string) => `/servers/${encodeURIComponent(sid)}/channels/${encodeURIComponent(cid)}`;
const msgPath = (sid: string, cid: string, mid: string) => `${base(sid, cid)}/messages/${encodeURIComponent(mid)}`;
const list = (data: unknown): Message[] => (Array.isArray(data) ? (data as Message[]) : []);

export const PAGE_SIZE = 50;

export async function fetchLatest(sid: string, cid: string): Promise<Message[]> {
  return list((await client.get(`${base(sid, cid)}/messages`)).data);
}

export async function fetchAround(sid: string, cid: string, mid: string): Promise<Message[]> {
  return list((await client.get(`${base(sid, cid)}/messages`, { params: { around: mid, limit: PAGE_SIZE } })).data);
}

export async function fetchBefore(sid: string, cid: string, mid: string): Promise<Message[]> {
  return list((await client.get(`${base(sid, cid)}/messages`, { params: { before: mid, limit: PAGE_SIZE } })).data);
}

/** Around a highlighted message, or the latest page when that fails or is empty. */
export async function fetchPage(sid: string, cid: string, highlight: string | null): Promise<Message[]> {
  if (highlight) {
    const around = await fetchAround(sid, cid, highlight).catch(() => [] as Message[]);
    if (around.length) return around;
  }
  return fetchLatest(sid, cid);
}

export interface NewMessage {
  content: string | null;
  reply_to?: string;
  expires_at_seconds?: number;
  has_attachments: boolean;
}

export const messageCalls = {
  send: async (sid: string, cid: string, body: NewMessage) => (await client.post<Message>(`${base(sid, cid)}/messages`, body)).data,
  attachmentsPath: (sid: string, cid: string, mid: string) => `${msgPath(sid, cid, mid)}/attachments`,
  edit: (sid: string, cid: string, mid: string, content: string) => client.patch(msgPath(sid, cid, mid), { content }),
  remove: (sid: string, cid: string, mid: string) => client.delete(msgPath(sid, cid, mid)),
  pin: (sid: string, cid: string, mid: string) => client.post(`${msgPath(sid, cid, mid)}/pin`),
  unpin: (sid: string, cid: string, mid: string) => client.delete(`${msgPath(sid, cid, mid)}/pin`),
  react: (sid: string, cid: string, mid: string, emoji: string) => client.put(`${msgPath(sid, cid, mid)}/reactions/${encodeURIComponent(emoji)}`),
  unreact: (sid: string, cid: string, mid: string, emoji: string) =>
    client.delete(`${msgPath(sid, cid, mid)}/reactions/${encodeURIComponent(emoji)}`),
  /** the service toggles in direct conversations */
  toggleDmReaction: (cid: string, mid: string, emoji: string) =>
    client.put(`/dms/${encodeURIComponent(cid)}/messages/${encodeURIComponent(mid)}/reactions/${encodeURIComponent(emoji)}`),
  pins: async (sid: string, cid: string) => list((await client.get(`${base(sid, cid)}/pins`)).data),
  getChannelNotif: async (cid: string) => (await client.get<{ level?: string; muted?: boolean }>(`/user/channel-notif/${encodeURIComponent(cid)}`)).data,
  setChannelNotif: (cid: string, level: string, muted: boolean) => client.post(`/user/channel-notif/${encodeURIComponent(cid)}`, { level, muted }),
  markRead: (cid: string) => client.post(`/channels/${encodeURIComponent(cid)}/read`),
  save: (mid: string, cid: string, sid: string) => client.post('/saved', { message_id: mid, channel_id: cid, server_id: sid || null }),
  translate: async (mid: string) => {
    const t = (await client.post<{ translated?: unknown }>(`/messages/${encodeURIComponent(mid)}/translate`, { target_lang: 'fr' })).data.translated;
    if (typeof t !== 'string') throw new Error('no translation');
    return t;
  },
  reactors: async (mid: string, emoji: string) => {
    const users = (await client.get<{ users?: unknown }>('/reactions', { params: { message_id: mid, emoji } })).data.users;
    return (Array.isArray(users) ? users : []) as Reactor[];
  },
};

export interface Reactor {
  user_id: string;
  username: string;
  avatar: string | null;
}

export type { Attachment, Message };
