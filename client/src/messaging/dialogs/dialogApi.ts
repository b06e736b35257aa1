import client from '../../core/session/client';

const enc = encodeURIComponent;
const asList = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export interface OgAnswer {
  url?: string | null;
  title?: string | null;
  description?: string | null;
  image?: string | null;
  site_name?: string | null;
}

export interface UserCard {
  id?: string;
  username?: string;
  avatar?: string | null;
  banner?: string | null;
  discriminator?: string;
  status?: string;
  custom_status?: string | null;
  activity_type?: string | null;
  activity_name?: string | null;
  activity_detail?: string | null;
  bio?: string | null;
  created_at?: string;
}

export interface ServerEntry {
  id: string;
  name: string;
}
export interface ChannelEntry {
  id: string;
  name: string;
  type: string;
}
export interface EditEntry {
  edited_at: string;
  content: string | null;
}

export const dialogCalls = {
  og: async (url: string) => (await client.get<OgAnswer>('/og', { params: { url } })).data,
  user: async (uid: string) => (await client.get<UserCard>(`/users/${enc(uid)}`)).data,
  profile: async (uid: string) => (await client.get<{ relationship?: string }>(`/users/${enc(uid)}/profile`)).data,
  addFriend: (uid: string) => client.post('/friends', { user_id: uid }),
  servers: async () => asList<ServerEntry>((await client.get('/servers')).data),
  channels: async (sid: string) => asList<ChannelEntry>((await client.get(`/servers/${enc(sid)}/channels`)).data),
  forward: (mid: string, channelId: string) => client.post(`/messages/${enc(mid)}/forward`, { channel_id: channelId }),
  remind: (mid: string, at: Date) => client.post(`/messages/${enc(mid)}/remind`, { remind_at: at.toISOString() }),
  report: (mid: string, reason: string, comment: string) =>
    client.post(`/messages/${enc(mid)}/report`, comment ? { reason, comment } : { reason }),
  edits: async (mid: string) => asList<EditEntry>((await client.get(`/messages/${enc(mid)}/edits`)).data),
};

/** Only http and https may become a link or an image source. */
export function webUrl(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const u = new URL(url);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}
