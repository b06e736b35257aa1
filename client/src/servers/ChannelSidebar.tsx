import { lazy, Suspense, useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ChevronDown, ChevronRight, Link2, RotateCcw, Trash2 } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { useNotificationMuteStore } from '../core/notifications/notificationMuteStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { channelIdFromPath } from '../core/preferences/layout';
import { useSplitStore } from '../core/preferences/splitStore';
import { firstPageQuery, mentionsQuery, useDraftsStore, useMessageStore } from '../messaging';
import { joinErrorText, useVoiceStore, type RoomParticipant } from '../voice';
import { ask } from '../shared/confirm';
import { ContextMenu, type ContextMenuEntry } from '../shared/ContextMenu';
import { ARCHIVED, PSEUDO_GROUPS, buildGroups, filterGroups, readCollapsed, reorderWithin, shownChannels, splitChannels, writeCollapsed, type ChannelGroup } from './channelGroups';
import { CategoryHeader } from './CategoryHeader';
import { ChannelRow } from './ChannelRow';
import { isOwnerOrAdmin } from './permissions';
import { serverKeys } from './queryKeys';
import { fetchCategories, fetchServer, serverCalls } from './serverApi';
import { ServerHeader } from './ServerHeader';
import { BoostBar } from './BoostBar';
import { isVoiceLike, type Category, type Channel } from './types';
import { useNavMarks } from './unreadMarks';
import { VoicePasswordPrompt } from './VoicePasswordPrompt';
import { OPEN_SERVER_SETTINGS, channelLink } from './settings/settingsModel';
import './ChannelSidebar.css';

// Settings screens load when first opened, outside the first load.
const ServerSettingsDialog = lazy(() => import('./settings/ServerSettingsDialog'));
const InviteDialog = lazy(() => import('./settings/InviteDialog'));
const ChannelSettingsDialog = lazy(() => import('./settings/ChannelSettingsDialog'));
const CreateChannelModal = lazy(() => import('./CreateChannelModal').then((m) => ({ default: m.CreateChannelModal })));

const NO_PARTICIPANTS: RoomParticipant[] = [];

type Menu = { x: number; y: number } & ({ kind: 'channel'; channel: Channel; touch: boolean } | { kind: 'category'; group: ChannelGroup });

