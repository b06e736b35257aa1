import { useQuery } from '@tanstack/react-query';
import client from '../core/session/client';
import { fetchCustomEmojis } from './composer/composerApi';
import { fetchLatest } from './messageApi';
import { fetchMentions } from './mentions/mentions';
import { messageKeys } from './queryKeys';

export const fetchUserSettings = async () => (await client.get('/user/settings')).data as unknown;

export const userSettingsQuery = () => ({ queryKey: messageKeys.userSettings(), queryFn: fetchUserSettings, staleTime: 300_000 });

/** The signed-in user's settings, raw as the service sends them (read them through `withDefaults`). */
export function useUserSettings() {
  return useQuery(userSettingsQuery());
}

/** A server's custom emojis; callers add their own `enabled`. */
export const customEmojisQuery = (serverId: string) => ({
  queryKey: messageKeys.customEmojis(serverId),
  queryFn: () => fetchCustomEmojis(serverId),
  staleTime: 60_000,
  retry: false,
});

/** The user's recent mentions, polled by the rail and the channel list. */
export const mentionsQuery = () => ({ queryKey: messageKeys.userMentions(), queryFn: fetchMentions });

/** A channel's newest page, as the channel view first asks for it: pointing at a row prefetches it. */
export const firstPageQuery = (serverId: string, channelId: string) => ({
  queryKey: messageKeys.messages(serverId, channelId, null),
  queryFn: () => fetchLatest(serverId, channelId),
  staleTime: 30_000,
});
