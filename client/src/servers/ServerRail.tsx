import { Suspense, lazy, useCallback, useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Bookmark, Compass, Copy, FolderMinus, FolderPlus, LayoutTemplate, LogOut, MessageCircle, Plus, Search, Settings } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { useNotificationMuteStore } from '../core/notifications/notificationMuteStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useDrawerStore } from '../core/shell/drawerStore';
import { mentionsQuery } from '../messaging';
import { ask } from '../shared/confirm';
import { ContextMenu, type ContextMenuEntry } from '../shared/ContextMenu';
import { countBadge } from './channelGroups';
import { serverKeys } from './queryKeys';
import { OPEN_SERVER_SETTINGS } from './settings/settingsModel';
import {
  addToFolder,
  directUnread,
  dropOnServer,
  dropOnZone,
  folderOf,
  folderedIds,
  newFolder,
  newFolderId,
  orderServers,
  readFolders,
  readOrder,
  removeFromFolder,
  writeFolders,
  writeOrder,
  type Folders,
} from './railModel';
import { fetchServer, fetchServers, serverCalls } from './serverApi';
import { ServerButton } from './ServerButton';
import { ServerFolder } from './ServerFolder';
import type { ServerSummary } from './types';
import { useNavMarks } from './unreadMarks';
import './ServerRail.css';

// Opened by a click, so kept out of the first load.
const CreateServerModal = lazy(() => import('./CreateServerModal').then((m) => ({ default: m.CreateServerModal })));
const TemplateModal = lazy(() => import('./TemplateModal').then((m) => ({ default: m.TemplateModal })));

export const serverIdFromPath = (path: string) => /^\/servers\/([^/]+)/.exec(path)?.[1] ?? null;

