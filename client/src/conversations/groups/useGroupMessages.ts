import { useCallback, useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { fetchGroupPage, GROUP_PAGE_SIZE, groupCalls } from '../conversationApi';
import { conversationKeys } from '../queryKeys';
import { mergeMissing, prependOlder, type GroupMessage } from './groupModel';

const status = (err: unknown) => (err as { response?: { status?: number } })?.response?.status;

/**
 * The page's own list of one group's messages: the first result fills it, later results of the same query
 * (a refetch after a reconnection or after files came for a message not loaded) add what is missing.
 */
export function useGroupMessages(groupId: string, highlight: string | null) {
  const [messages, setMessages] = useState<GroupMessage[]>([]);
  const [filled, setFilled] = useState(false);
  const [hasMore, setHasMore] = useState(false);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const current = useRef(messages);
  current.current = messages;

  const query = useQuery({
    queryKey: conversationKeys.groupMessages(groupId, highlight),
    queryFn: () => fetchGroupPage(groupId, highlight),
    staleTime: highlight ? 0 : 30_000,
  });

  const { data, dataUpdatedAt } = query;
  const seen = useRef(0);
  useEffect(() => {
    if (!data || dataUpdatedAt === seen.current) return;
    const first = seen.current === 0;
    seen.current = dataUpdatedAt;
    if (first) {
      setMessages(data);
      setHasMore(data.length >= GROUP_PAGE_SIZE);
      setFilled(true);
    } else setMessages((list) => mergeMissing(list, data));
  }, [data, dataUpdatedAt]);

  const loadOlder = useCallback(async () => {
    const oldest = current.current[0];
    if (!oldest || loadingOlder) return;
    setLoadingOlder(true);
    try {
      const older = await groupCalls.before(groupId, oldest.id);
      setMessages((list) => prependOlder(list, older));
      if (older.length < GROUP_PAGE_SIZE) setHasMore(false);
    } catch (err) {
      if (status(err) === 404) setHasMore(false);
      else toast.error('Erreur de chargement');
    } finally {
      setLoadingOlder(false);
    }
  }, [groupId, loadingOlder]);

  const has = useCallback((id: string) => current.current.some((m) => m.id === id), []);

  return { messages, setMessages, filled, hasMore, loadingOlder, loadOlder, query, has };
}
