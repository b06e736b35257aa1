import { create } from 'zustand';

/** The fields of a loaded message this store touches; the channel view adds the rest. */
export interface StoredMessage {
  id: string;
  channel_id?: string;
  author_id?: string;
  author_username?: string;
  author_avatar?: string | null;
  [field: string]: unknown;
}

export interface MessageState {
  messagesByChannel: Record<string, StoredMessage[]>;
  typing: Record<string, Record<string, string>>;
  setTyping: (channelId: string, userId: string, name: string) => void;
  clearTyping: (channelId: string, userId: string) => void;
  updateUserInMessages: (userId: string, username: string | undefined, avatar: string | null) => void;
  reset: () => void;
}

export const useMessageStore = create<MessageState>()((set) => ({
  messagesByChannel: {},
  typing: {},
  setTyping: (channelId, userId, name) =>
    set((s) => ({ typing: { ...s.typing, [channelId]: { ...s.typing[channelId], [userId]: name } } })),
  clearTyping: (channelId, userId) =>
    set((s) => {
      const current = s.typing[channelId];
      if (!current || !(userId in current)) return s;
      const { [userId]: _gone, ...rest } = current;
      const typing = { ...s.typing };
      if (Object.keys(rest).length) typing[channelId] = rest;
      else delete typing[channelId];
      return { typing };
    }),
  updateUserInMessages: (userId, username, avatar) =>
    set((s) => {
      let changed = false;
      const next: Record<string, StoredMessage[]> = {};
      for (const [channelId, list] of Object.entries(s.messagesByChannel)) {
        if (!list.some((m) => m.author_id === userId)) {
          next[channelId] = list;
          continue;
        }
        changed = true;
        next[channelId] = list.map((m) =>
          m.author_id === userId ? { ...m, ...(username !== undefined ? { author_username: username } : {}), author_avatar: avatar } : m,
        );
      }
      return changed ? { messagesByChannel: next } : s;
    }),
  reset: () => set({ messagesByChannel: {}, typing: {} }),
}));