export function ChannelSidebar({ serverId }: { serverId: string }) {
  const navigate = useNavigate();
  const location = useLocation();
  const queryClient = useQueryClient();
  const me = useAuthStore((s) => s.user?.id);
  const marks = useNavMarks();
  const openId = channelIdFromPath(location.pathname);
  const { data: detail, isError } = useQuery({ queryKey: serverKeys.server(serverId), queryFn: () => fetchServer(serverId), staleTime: 60_000 });
  const { data: categories = [] } = useQuery({ queryKey: serverKeys.categories(serverId), queryFn: () => fetchCategories(serverId), staleTime: 60_000 });
  const { data: mentions = [] } = useQuery({ ...mentionsQuery(), refetchInterval: 30_000 });
  const [filter, setFilter] = useState('');
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [showHidden, setShowHidden] = useState(false);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [createIn, setCreateIn] = useState<{ category: Category | null } | null>(null);
  const [password, setPassword] = useState<Channel | null>(null);
  const [dialog, setDialog] = useState<{ kind: 'settings' | 'invite' } | { kind: 'channel'; channel: Channel } | null>(null);
  const [drag, setDrag] = useState<{ id: string; over: string | null } | null>(null);
  const typing = useMessageStore((s) => s.typing);
  const rooms = useVoiceStore((s) => s.roomParticipants);
  const liveStreams = useVoiceStore((s) => s.activeStreams);
  const voiceChannel = useVoiceStore((s) => (s.joined ? s.channelId : null));
  const drafts = useDraftsStore((s) => s.drafts);
  const [, redraw] = useState(0);

  // Relative times and marks that depend on the clock follow once a minute.
  useEffect(() => {
    const timer = setInterval(() => redraw((n) => n + 1), 60_000);
    return () => clearInterval(timer);
  }, []);

  // Another server: fresh filter.
  useEffect(() => setFilter(''), [serverId]);

  useEffect(() => {
    const { on } = useGatewayStore.getState();
    const mine = (m: GatewayMessage) => String(m.server_id) === serverId;
    const server = (m: GatewayMessage) => {
      if (mine(m)) void queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
    };
    const offs = ['ROLE_CREATE', 'ROLE_UPDATE', 'ROLE_DELETE'].map((t) => on(t, server));
    offs.push(
      on('MEMBER_ROLE_UPDATE', (m) => {
        if (!mine(m)) return;
        void queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
        void queryClient.invalidateQueries({ queryKey: serverKeys.members(serverId) });
      }),
      on('VOICE_JOIN_ERROR', (m) => {
        // the same text as the voice page's error, under one id so it shows once
        if (m.reason === 'channel_full' || m.reason === 'wrong_password') toast.error(joinErrorText(m), { id: joinErrorText(m) });
      }),
      on('VOICE_REDIRECT', (m) => {
        const target = m.channel_id === undefined || m.channel_id === null ? '' : String(m.channel_id);
        if (!target) return;
        void useVoiceStore.getState().join(target, serverId);
        toast.success('Redirigé vers un sous-canal vocal');
        navigate(`/servers/${serverId}/channels/${target}`);
      }),
    );
    return () => offs.forEach((off) => off());
  }, [serverId, queryClient, navigate]);

  useEffect(() => {
    const open = () => setDialog({ kind: 'settings' });
    window.addEventListener(OPEN_SERVER_SETTINGS, open);
    return () => window.removeEventListener(OPEN_SERVER_SETTINGS, open);
  }, []);

  const closeMenu = useCallback(() => setMenu(null), []);
  const closeDialog = useCallback(() => setDialog(null), []);
  if (isError) return <p className="qn-sidebar-empty">Serveur introuvable</p>;
  if (!detail) return null;

  const gate = isOwnerOrAdmin(detail, me);
  const { visible, hidden, archived } = splitChannels(detail.channels);
  const filtering = filter.trim() !== '';
  const groups = filterGroups(buildGroups(visible, categories), filter);
  const mentionedChannels = new Set(mentions.map((m) => String(m.channel_id)));
  const invalidateServer = () => queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
  const call = (p: Promise<unknown>, failure: string, then: () => unknown = invalidateServer) =>
    p.then(then, () => {
      toast.error(failure);
    });

  const toggle = (key: string) => {
    const next = { ...collapsed, [key]: !collapsed[key] };
    setCollapsed(next);
    writeCollapsed(next);
  };

  const open = (c: Channel) => {
    const path = `/servers/${serverId}/channels/${c.id}`;
    if (isVoiceLike(c.type) && c.voice_password_hash) setPassword(c);
    else navigate(path);
  };

  const remove = async (c: Channel, message: string) => {
    if (await ask({ message, confirmLabel: 'Supprimer', danger: true })) call(serverCalls.deleteChannel(serverId, c.id), 'Erreur lors de la suppression');
  };

  const channelMenu = (c: Channel, touch: boolean): ContextMenuEntry[] => {
    const muted = marks.channelMuted(c.id);
    const items: ContextMenuEntry[] = [
      { label: 'Marquer comme lu', action: () => useUnreadStore.getState().markRead(c.id, serverId) },
      {
        label: muted ? 'Activer les notifications' : 'Désactiver les notifications',
        action: () => {
          useNotificationMuteStore.getState().setMuted(c.id, !muted);
          serverCalls.setChannelMuted(c.id, !muted).catch(() => {});
        },
      },
      {
        label: 'Copier le lien',
        icon: <Link2 size={16} aria-hidden="true" />,
        action: () => void navigator.clipboard?.writeText(channelLink(serverId, c.id)),
      },
    ];
    if (!gate) return items;
    items.push(
      { label: 'Paramètres du canal', action: () => setDialog({ kind: 'channel', channel: c }) },
      c.hidden
        ? { label: 'Afficher le canal', action: () => call(serverCalls.showChannel(c.id), "Erreur lors de l'affichage") }
        : { label: 'Masquer le canal', action: () => call(serverCalls.hideChannel(c.id), 'Erreur lors du masquage') },
      { label: c.archived ? 'Restaurer' : 'Archiver', action: () => call(serverCalls.toggleArchive(serverId, c.id), "Erreur lors de l'archivage") },
    );
    if (!touch) items.push({ separator: true }, { label: 'Supprimer le canal', danger: true, action: () => void remove(c, `Supprimer #${c.name} ?`) });
    return items;
  };

  const categoryMenu = (g: ChannelGroup): ContextMenuEntry[] => {
    const cat = categories.find((c) => c.id === g.categoryId) ?? null;
    const items: ContextMenuEntry[] = [{ label: 'Créer un canal', action: () => setCreateIn({ category: cat }) }];
    if (gate && !PSEUDO_GROUPS.has(g.key))
      items.push({ separator: true }, {
        label: 'Supprimer la catégorie',
        danger: true,
        action: async () => {
          if (!(await ask({ message: `Supprimer la catégorie "${g.label}" ?`, confirmLabel: 'Supprimer', danger: true }))) return;
          call(serverCalls.deleteCategory(serverId, g.key), 'Erreur lors de la suppression', () =>
            Promise.all([invalidateServer(), queryClient.invalidateQueries({ queryKey: serverKeys.categories(serverId) })]),
          );
        },
      });
    return items;
  };

  const dropOn = (group: ChannelGroup, target: Channel | null) => {
    const dragged = drag?.id;
    setDrag(null);
    if (!dragged || !gate || dragged === target?.id) return;
    const inGroup = group.channels.some((c) => c.id === dragged);
    if (inGroup && target) {
      const ids = reorderWithin(group.channels.map((c) => c.id), dragged, target.id);
      if (ids) call(serverCalls.reorderChannels(serverId, ids), 'Erreur lors du déplacement');
    } else if (!inGroup) {
      call(serverCalls.moveChannel(dragged, group.categoryId), 'Erreur lors du déplacement du canal');
    }
  };

  const row = (c: Channel, group: ChannelGroup | null) => (
    <ChannelRow
      key={c.id}
      channel={c}
      open={c.id === openId}
      gate={gate && group !== null}
      unread={marks.channelUnread(c.id)}
      muted={marks.channelMuted(c.id) || marks.serverMuted(serverId)}
      mentioned={mentionedChannels.has(c.id)}
      typing={Object.keys(typing[c.id] ?? {}).length > 0}
      draft={!!drafts[c.id]}
      participants={rooms[c.id] ?? NO_PARTICIPANTS}
      streams={Object.values(liveStreams).filter((l) => l.channelId === c.id)}
      connected={voiceChannel === c.id}
      dragOver={drag?.over === c.id && drag.id !== c.id}
      dragging={drag?.id === c.id}
      onOpen={() => open(c)}
      onPoint={() => void queryClient.prefetchQuery(firstPageQuery(serverId, c.id))}
      onMiddle={() => (c.type === 'text' || c.type === 'announcement') && useSplitStore.getState().setSplitChannel(c.id, serverId)}
      onMenu={(x, y, touch) => setMenu({ kind: 'channel', channel: c, touch, x, y })}
      onArchive={() => call(serverCalls.toggleArchive(serverId, c.id), "Erreur lors de l'archivage")}
      onSettings={() => setDialog({ kind: 'channel', channel: c })}
      onToggleHidden={() =>
        c.hidden ? call(serverCalls.showChannel(c.id), "Erreur lors de l'affichage") : call(serverCalls.hideChannel(c.id), 'Erreur lors du masquage')
      }
      onDragStart={() => setDrag({ id: c.id, over: null })}
      onDragOver={() => drag && drag.over !== c.id && setDrag({ ...drag, over: c.id })}
      onDrop={() => (group ? dropOn(group, c) : setDrag(null))}
      onDragEnd={() => setDrag(null)}
    />
  );

  return (
    <div className="qn-channel-sidebar">
      <ServerHeader
        server={detail.server}
        gate={gate}
        onCreateChannel={() => setCreateIn({ category: null })}
        onInvite={() => setDialog({ kind: 'invite' })}
        onSettings={() => setDialog({ kind: 'settings' })}
      />
      <BoostBar serverId={serverId} level={detail.boost_level} count={detail.boost_count} />
      <input
        type="search"
        className="qn-channel-filter"
        placeholder="Filtrer les canaux…"
        aria-label="Filtrer les canaux…"
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
      />
      <div className="qn-channel-groups" aria-label="Canaux">
        {visible.length === 0 && <p className="qn-sidebar-empty">Aucun canal — crée-en un !</p>}
        {visible.length > 0 && groups.length === 0 && <p className="qn-sidebar-empty">Aucun canal trouvé</p>}
        {groups.map((g) => {
          const isCollapsed = !!collapsed[g.key] && !filtering;
          const cat = categories.find((c) => c.id === g.categoryId) ?? null;
          return (
            <section key={g.key} aria-label={g.label}>
              <CategoryHeader
                label={g.label}
                collapsed={isCollapsed}
                dragOver={drag?.over === `group:${g.key}`}
                onToggle={() => toggle(g.key)}
                onCreate={() => setCreateIn({ category: cat })}
                onMenu={(x, y) => setMenu({ kind: 'category', group: g, x, y })}
                onDragOver={() => drag && setDrag({ ...drag, over: `group:${g.key}` })}
                onDrop={() => {
                  const dragged = drag?.id;
                  setDrag(null);
                  if (gate && dragged && !g.channels.some((c) => c.id === dragged))
                    call(serverCalls.moveChannel(dragged, g.categoryId), 'Erreur lors du déplacement du canal');
                }}
              />
              <ul className="qn-channel-list">{shownChannels(g, isCollapsed, filtering, (c) => marks.channelUnread(c.id) > 0).map((c) => row(c, g))}</ul>
            </section>
          );
        })}
        {hidden.length > 0 && (
          <>
            <button type="button" className="qn-hidden-toggle" aria-expanded={showHidden} onClick={() => setShowHidden((s) => !s)}>
              {showHidden ? 'Masquer' : `Masqués (${hidden.length})`}
            </button>
            {showHidden && <ul className="qn-channel-list qn-channel-hidden">{hidden.map((c) => row(c, null))}</ul>}
          </>
        )}
        {gate && archived.length > 0 && (
          <section aria-label="Archivés">
            <button type="button" className="qn-hidden-toggle" aria-expanded={!collapsed[ARCHIVED]} onClick={() => toggle(ARCHIVED)}>
              {collapsed[ARCHIVED] ? <ChevronRight size={12} aria-hidden="true" /> : <ChevronDown size={12} aria-hidden="true" />}
              {`Archivés (${archived.length})`}
            </button>
            {!collapsed[ARCHIVED] && (
              <ul className="qn-channel-list qn-channel-hidden">
                {archived.map((c) => (
                  <li
                    key={c.id}
                    className="qn-channel"
                    onContextMenu={(e) => {
                      e.preventDefault();
                      setMenu({ kind: 'channel', channel: c, touch: true, x: e.clientX, y: e.clientY });
                    }}
                  >
                    <span className="qn-channel-main">
                      <span className="qn-channel-name">{c.name}</span>
                    </span>
                    <button type="button" aria-label={`Restaurer ${c.name}`} title="Restaurer le canal" onClick={() => call(serverCalls.toggleArchive(serverId, c.id), "Erreur lors de l'archivage")}>
                      <RotateCcw size={14} aria-hidden="true" />
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
        )}
      </div>
      {menu?.kind === 'channel' && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          label={menu.channel.name}
          onClose={closeMenu}
          items={
            menu.channel.archived
              ? [
                  { label: 'Restaurer le canal', action: () => call(serverCalls.toggleArchive(serverId, menu.channel.id), "Erreur lors de l'archivage") },
                  {
                    label: 'Supprimer définitivement',
                    danger: true,
                    icon: <Trash2 size={16} aria-hidden="true" />,
                    action: () => void remove(menu.channel, `Supprimer définitivement #${menu.channel.name} ?`),
                  },
                ]
              : channelMenu(menu.channel, menu.touch)
          }
        />
      )}
      {menu?.kind === 'category' && <ContextMenu x={menu.x} y={menu.y} label={menu.group.label} onClose={closeMenu} items={categoryMenu(menu.group)} />}
      {dialog && (
        <Suspense fallback={null}>
          {dialog.kind === 'settings' && <ServerSettingsDialog detail={detail} isAdmin={gate} onClose={closeDialog} />}
          {dialog.kind === 'invite' && <InviteDialog serverId={serverId} serverName={detail.server.name} onClose={closeDialog} />}
          {dialog.kind === 'channel' && <ChannelSettingsDialog channel={detail.channels.find((c) => c.id === dialog.channel.id) ?? dialog.channel} serverId={serverId} onClose={closeDialog} />}
        </Suspense>
      )}
      {createIn && (
        <Suspense fallback={null}>
          <CreateChannelModal serverId={serverId} categories={categories} category={createIn.category} onClose={() => setCreateIn(null)} />
        </Suspense>
      )}
      {password && (
        <VoicePasswordPrompt
          name={password.name}
          onCancel={() => setPassword(null)}
          onSubmit={(voicePassword) => {
            setPassword(null);
            navigate(`/servers/${serverId}/channels/${password.id}`, { state: { voicePassword } });
          }}
        />
      )}
    </div>
  );
}

