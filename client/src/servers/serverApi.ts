import client from '../core/session/client';
import type { Category, Channel, ChannelType, Member, ServerDetail, ServerSummary, ServerTemplate } from './types';

const ids = <T extends { id: unknown }>(x: T) => ({ ...x, id: String(x.id) });

export async function fetchServers(): Promise<ServerSummary[]> {
  const { data } = await client.get<ServerSummary[]>('/servers');
  return (Array.isArray(data) ? data : []).map((s) => ({ ...ids(s), owner_id: String(s.owner_id) }));
}

export async function fetchServer(serverId: string): Promise<ServerDetail> {
  const { data } = await client.get<ServerDetail>(`/servers/${encodeURIComponent(serverId)}`);
  return {
    ...data,
    channels: (data.channels ?? []).map((c) => ({ ...ids(c), category_id: c.category_id == null ? null : String(c.category_id) })),
    roles: (data.roles ?? []).map(ids),
    my_role_ids: (data.my_role_ids ?? []).map(String),
  };
}

export async function fetchCategories(serverId: string): Promise<Category[]> {
  const { data } = await client.get<Category[]>(`/servers/${encodeURIComponent(serverId)}/categories`);
  return (Array.isArray(data) ? data : []).map(ids);
}

export async function fetchMembers(serverId: string): Promise<Member[]> {
  const { data } = await client.get<Member[]>(`/servers/${encodeURIComponent(serverId)}/members`);
  return Array.isArray(data) ? data : [];
}

export async function fetchTemplates(): Promise<{ public: ServerTemplate[]; mine: ServerTemplate[] }> {
  const { data } = await client.get<{ public?: ServerTemplate[]; mine?: ServerTemplate[] }>('/templates');
  return { public: data?.public ?? [], mine: data?.mine ?? [] };
}

export async function fetchInvitePreview(code: string): Promise<{ server: { name: string; icon: string | null; member_count: number } }> {
  const { data } = await client.get(`/invites/${encodeURIComponent(code)}`);
  return data;
}

export async function createServer(name: string): Promise<{ id: string; name: string }> {
  const { data } = await client.post('/servers', { name });
  return { ...data, id: String(data.id) };
}

export async function createCategory(serverId: string, name: string, position: number): Promise<{ id: string }> {
  const { data } = await client.post(`/servers/${serverId}/categories`, { name, position });
  return { id: String(data.id) };
}

export interface NewChannel {
  name: string;
  type: ChannelType;
  position?: number;
  category_id?: string | null;
  topic?: string;
  is_nsfw?: boolean;
  slowmode_delay?: number;
  user_limit?: number;
}

export async function createChannel(serverId: string, body: NewChannel): Promise<Channel> {
  const { data } = await client.post(`/servers/${serverId}/channels`, body);
  return data;
}

export const joinByInvite = async (code: string): Promise<{ id: string; name: string }> => {
  const { data } = await client.post(`/servers/join/${encodeURIComponent(code)}`);
  return { ...data, id: String(data.id) };
};

export const serverCalls = {
  markRead: (sid: string) => client.post(`/servers/${sid}/read`),
  setServerMuted: (sid: string, muted: boolean) => client.post('/user/notification-overrides', { server_id: sid, level: 'all', muted }),
  leave: (sid: string) => client.post(`/servers/${sid}/leave`),
  boost: (sid: string) => client.post(`/servers/${sid}/boost`),
  reorderChannels: (sid: string, channelIds: string[]) => client.patch(`/servers/${sid}/channels/reorder`, { channel_ids: channelIds }),
  moveChannel: (cid: string, categoryId: string | null) => client.patch(`/channels/${cid}/move`, { category_id: categoryId }),
  toggleArchive: (sid: string, cid: string) => client.patch(`/servers/${sid}/channels/${cid}/archive`),
  hideChannel: (cid: string) => client.post(`/channels/${cid}/hide`),
  showChannel: (cid: string) => client.delete(`/channels/${cid}/hide`),
  deleteChannel: (sid: string, cid: string) => client.delete(`/servers/${sid}/channels/${cid}`),
  deleteCategory: (sid: string, catId: string) => client.delete(`/servers/${sid}/categories/${catId}`),
  kick: (sid: string, uid: string) => client.post(`/servers/${encodeURIComponent(sid)}/members/${encodeURIComponent(uid)}/kick`),
  verify: (sid: string) => client.post(`/servers/${encodeURIComponent(sid)}/verify`),
  setChannelMuted: (cid: string, muted: boolean) =>
    client.post(`/user/channel-notif/${cid}`, muted ? { level: 'nothing', muted: true } : { level: 'inherit', muted: false }),
};


export interface DetailedMember {
  user_id: string;
  roles?: unknown[];
}

export async function fetchMembersDetailed(serverId: string): Promise<DetailedMember[]> {
  const { data } = await client.get<unknown>(`/servers/${encodeURIComponent(serverId)}/members/detailed`);
  return (Array.isArray(data) ? data : []) as DetailedMember[];
}
