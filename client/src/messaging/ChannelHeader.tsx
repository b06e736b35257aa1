import { useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeftRight, Bell, Download, Hash, Megaphone, Menu, MessageSquare, Pin, Search, SplitSquareHorizontal, Users, X } from 'lucide-react';
import { splitAccepts, useSplitStore } from '../core/preferences/splitStore';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { fetchServer, serverKeys } from '../servers';
import { ChannelNotifPopover } from './ChannelNotifPopover';
import { exportFileName, exportText, slowBadge } from './channelModel';
import { useMessageStore } from './messageStore';

export type Panel = 'none' | 'threads' | 'pinned' | 'search' | 'members';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  announcement: boolean;
  topic: string | null;
  slowmodeDelay: number;
  inSplit: boolean;
  panel: Panel;
  /** a panel button: opens that panel, or closes it back to the default one */
  onToggle: (which: Panel) => void;
  /** the members button: shows or hides the members list */
  onMembers: () => void;
}

/** Saves the loaded messages of the channel as a text file. */
function exportChannel(channelId: string, channelName: string) {
  const list = useMessageStore.getState().messagesByChannel[channelId] ?? [];
  if (list.length === 0) return void toast.error('Aucun message à exporter');
  const blob = new Blob([exportText(channelName, list)], { type: 'text/plain;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = exportFileName(channelName);
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  toast.success(`${list.length} messages exportés`);
}

export function ChannelHeader({ serverId, channelId, channelName, announcement, topic, slowmodeDelay, inSplit, panel, onToggle, onMembers }: Props) {
  const navigate = useNavigate();
  const [notifOpen, setNotifOpen] = useState(false);
  const notifButton = useRef<HTMLButtonElement>(null);
  const setSplit = useSplitStore((s) => s.setSplitChannel);
  // the route is the main view's, also when this header is the split pane's
  const { serverId: mainServer, channelId: mainChannel } = useParams();
  const mainDetail = useQuery({
    queryKey: serverKeys.server(mainServer ?? ''),
    queryFn: () => fetchServer(mainServer ?? ''),
    staleTime: 60_000,
    enabled: inSplit && !!mainServer,
  }).data;
  // a voice channel in the main view cannot come over here
  const swappable = !!mainChannel && mainChannel !== channelId && splitAccepts(mainDetail?.channels.find((c) => c.id === mainChannel)?.type);
  const Icon = announcement ? Megaphone : Hash;
  // the split pane is hidden on narrow windows; only the main view's header opens the drawer
  const drawerButton = useNarrowWindow() && !inSplit;
  useDrawerOpener(drawerButton);

  return (
    <header className="qn-chview-header">
      {drawerButton && (
        <button type="button" className="qn-chview-drawer" aria-label="Ouvrir la liste des canaux" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
          <Menu size={20} aria-hidden="true" />
        </button>
      )}
      {inSplit && <span className="qn-split-badge">Split</span>}
      <Icon size={18} aria-hidden="true" />
      <h1 className="qn-chview-name">{channelName}</h1>
      {announcement && <span className="qn-chview-chip">Annonces</span>}
      {slowmodeDelay > 0 && (
        <span className="qn-chview-chip" title={`Mode lent: ${slowmodeDelay}s`}>
          {slowBadge(slowmodeDelay)}
        </span>
      )}
      {topic && <span className="qn-chview-topic">{topic}</span>}
      <div className="qn-chview-actions">
        <button
          type="button"
          aria-label={`Exporter la conversation #${channelName} en fichier texte`}
          title="Exporter"
          onClick={() => exportChannel(channelId, channelName)}
        >
          <Download size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Fils de discussion" aria-pressed={panel === 'threads'} onClick={() => onToggle('threads')}>
          <MessageSquare size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Rechercher dans le canal (Ctrl+F)" title="Rechercher (Ctrl+F)" aria-pressed={panel === 'search'} onClick={() => onToggle('search')}>
          <Search size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Messages épinglés" aria-pressed={panel === 'pinned'} onClick={() => onToggle('pinned')}>
          <Pin size={18} aria-hidden="true" />
        </button>
        <button ref={notifButton} type="button" aria-label="Notifications" aria-expanded={notifOpen} onClick={() => setNotifOpen((v) => !v)}>
          <Bell size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Liste des membres" aria-pressed={panel === 'members'} onClick={onMembers}>
          <Users size={18} aria-hidden="true" />
        </button>
        {!inSplit ? (
          <button type="button" aria-label="Ouvrir en split (Ctrl+Shift+S pour fermer)" onClick={() => setSplit(channelId, serverId)}>
            <SplitSquareHorizontal size={18} aria-hidden="true" />
          </button>
        ) : (
          <>
            {mainServer && mainChannel && swappable && (
              <button
                type="button"
                aria-label="Échanger avec le panneau principal"
                onClick={() => {
                  setSplit(mainChannel, mainServer);
                  navigate(`/servers/${serverId}/channels/${channelId}`);
                }}
              >
                <ArrowLeftRight size={18} aria-hidden="true" />
              </button>
            )}
            <button type="button" aria-label="Fermer le split (Ctrl+Shift+S)" onClick={() => setSplit(null)}>
              <X size={18} aria-hidden="true" />
            </button>
          </>
        )}
      </div>
      {notifOpen && <ChannelNotifPopover channelId={channelId} anchor={notifButton.current} onClose={() => setNotifOpen(false)} />}
    </header>
  );
}
