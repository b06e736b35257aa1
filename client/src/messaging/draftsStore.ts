import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { onSignOut } from '../core/session/signOutReset';

export const DRAFTS_KEY = 'qn-drafts';

export interface DraftsState {
  drafts: Record<string, string>;
  setDraft: (channelId: string, text: string) => void;
  clearDraft: (channelId: string) => void;
}

export function withDraft(drafts: Record<string, string>, channelId: string, text: string): Record<string, string> {
  if (text.trim()) return drafts[channelId] === text ? drafts : { ...drafts, [channelId]: text };
  return withoutDraft(drafts, channelId);
}

export function withoutDraft(drafts: Record<string, string>, channelId: string): Record<string, string> {
  if (!(channelId in drafts)) return drafts;
  const { [channelId]: _gone, ...rest } = drafts;
  return rest;
}

export const useDraftsStore = create<DraftsState>()(
  persist(
    (set) => ({
      drafts: {},
      setDraft: (channelId, text) => set((s) => ({ drafts: withDraft(s.drafts, channelId, text) })),
      clearDraft: (channelId) => set((s) => ({ drafts: withoutDraft(s.drafts, channelId) })),
    }),
    {
      name: DRAFTS_KEY,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      // only the map is stored: {"state":{"drafts":{…}},"version":0}
      partialize: (s) => ({ drafts: s.drafts }),
    },
  ),
);

onSignOut(() => {
  useDraftsStore.setState({ drafts: {} });
  localStorage.removeItem(DRAFTS_KEY);
});
