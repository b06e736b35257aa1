import { nextId, type State } from './state.js';

export interface AttachmentRec {
  id: string;
  url: string;
  filename: string;
  content_type: string;
  size: number;
  expires_at: string | null;
}

export interface MessageRec {
  id: string;
  channel_id: string;
  server_id: string;
  type: string;
  author_id: string;
  content: string | null;
  created_at: string;
  edited_at: string | null;
  expires_at: string | null;
  pinned: boolean;
  reply_to: string | null;
  forward_from_id: string | null;
  poll_id: string | null;
  attachments: AttachmentRec[];
  /** emoji -> users who reacted, in reaction order */
  reactions: Map<string, Set<string>>;
}

export interface Chat {
  /** channel id -> messages, oldest first */
  byChannel: Map<string, MessageRec[]>;
  byId: Map<string, MessageRec>;
  /** `${channelId}:${userId}` -> time of that user's last post there (slow mode) */
  lastPost: Map<string, number>;
  /** server id -> user id -> time the rules were accepted */
  verified: Map<string, Map<string, string>>;
}

export function createChat(): Chat {
  return { byChannel: new Map(), byId: new Map(), lastPost: new Map(), verified: new Map() };
}

export function channelMessages(state: State, channelId: string): MessageRec[] {
  let list = state.chat.byChannel.get(channelId);
  if (!list) state.chat.byChannel.set(channelId, (list = []));
  return list;
}

/** Drops ephemeral messages whose time has passed; the list stays in order. */
export function sweepExpired(state: State, channelId: string, now = Date.now()): void {
  const list = channelMessages(state, channelId);
  for (let i = list.length - 1; i >= 0; i--) {
    const m = list[i]!;
    if (m.expires_at && Date.parse(m.expires_at) <= now) {
      list.splice(i, 1);
      state.chat.byId.delete(m.id);
    }
  }
}

export function addMessage(
  state: State,
  input: Partial<Omit<MessageRec, 'reactions'>> & { channel_id: string; server_id: string; author_id: string; reactions?: Map<string, Set<string>> },
): MessageRec {
  const msg: MessageRec = {
    type: 'default',
    content: null,
    created_at: new Date().toISOString(),
    edited_at: null,
    expires_at: null,
    pinned: false,
    reply_to: null,
    forward_from_id: null,
    poll_id: null,
    attachments: [],
    reactions: new Map(),
    ...input,
    id: input.id ?? nextId(state),
  };
  channelMessages(state, msg.channel_id).push(msg);
  state.chat.byId.set(msg.id, msg);
  return msg;
}

export function removeMessage(state: State, msg: MessageRec): void {
  const list = channelMessages(state, msg.channel_id);
  const i = list.indexOf(msg);
  if (i >= 0) list.splice(i, 1);
  state.chat.byId.delete(msg.id);
}

/** The message as `viewerId` receives it: author fields, the answered message, reaction summaries with `me`. */
export function messageView(state: State, msg: MessageRec, viewerId: string | null) {
  const author = state.users.get(msg.author_id);
  const answered = msg.reply_to ? state.chat.byId.get(msg.reply_to) : undefined;
  const forwarded = msg.forward_from_id ? state.chat.byId.get(msg.forward_from_id) : undefined;
  return {
    id: msg.id,
    channel_id: msg.channel_id,
    server_id: msg.server_id,
    type: msg.type,
    author_id: msg.author_id,
    author_username: author?.username ?? 'inconnu',
    author_avatar: author?.avatar ?? null,
    author_verified: false,
    author_is_bot: false,
    content: msg.content,
    created_at: msg.created_at,
    edited_at: msg.edited_at,
    expires_at: msg.expires_at,
    pinned: msg.pinned,
    reply_to: msg.reply_to,
    ...(msg.reply_to
      ? {
          reply_to_username: answered ? (state.users.get(answered.author_id)?.username ?? 'inconnu') : 'inconnu',
          reply_to_content: answered?.content ?? null,
        }
      : {}),
    forward_from_id: msg.forward_from_id,
    ...(forwarded ? { forward_from_username: state.users.get(forwarded.author_id)?.username ?? 'inconnu' } : {}),
    attachments: msg.attachments,
    reactions: [...msg.reactions].map(([emoji, users]) => ({ emoji, count: users.size, me: viewerId !== null && users.has(viewerId) })),
    poll_id: msg.poll_id,
  };
}

export type MessageView = ReturnType<typeof messageView>;
