import { create } from 'zustand';
import { channelIdFromPath } from './layout';

const KEY = 'qn_split_channel';

interface SplitState {
  splitChannelId: string | null;
  setSplitChannel: (id: string | null) => void;
  toggleSplit: (path: string) => void;
}

export const useSplitStore = create<SplitState>()((set, get) => ({
  splitChannelId: sessionStorage.getItem(KEY),
  setSplitChannel: (id) => {
    if (id) sessionStorage.setItem(KEY, id);
    else sessionStorage.removeItem(KEY);
    set({ splitChannelId: id });
  },
  toggleSplit: (path) => {
    if (get().splitChannelId) return get().setSplitChannel(null);
    const id = channelIdFromPath(path);
    if (id) get().setSplitChannel(id);
  },
}));
