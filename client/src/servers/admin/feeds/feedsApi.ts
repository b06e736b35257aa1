import client from '../../../core/session/client';
import type { Feed, FeedType } from './feedModel';

const sid = (id: string) => `/servers/${encodeURIComponent(id)}`;
const channel = (serverId: string, channelId: string) => `${sid(serverId)}/channels/${encodeURIComponent(channelId)}`;

export const feedsApi = {
  list: async (serverId: string, channelId: string): Promise<Feed[]> => {
    const data: unknown = (await client.get(`${channel(serverId, channelId)}/feeds`)).data;
    return Array.isArray(data) ? (data as Feed[]).map((f) => ({ ...f, id: String(f.id) })) : [];
  },
  add: (serverId: string, channelId: string, body: { name: string; feed_url: string; feed_type: FeedType }) => client.post(`${channel(serverId, channelId)}/feeds`, body),
  remove: (serverId: string, feedId: string) => client.delete(`${sid(serverId)}/feeds/${encodeURIComponent(feedId)}`),
  toggle: (serverId: string, feedId: string) => client.patch(`${sid(serverId)}/feeds/${encodeURIComponent(feedId)}/toggle`),
  setGithubSecret: (serverId: string, channelId: string, token: string) => client.put(`${channel(serverId, channelId)}/github-webhook-token`, { token }),
};
