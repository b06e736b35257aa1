import { Suspense, lazy, useEffect, useMemo } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import type { ChannelRef } from '../core/preferences/layout';
import { SPLIT_REFUSED, splitAccepts, useSplitStore } from '../core/preferences/splitStore';
import { EmptyPage } from '../shared/EmptyPage';
import { Spinner } from '../shared/Spinner';
import { channelGates, fetchServer, serverKeys } from '../servers';
import { RulesGate, ServerWelcome } from '../servers/views';
import { VoiceChannelPage } from '../voice/views';
import { pickChannel } from './channelModel';
import { ChannelView } from './ChannelView';
import { ServerNotFound } from './ServerNotFound';
import './ChannelPage.css';
import { recordRecentChannel } from '../core/preferences/recentChannels';

const ForumView = lazy(() => import('./forum/ForumView'));

interface Props {
  /** set when shown in the split pane, which passes its own server and channel: the route is the main view's */
  split?: ChannelRef;
}

/** The route's server and channel: picks a channel when none is named, and gates what the user may not see yet. */
export default function ChannelPage({ split }: Props) {
  const params = useParams();
  const inSplit = !!split;
  const serverId = (split ? split.serverId : params.serverId) ?? '';
  const channelId = (split ? split.channelId : params.channelId) ?? '';
  const [search] = useSearchParams();
  const highlight = inSplit ? null : search.get('highlight');
  const navigate = useNavigate();
  const me = useAuthStore((s) => s.user);
  const meId = me?.id ?? '';

  const serverQuery = useQuery({ queryKey: serverKeys.server(serverId), queryFn: () => fetchServer(serverId), staleTime: 60_000, enabled: !!serverId });
  const detail = serverQuery.data;
  const raw = detail as unknown as Record<string, unknown> | undefined;
  const srv = (detail?.server ?? {}) as Record<string, unknown>;
  const field = (k: string) => srv[k] ?? raw?.[k];
  const serverName = String(field('name') ?? '');
  const ownerId = String(field('owner_id') ?? '');
  const gates = useMemo(() => channelGates(detail, meId), [detail, meId]);
  const channel = detail?.channels.find((c) => c.id === channelId);
  const channelName = channel?.name ?? '';
  const channelType = channel?.type ?? 'text';

  // Route names only the server: open the remembered or first text channel, or show the welcome page.
  const chosen = !channelId && !inSplit && detail ? pickChannel(detail.channels, localStorage.getItem(`qn_last_channel:${serverId}`)) : null;
  useEffect(() => {
    if (chosen) navigate(`/servers/${serverId}/channels/${chosen}`, { replace: true, state: { autoNav: true } });
  }, [chosen, serverId, navigate]);

  useEffect(() => {
    if (channelId && serverId && !inSplit) localStorage.setItem(`qn_last_channel:${serverId}`, channelId);
  }, [channelId, serverId, inSplit]);

  const shownAsText = !!channel && (channel.type === 'text' || channel.type === 'announcement');
  useEffect(() => {
    if (shownAsText && !inSplit) recordRecentChannel({ id: channelId, name: channelName, serverId, serverName });
  }, [shownAsText, inSplit, channelId, channelName, serverId, serverName]);

  // A pane restored from the session, or swapped in, may name a channel it cannot show.
  const refusedInSplit = inSplit && !!channel && !splitAccepts(channel.type);
  useEffect(() => {
    if (!refusedInSplit) return;
    toast.error(SPLIT_REFUSED, { id: 'split-refused' });
    useSplitStore.getState().setSplitChannel(null);
  }, [refusedInSplit]);

  const verified = (raw?.member as { verified_at?: unknown } | undefined)?.verified_at;
  const gated = !!field('verification_enabled') && !verified;

  if (!serverId) return <EmptyPage title="Serveur" />;
  if (serverQuery.isLoading) return <Spinner />;
  if (!detail) return <ServerNotFound inSplit={inSplit} />;
  if (refusedInSplit) return null;
  if (gated) return <RulesGate serverId={serverId} serverName={serverName} rules={field('verification_rules') as string | null} />;
  if (!channelId) return chosen ? <Spinner /> : <ServerWelcome detail={detail} />;
  if (channel && !inSplit && (channelType === 'voice' || channelType === 'video' || channelType === 'stage'))
    return (
      <VoiceChannelPage
        key={channelId}
        serverId={serverId}
        channelId={channelId}
        channelName={channelName}
        channelType={channelType}
        moderator={gates.canManageChannels}
      />
    );
  if (channel && channelType === 'forum')
    return (
      <Suspense fallback={<Spinner />}>
        <ForumView key={channelId} serverId={serverId} channelId={channelId} channelName={channelName} topic={channel.topic ?? null} meId={meId} />
      </Suspense>
    );
  if (channel && !['text', 'announcement'].includes(channelType) && channel.type !== undefined)
    return <EmptyPage title={`#${channelName}`} />;
  return (
    <ChannelView
      key={channelId}
      serverId={serverId}
      channelId={channelId}
      channelName={channelName}
      channelType={channelType}
      topic={channel?.topic ?? null}
      slowmodeDelay={channel?.slowmode_delay ?? 0}
      serverName={serverName}
      ownerId={ownerId}
      meId={meId}
      canPost={gates.canPost}
      canManageMessages={gates.canManageMessages}
      highlight={highlight}
      inSplit={inSplit}
    />
  );
}
