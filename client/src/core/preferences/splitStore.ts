import { create } from 'zustand';
import { channelRefFromPath, serverIdFromPath, type ChannelRef } from './layout';

const CHANNEL_KEY = 'qn_split_channel';
const SERVER_KEY = 'qn_split_server';

/**
 * The pane kept in session storage. Earlier builds stored only the channel and showed it in the server of
 * the page: such a record takes the server of the page being loaded, or is dropped when the page names none.
 */
export function storedSplit(storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>, path: string): ChannelRef | null {
  const channelId = storage.getItem(CHANNEL_KEY);
  if (!channelId) {
    storage.removeItem(SERVER_KEY);
    return null;
  }
  let serverId = storage.getItem(SERVER_KEY);
  if (!serverId) {
    serverId = serverIdFromPath(path);
    if (serverId) storage.setItem(SERVER_KEY, serverId);
    else storage.removeItem(CHANNEL_KEY);
  }
  return serverId ? { serverId, channelId } : null;
}

/** Voice, video and stage channels are joined rather than read: the pane has nothing to show for them. */
export const splitAccepts = (channelType: string | undefined) => channelType !== 'voice' && channelType !== 'video' && channelType !== 'stage';
export const SPLIT_REFUSED = "Les canaux vocaux, vidéo et scène ne s'ouvrent pas dans le panneau split";

interface SplitState {
  splitChannelId: string | null;
  /** the pane's own server: the main view may show another server, or none */
  splitServerId: string | null;
  setSplitChannel: {
    (channelId: string, serverId: string): void;
    (channelId: null): void;
  };
  toggleSplit: (path: string) => void;
}

const initial = storedSplit(sessionStorage, window.location.pathname);

export const useSplitStore = create<SplitState>()((set, get) => ({
  splitChannelId: initial?.channelId ?? null,
  splitServerId: initial?.serverId ?? null,
  setSplitChannel: (channelId: string | null, serverId?: string) => {
    if (channelId && serverId) {
      sessionStorage.setItem(CHANNEL_KEY, channelId);
      sessionStorage.setItem(SERVER_KEY, serverId);
      set({ splitChannelId: channelId, splitServerId: serverId });
    } else {
      sessionStorage.removeItem(CHANNEL_KEY);
      sessionStorage.removeItem(SERVER_KEY);
      set({ splitChannelId: null, splitServerId: null });
    }
  },
  toggleSplit: (path) => {
    if (get().splitChannelId) return get().setSplitChannel(null);
    const ref = channelRefFromPath(path);
    if (ref) get().setSplitChannel(ref.channelId, ref.serverId);
  },
}));
