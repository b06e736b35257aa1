import client from '../../core/session/client';
import type { ServerCommand } from './commands';
import type { CustomEmoji } from './shortcodes';

export interface MentionCandidate {
  id: string;
  username: string;
  avatar: string | null;
  discriminator: string;
}

export interface ChannelSummary {
  id: string;
  name: string;
  type?: string;
}

export interface ScheduledMessage {
  id: string;
  content: string;
  send_at: string;
}

export const searchUsers = async (q: string, serverId: string) =>
  (await client.get<MentionCandidate[]>('/users/search', { params: serverId ? { q, server_id: serverId } : { q } })).data;

export const fetchServerChannels = async (serverId: string) =>
  (await client.get<{ channels?: ChannelSummary[] }>(`/servers/${serverId}`)).data.channels ?? [];

export const fetchServerCommands = async (serverId: string) => (await client.get<ServerCommand[]>(`/servers/${serverId}/commands`)).data;

export const fetchCustomEmojis = async (serverId: string) => (await client.get<CustomEmoji[]>(`/servers/${serverId}/emojis`)).data;

export const fetchScheduled = async (serverId: string, channelId: string) =>
  (await client.get<ScheduledMessage[]>(`/servers/${serverId}/channels/${channelId}/scheduled`)).data;

export const scheduleMessage = (serverId: string, channelId: string, content: string, sendAt: string) =>
  client.post(`/servers/${serverId}/channels/${channelId}/scheduled`, { content, send_at: sendAt });

export const cancelScheduled = (id: string) => client.delete(`/scheduled/${id}`);

export const createPoll = (serverId: string, channelId: string, question: string, options: string[], multipleChoice: boolean) =>
  client.post(`/servers/${serverId}/channels/${channelId}/polls`, { question, options, multiple_choice: multipleChoice });

/** The message path of a channel, or of a direct conversation when there is no server. */
export const messagesPath = (serverId: string, channelId: string) =>
  serverId ? `/servers/${serverId}/channels/${channelId}/messages` : `/dms/${channelId}/messages`;

export const postVoiceMessage = async (serverId: string, channelId: string, content: string, path = messagesPath(serverId, channelId)) =>
  (await client.post<{ id: string }>(path, { content })).data;
