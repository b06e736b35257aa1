import client from '../../core/session/client';

const sid = (id: string) => `/servers/${encodeURIComponent(id)}`;
const list = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);

export interface InviteRow { id: string; code: string; uses: number; max_uses: number | null; expires_at: string | null }
export interface BanRow { user_id: string; username: string; discriminator: string; avatar: string | null; reason?: string | null; banned_at: string }
export interface EmojiRow { id: string; name: string; url: string }
export interface BotRow { bot_user_id: string; name: string; username: string; avatar: string | null }
export interface WebhookRow { id: string; name: string; channel_id: string; avatar: string | null; token_preview: string }
export interface RoleRow { id: string; name: string; color: number | null; permissions: number | string; position: number; hoisted: boolean; mentionable: boolean; is_everyone: boolean }
export interface DetailedMemberRow {
  user_id: string;
  username: string;
  nickname: string | null;
  avatar: string | null;
  status: string;
  is_owner: boolean;
  roles: { id: string; name: string; color: number | null }[];
  tags: { id: string; name: string; color: number | null }[];
}
export interface TagRow { id: string; name: string; color: number | null; created_at: string }
export interface OverrideRow { target_id: string; target_type: string; allow: number | string; deny: number | string }

const upload = (path: string, field: string, file: File, extra: Record<string, string> = {}) => {
  const form = new FormData();
  for (const [k, v] of Object.entries(extra)) form.append(k, v);
  form.append(field, file);
  return client.post(path, form);
};

export const settingsApi = {
  saveGeneral: (id: string, body: object) => client.patch(sid(id), body),
  saveVerification: (id: string, body: object) => client.patch(`${sid(id)}/verification`, body),
  uploadIcon: async (id: string, file: File) => (await upload(`${sid(id)}/icon`, 'icon', file)).data as { icon: string },
  uploadBanner: async (id: string, file: File) => (await upload(`${sid(id)}/banner`, 'icon', file)).data as { banner: string },
  deleteServer: (id: string) => client.delete(sid(id)),
  channels: async (id: string) => list<{ id: string; name: string; type: string }>((await client.get(`${sid(id)}/channels`)).data).map((c) => ({ ...c, id: String(c.id) })),
  invites: async (id: string) => list<InviteRow>((await client.get(`${sid(id)}/invites`)).data),
  createInvite: async (id: string, body: { max_uses: number | null; expires_hours: number | null }) => (await client.post(`${sid(id)}/invites`, body)).data as { code: string },
  revokeInvite: (id: string, code: string) => client.delete(`${sid(id)}/invites/${encodeURIComponent(code)}`),
  bans: async (id: string) => list<BanRow>((await client.get(`${sid(id)}/bans`)).data),
  unban: (id: string, userId: string) => client.delete(`${sid(id)}/bans/${encodeURIComponent(userId)}`),
  emojis: async (id: string) => list<EmojiRow>((await client.get(`${sid(id)}/emojis`)).data),
  addEmoji: (id: string, name: string, file: File) => upload(`${sid(id)}/emojis`, 'file', file, { name }),
  deleteEmoji: (id: string, emojiId: string) => client.delete(`${sid(id)}/emojis/${encodeURIComponent(emojiId)}`),
  bots: async (id: string) => list<BotRow>((await client.get(`${sid(id)}/bots`)).data),
  createBot: async (id: string, name: string) => (await client.post(`${sid(id)}/bots`, { name })).data as { name: string; token: string },
  deleteBot: (id: string, botId: string) => client.delete(`${sid(id)}/bots/${encodeURIComponent(botId)}`),
  newBotToken: async (id: string, botId: string) => (await client.post(`${sid(id)}/bots/${encodeURIComponent(botId)}/token`)).data as { token: string },
  webhooks: async (id: string) => list<WebhookRow>((await client.get(`${sid(id)}/webhooks`)).data),
  createWebhook: async (id: string, name: string, channelId: string) =>
    (await client.post(`${sid(id)}/webhooks`, { name, channel_id: channelId })).data as { id: string; name: string; token: string },
  deleteWebhook: (id: string, webhookId: string) => client.delete(`${sid(id)}/webhooks/${encodeURIComponent(webhookId)}`),
  roles: async (id: string) => list<RoleRow>((await client.get(`${sid(id)}/roles`)).data).map((r) => ({ ...r, id: String(r.id) })),
  createRole: async (id: string, name: string) => {
    const r = (await client.post(`${sid(id)}/roles`, { name })).data as RoleRow;
    return { ...r, id: String(r.id) };
  },
  saveRole: (id: string, roleId: string, body: object) => client.patch(`${sid(id)}/roles/${encodeURIComponent(roleId)}`, body),
  deleteRole: (id: string, roleId: string) => client.delete(`${sid(id)}/roles/${encodeURIComponent(roleId)}`),
  roleMembers: async (id: string, roleId: string) =>
    list<{ id: string; username: string; discriminator: string; nick: string | null; avatar: string | null }>((await client.get(`${sid(id)}/roles/${encodeURIComponent(roleId)}/members`)).data),
  membersDetailed: async (id: string) => list<DetailedMemberRow>((await client.get(`${sid(id)}/members/detailed`)).data),
  memberRole: (id: string, userId: string, roleId: string, give: boolean) =>
    client.request({ method: give ? 'PUT' : 'DELETE', url: `${sid(id)}/members/${encodeURIComponent(userId)}/roles/${encodeURIComponent(roleId)}` }),
  memberTag: (id: string, userId: string, tagId: string, give: boolean) =>
    client.request({ method: give ? 'PUT' : 'DELETE', url: `${sid(id)}/members/${encodeURIComponent(userId)}/tags/${encodeURIComponent(tagId)}` }),
  kick: (id: string, userId: string) => client.post(`${sid(id)}/members/${encodeURIComponent(userId)}/kick`),
  tags: async (id: string) => list<TagRow>((await client.get(`${sid(id)}/tags`)).data),
  createTag: (id: string, name: string, color: number | null) => client.post(`${sid(id)}/tags`, { name, color }),
  deleteTag: (id: string, tagId: string) => client.delete(`${sid(id)}/tags/${encodeURIComponent(tagId)}`),
  overrides: async (channelId: string) => list<OverrideRow>((await client.get(`/channels/${encodeURIComponent(channelId)}/permissions`)).data),
  saveOverride: (channelId: string, targetId: string, body: { target_type: string; allow: number; deny: number }) =>
    client.put(`/channels/${encodeURIComponent(channelId)}/permissions/${encodeURIComponent(targetId)}`, body),
  deleteOverride: (channelId: string, targetId: string) => client.delete(`/channels/${encodeURIComponent(channelId)}/permissions/${encodeURIComponent(targetId)}`),
  saveChannel: (serverId: string, channelId: string, body: object) => client.patch(`${sid(serverId)}/channels/${encodeURIComponent(channelId)}`, body),
  deleteChannel: (serverId: string, channelId: string) => client.delete(`${sid(serverId)}/channels/${encodeURIComponent(channelId)}`),
};
