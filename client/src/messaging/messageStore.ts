import { create } from 'zustand';

export interface Attachment {
  id: string;
  url: string;
  filename: string;
  content_type: string;
  size: number;
  expires_at?: string | null;
}

export interface ReactionSummary {
  emoji: string;
  count: number;
  me: boolean;
}

/** A message as the service delivers it; every field but `id` may be absent. */
export interface Message {
  id: string;
  channel_id?: string;
  type?: string;
  author_id?: string;
  author_username?: string;
  author_avatar?: string | null;
  author_verified?: boolean;
  author_is_bot?: boolean;
  content?: string | null;
  created_at?: string;
  edited_at?: string | null;
  expires_at?: string | null;
  pinned?: boolean;
  reply_to?: string | null;
  reply_to_username?: string;
  reply_to_content?: string | null;
  forward_from_id?: string | null;
  forward_from_username?: string;
  attachments?: Attachment[];
  reactions?: ReactionSummary[];
  poll_id?: string | null;
  server_id?: string;
  [field: string]: unknown;
}

export const MAX_PER_CHANNEL = 500;

/** Loaded messages always carry lists, so rows never test for them. */
function normalise(m: Message): Message {
  return {
      ...m,
      attachments: Array.isArray(m.attachments) ? m.attachments : [],
      reactions: Array.isArray(m.reactions) ? m.reactions : [],
    };
  }

  /** Merges a page by id; over the cap, prepending keeps the first entries and appending the last. */
  export function mergeMessages(current: Message[], incoming: Message[], prepend = false): Message[] {
    const seen = new Set(current.map((m) => m.id));
    const fresh: Message[] = [];
    for (const m of incoming) {
      if (!m || typeof m.id !== 'string' || seen.has(m.id)) continue;
      seen.add(m.id);
      fresh.push(normalise(m));
    }
    if (fresh.length === 0) return current;
    const merged = prepend ? [...fresh, ...current] : [...current, ...fresh];
    if (merged.length <= MAX_PER_CHANNEL) return merged;
    return prepend ? merged.slice(0, MAX_PER_CHANNEL) : merged.slice(merged.length - MAX_PER_CHANNEL);
  }

  export function withReactionAdded(m: Message, emoji: string, isMe: boolean): Message {
    const list = m.reactions ?? [];
    const i = list.findIndex((r) => r.emoji === emoji);
    if (i < 0) return { ...m, reactions: [...list, { emoji, count: 1, me: isMe }] };
    const r = list[i]!;
    const next = [...list];
    next[i] = { ...r, count: r.count + 1, me: r.me || isMe };
    return { ...m, reactions: next };
  }

  export function withReactionRemoved(m: Message, emoji: string, isMe: boolean): Message {
    const list = m.reactions ?? [];
    const i = list.findIndex((r) => r.emoji === emoji);
    if (i < 0) return m;
    const r = list[i]!;
    const next = [...list];
    if (r.count - 1 <= 0) next.splice(i, 1);
    else next[i] = { ...r, count: r.count - 1, me: isMe ? false : r.me };
    return { ...m, reactions: next };
  }

  export interface MessageState {
    messagesByChannel: Record<string, Message[]>;
    typing: Record<string, Record<string, string>>;
    addMessages: (channelId: string, messages: Message[], prepend?: boolean) => void;
    addMessage: (message: Message) => void;
    updateMessage: (channelId: string, messageId: string, patch: Partial<Message>) => void;
    mergeAttachments: (channelId: string, messageId: string, attachments: Attachment[]) => void;
    deleteMessage: (channelId: string, messageId: string) => void;
    clearChannel: (channelId: string) => void;
    addReaction: (channelId: string, messageId: string, emoji: string, userId: string, isMe: boolean) => void;
    removeReaction: (channelId: string, messageId: string, emoji: string, userId: string, isMe: boolean) => void;
    setTyping: (channelId: string, userId: string, name: string) => void;
    clearTyping: (channelId: string, userId: string) => void;
    updateUserInMessages: (userId: string, username: string | undefined, avatar: string | null) => void;
    reset: () => void;
  }

  export const useMessageStore = create<MessageState>()((set) => {
    /** Replaces one loaded message through `fn`; nothing when it is not loaded or `fn` returns it unchanged. */
    const patchOne = (channelId: string, messageId: string, fn: (m: Message) => Message) =>
      set((s) => {
        const list = s.messagesByChannel[channelId];
        const i = list?.findIndex((m) => m.id === messageId) ?? -1;
        if (!list || i < 0) return s;
        const next = fn(list[i]!);
        if (next === list[i]) return s;
        const copy = [...list];
        copy[i] = next;
        return { messagesByChannel: { ...s.messagesByChannel, [channelId]: copy } };
      });
    const setList = (s: MessageState, channelId: string, list: Message[]) =>
      list === s.messagesByChannel[channelId] ? s : { messagesByChannel: { ...s.messagesByChannel, [channelId]: list } };

    return {
    messagesByChannel: {},
    typing: {},
    addMessages: (channelId, messages, prepend = false) =>
      set((s) => setList(s, channelId, mergeMessages(s.messagesByChannel[channelId] ?? [], messages, prepend))),
    addMessage: (message) =>
      set((s) => {
        const channelId = message?.channel_id;
        if (!channelId) return s;
        return setList(s, channelId, mergeMessages(s.messagesByChannel[channelId] ?? [], [message]));
      }),
    updateMessage: (channelId, messageId, patch) => patchOne(channelId, messageId, (m) => ({ ...m, ...patch, id: m.id })),
    mergeAttachments: (channelId, messageId, attachments) =>
      patchOne(channelId, messageId, (m) => {
        const have = new Set((m.attachments ?? []).map((a) => a.id));
        const fresh = (attachments ?? []).filter((a) => a && !have.has(a.id) && (have.add(a.id), true));
        return fresh.length ? { ...m, attachments: [...(m.attachments ?? []), ...fresh] } : m;
      }),
    deleteMessage: (channelId, messageId) =>
      set((s) => {
        const list = s.messagesByChannel[channelId];
        if (!list?.some((m) => m.id === messageId)) return s;
        return setList(s, channelId, list.filter((m) => m.id !== messageId));
      }),
    clearChannel: (channelId) => set((s) => (s.messagesByChannel[channelId]?.length ? setList(s, channelId, []) : s)),
    addReaction: (channelId, messageId, emoji, _userId, isMe) => patchOne(channelId, messageId, (m) => withReactionAdded(m, emoji, isMe)),
    removeReaction: (channelId, messageId, emoji, _userId, isMe) =>
      patchOne(channelId, messageId, (m) => withReactionRemoved(m, emoji, isMe)),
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
        const next: Record<string, Message[]> = {};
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
  };
});
