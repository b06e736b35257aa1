import { useCallback, useEffect, useRef } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useMessageStore } from '../messaging';
import { DM_PAGE_SIZE, dmCalls, fetchDmPage } from './conversationApi';
import { toChannelMessage } from './dmModel';
import { conversationKeys } from './queryKeys';

const status = (err: unknown) => (err as { response?: { status?: number } })?.response?.status;

/**
 * The conversation's history in the message store: its first page (around `highlight` when set), older pages on
 * demand; not fetched while `enabled` is false (the encrypted view).
 */
export function useDmHistory(dmId: string, highlight: string | null, enabled = true) {
  const hasMore = useRef(true);
  const pageQuery = useQuery({
    queryKey: conversationKeys.dmMessages(dmId, highlight),
    queryFn: () => fetchDmPage(dmId, highlight),
    staleTime: highlight ? 0 : 30_000,
    enabled,
  });
  useEffect(() => {
    hasMore.current = true;
  }, [dmId, highlight]);
  useEffect(() => {
    const page = pageQuery.data;
    if (!page) return;
    if (highlight) useMessageStore.getState().clearChannel(dmId);
    if (page.length) useMessageStore.getState().addMessages(dmId, page.map((m) => toChannelMessage(dmId, m)));
  }, [pageQuery.data, highlight, dmId]);

  const onLoadMore = useCallback(async () => {
    if (!hasMore.current) return false;
    const oldest = useMessageStore.getState().messagesByChannel[dmId]?.[0];
    if (!oldest) return false;
    try {
      const page = await dmCalls.before(dmId, oldest.id);
      if (page.length < DM_PAGE_SIZE) hasMore.current = false;
      if (page.length === 0) return false;
      useMessageStore.getState().addMessages(dmId, page.map((m) => toChannelMessage(dmId, m)), true);
      return true;
    } catch (err) {
      if (status(err) === 404) hasMore.current = false;
      return false;
    }
  }, [dmId]);

  return { pageQuery, onLoadMore };
}
