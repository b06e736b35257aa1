import { useCallback, useEffect, useRef } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import type { AxiosError } from 'axios';
import { hotToast, registerHandlers } from '../core/gateway/dispatch';
import { useGatewayStore } from '../core/gateway/gateway';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { channelHandlers } from './channelEvents';
import { fetchBefore, fetchPage, PAGE_SIZE } from './messageApi';
import { useMessageStore } from './messageStore';
import { messageKeys } from './queryKeys';

interface Options {
  serverId: string;
  channelId: string;
  highlight: string | null;
  meId: string;
  setTimeoutEnd: (end: string | null) => void;
}

/**
 * The shown channel's messages in the store: the first page (around `highlight` when set), older pages on demand,
 * and the live events of this channel. The channel is marked read when shown and on each focus.
 */
export function useChannelMessages({ serverId, channelId, highlight, meId, setTimeoutEnd }: Options) {
  const qc = useQueryClient();
  const hasMore = useRef(true);

  const pageQuery = useQuery({
    queryKey: messageKeys.messages(serverId, channelId, highlight),
    queryFn: () => fetchPage(serverId, channelId, highlight),
    staleTime: highlight ? 0 : 30_000,
  });
  useEffect(() => {
    hasMore.current = true;
  }, [highlight]);
  useEffect(() => {
    const page = pageQuery.data;
    if (!page?.length) return;
    if (highlight) useMessageStore.getState().clearChannel(channelId);
    useMessageStore.getState().addMessages(channelId, page);
  }, [pageQuery.data, highlight, channelId]);

  const onLoadMore = useCallback(async () => {
    if (!hasMore.current) return false;
    const store = useMessageStore.getState();
    const oldest = store.messagesByChannel[channelId]?.[0];
    if (!oldest) return false;
    try {
      const page = await fetchBefore(serverId, channelId, oldest.id);
      if (page.length === 0) {
        hasMore.current = false;
        return false;
      }
      useMessageStore.getState().addMessages(channelId, page, true);
      if (page.length < PAGE_SIZE) hasMore.current = false;
      return true;
    } catch (err) {
      if ((err as AxiosError)?.response?.status === 404) hasMore.current = false;
      return false;
    }
  }, [serverId, channelId]);

  // Live events of this channel only; subscribed again after every reconnection.
  useEffect(() => {
    const gw = useGatewayStore.getState();
    const typingTimers = new Map<string, ReturnType<typeof setTimeout>>();
    const off = registerHandlers(channelHandlers({ serverId, channelId, meId, queryClient: qc, setTimeoutEnd, typingTimers, toast: hotToast }));
    const offOpen = gw.onOpen(() => useGatewayStore.getState().subscribeChannel(channelId));
    gw.subscribeChannel(channelId);
    return () => {
      off();
      offOpen();
      typingTimers.forEach((t) => clearTimeout(t));
    };
  }, [serverId, channelId, meId, qc, setTimeoutEnd]);

  // Read when shown and on each focus.
  useEffect(() => {
    const mark = () => {
      useUnreadStore.getState().markRead(channelId, serverId);
      void qc.invalidateQueries({ queryKey: messageKeys.userMentions() });
    };
    mark();
    window.addEventListener('focus', mark);
    return () => window.removeEventListener('focus', mark);
  }, [channelId, serverId, qc]);

  return { pageQuery, onLoadMore };
}