export function ServerRail() {
  const location = useLocation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const me = useAuthStore((s) => s.user?.id);
  const marks = useNavMarks();
  const currentId = serverIdFromPath(location.pathname);
  const { data: servers = [] } = useQuery({ queryKey: serverKeys.servers(), queryFn: fetchServers, staleTime: 30_000 });
  const { data: mentions = [] } = useQuery({
    ...mentionsQuery(),
    refetchInterval: 30_000,
    refetchIntervalInBackground: false,
  });
  const [order, setOrder] = useState(readOrder);
  const [folders, setFoldersState] = useState<Folders>(readFolders);
  const [openFolders, setOpenFolders] = useState<Set<string>>(() => new Set());
  const [dragged, setDragged] = useState<string | null>(null);
  const [zone, setZone] = useState<number | null>(null);
  const [menu, setMenu] = useState<{ server: ServerSummary; x: number; y: number } | null>(null);
  const [dialog, setDialog] = useState<'create' | 'template' | null>(null);

  useEffect(() => {
    const open = () => setDialog('create');
    window.addEventListener('quillnest:create-server', open);
    return () => window.removeEventListener('quillnest:create-server', open);
  }, []);

  const setFolders = (next: Folders, open?: string) => {
    setFoldersState(next);
    writeFolders(next);
    if (open) setOpenFolders((s) => new Set(s).add(open));
  };

  const inFolder = folderedIds(folders);
  const loose = orderServers(servers, order).filter((s) => !inFolder.has(s.id));
  const byId = new Map(servers.map((s) => [s.id, s]));
  const mentioned = new Set(mentions.map((m) => String(m.server_id)));
  const dmUnread = directUnread(
    marks.totalUnread,
    servers.map((s) => marks.serverUnread(s.id)),
  );

  const prefetch = (id: string) => {
    if (id === currentId) return;
    void queryClient.prefetchQuery({ queryKey: serverKeys.server(id), queryFn: () => fetchServer(id), staleTime: 60_000 });
  };

  const endDrag = () => {
    setDragged(null);
    setZone(null);
  };
  const dropZone = (k: number) => {
    if (dragged) {
      const ids = dropOnZone(
        loose.map((s) => s.id),
        dragged,
        k,
      );
      setOrder(ids);
      writeOrder(ids);
    }
    endDrag();
  };
  const dropServer = (target: string) => {
    if (dragged) {
      const id = newFolderId();
      const next = dropOnServer(folders, dragged, target, id, newFolder([]));
      if (next) setFolders(next, id);
    }
    endDrag();
  };

  const leave = async (server: ServerSummary) => {
    const yes = await ask({ message: `Quitter le serveur "${server.name}" ?`, danger: true, confirmLabel: 'Quitter' });
    if (!yes) return;
    try {
      await serverCalls.leave(server.id);
      await queryClient.invalidateQueries({ queryKey: serverKeys.servers() });
      navigate('/friends');
    } catch {
      toast.error('Impossible de quitter le serveur');
    }
  };

  const menuItems = (server: ServerSummary): ContextMenuEntry[] => {
    const items: ContextMenuEntry[] = [];
    if (marks.serverUnread(server.id) > 0)
      items.push({
        label: 'Marquer comme lu',
        action: () =>
          serverCalls.markRead(server.id).then(
            () => {
              toast.success('Serveur marqué comme lu');
              void useUnreadStore.getState().fetchAll();
            },
            () => toast.error('Impossible de marquer comme lu'),
          ),
      });
    items.push({
      label: "Copier l'ID",
      icon: <Copy size={16} aria-hidden="true" />,
      action: () => {
        void navigator.clipboard?.writeText(server.id);
        toast.success('ID copié');
      },
    });
    items.push({
      label: 'Paramètres du serveur',
      icon: <Settings size={16} aria-hidden="true" />,
      action: () => {
        navigate(`/servers/${server.id}`);
        // the sidebar of the newly shown server is the one listening
        setTimeout(() => window.dispatchEvent(new Event(OPEN_SERVER_SETTINGS)), 350);
      },
    });
    const muted = marks.serverMuted(server.id);
    items.push({
      label: muted ? 'Réactiver les notifications' : 'Mettre en sourdine',
      action: () =>
        serverCalls.setServerMuted(server.id, !muted).then(
          () => {
            useNotificationMuteStore.getState().setServerMuted(server.id, !muted);
            toast.success(muted ? 'Notifications réactivées' : 'Serveur mis en sourdine');
          },
          () => toast.error('Impossible de modifier les notifications'),
        ),
    });
    items.push({ separator: true }, { heading: 'Dossiers' });
    items.push({
      label: 'Nouveau dossier',
      icon: <FolderPlus size={16} aria-hidden="true" />,
      action: () => {
        const id = newFolderId();
        setFolders({ ...folders, [id]: newFolder([server.id]) }, id);
      },
    });
    for (const [fid, f] of Object.entries(folders))
      items.push({ label: `Ajouter dans ${f.name}`, action: () => setFolders(addToFolder(folders, fid, server.id), fid) });
    if (folderOf(folders, server.id))
      items.push({ label: 'Retirer du dossier', icon: <FolderMinus size={16} aria-hidden="true" />, action: () => setFolders(removeFromFolder(folders, server.id)) });
    if (server.owner_id !== me)
      items.push({ separator: true }, { label: 'Quitter le serveur', danger: true, icon: <LogOut size={16} aria-hidden="true" />, action: () => void leave(server) });
    return items;
  };

  const button = (s: ServerSummary, inFolderOf?: string) => (
    <ServerButton
      key={s.id}
      server={s}
      current={s.id === currentId}
      unread={marks.serverUnread(s.id) > 0}
      muted={marks.serverMuted(s.id)}
      mentioned={mentioned.has(s.id)}
      dragging={dragged === s.id}
      onHover={() => prefetch(s.id)}
      onDragStart={() => setDragged(s.id)}
      onDragEnd={endDrag}
      onDrop={() => dropServer(s.id)}
      onMenu={(x, y) => setMenu({ server: s, x, y })}
      onRemoveFromFolder={inFolderOf ? () => setFolders(removeFromFolder(folders, s.id)) : undefined}
    />
  );

  const zoneEl = (k: number) => (
    <div
      key={`zone-${k}`}
      className={zone === k ? 'qn-rail-zone qn-rail-zone-active' : 'qn-rail-zone'}
      onDragOver={(e) => {
        e.preventDefault();
        setZone(k);
      }}
      onDragLeave={() => setZone((z) => (z === k ? null : z))}
      onDrop={(e) => {
        e.preventDefault();
        dropZone(k);
      }}
    />
  );

  const closeMenu = useCallback(() => setMenu(null), []);
  const dmCurrent = /^\/(friends|dms|dm)(\/|$)/.test(location.pathname);

  return (
    <div className="qn-rail" aria-label="Serveurs">
      <Link to="/friends" className={dmCurrent ? 'qn-rail-button qn-rail-current' : 'qn-rail-button'} aria-label="Messages privés" title="Messages privés">
        <MessageCircle size={22} aria-hidden="true" />
        {dmUnread > 0 && <span className="qn-rail-badge">{countBadge(dmUnread)}</span>}
      </Link>
      <Link
        to="/saved"
        className={location.pathname.startsWith('/saved') ? 'qn-rail-button qn-rail-current' : 'qn-rail-button'}
        aria-label="Messages sauvegardés"
        title="Messages sauvegardés"
      >
        <Bookmark size={20} aria-hidden="true" />
      </Link>
      <button
        type="button"
        className="qn-rail-button"
        aria-label="Recherche rapide (Ctrl+K)"
        title="Recherche rapide (Ctrl+K)"
        onClick={() => {
          useDrawerStore.getState().setDrawerOpen(false);
          window.dispatchEvent(new Event('quillnest:open-quick-switcher'));
        }}
      >
        <Search size={20} aria-hidden="true" />
      </button>
      <div className="qn-rail-separator" role="separator" />
      {/* a list holds only its items, so the drop zone before the first server sits outside it */}
      <div className="qn-rail-list">
        {zoneEl(0)}
        <ul className="qn-rail-servers" aria-label="Vos serveurs">
          {loose.map((s, i) => (
            <li key={s.id}>
              {button(s)}
              {zoneEl(i + 1)}
            </li>
          ))}
        </ul>
      </div>
      {Object.entries(folders).map(([fid, f]) => {
        const members = f.serverIds.map((id) => byId.get(id)).filter((s): s is ServerSummary => !!s);
        if (members.length === 0) return null;
        return (
          <ServerFolder
            key={fid}
            folder={f}
            count={members.length}
            open={openFolders.has(fid)}
            holdsCurrent={members.some((s) => s.id === currentId)}
            onToggle={() =>
              setOpenFolders((prev) => {
                const next = new Set(prev);
                if (!next.delete(fid)) next.add(fid);
                return next;
              })
            }
          >
            {members.map((s) => button(s, fid))}
          </ServerFolder>
        );
      })}
      <Link to="/explore" className="qn-rail-button qn-rail-action" aria-label="Explorer les serveurs" title="Explorer les serveurs">
        <Compass size={20} aria-hidden="true" />
      </Link>
      <button type="button" className="qn-rail-button qn-rail-action" aria-label="Créer un serveur" title="Créer un serveur" onClick={() => setDialog('create')}>
        <Plus size={22} aria-hidden="true" />
      </button>
      <button type="button" className="qn-rail-button qn-rail-action" aria-label="Utiliser un template" title="Utiliser un template" onClick={() => setDialog('template')}>
        <LayoutTemplate size={20} aria-hidden="true" />
      </button>
      {menu && <ContextMenu x={menu.x} y={menu.y} label={menu.server.name} items={menuItems(menu.server)} onClose={closeMenu} place={placeServerMenu} />}
      <Suspense fallback={null}>
        {dialog === 'create' && <CreateServerModal onClose={() => setDialog(null)} />}
        {dialog === 'template' && <TemplateModal onClose={() => setDialog(null)} />}
      </Suspense>
    </div>
  );
}

const placeServerMenu = (x: number, y: number) => ({
  top: Math.min(y, window.innerHeight - 280),
  left: Math.max(8, Math.min(x, window.innerWidth - 210)),
});
