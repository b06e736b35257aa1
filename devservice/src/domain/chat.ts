import { canSeeChannel, channelAudience } from './access.js';
import type { ChannelRec, Community } from './community.js';
import { publish } from './events.js';
import type { Ids } from './ids.js';
import { usernameOf, type Users } from './users.js';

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
  /** author of the forwarded message, kept for a source outside the channels (a direct message) */
  forward_from_author_id?: string | null;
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
  /** message id -> earlier versions, oldest first */
  edits: Map<string, { edited_at: string; content: string | null }[]>;
}

export function createChat(): Chat {
  return { byChannel: new Map(), byId: new Map(), lastPost: new Map(), edits: new Map() };
}

type Reader = { chat: Chat };
type Viewer = { chat: Chat; users: Users };

export function channelMessages(state: Reader, channelId: string): MessageRec[] {
  let list = state.chat.byChannel.get(channelId);
  if (!list) state.chat.byChannel.set(channelId, (list = []));
  return list;
}

/** Drops ephemeral messages whose time has passed; the list stays in order. */
export function sweepExpired(state: Reader, channelId: string, now = Date.now()): void {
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
  state: { chat: Chat; ids: Ids },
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
    id: input.id ?? state.ids.next(),
  };
  channelMessages(state, msg.channel_id).push(msg);
  state.chat.byId.set(msg.id, msg);
  return msg;
}

export function removeMessage(state: Reader, msg: MessageRec): void {
  const list = channelMessages(state, msg.channel_id);
  const i = list.indexOf(msg);
  if (i >= 0) list.splice(i, 1);
  state.chat.byId.delete(msg.id);
}

/** Keeps the version an edit replaces, with the time it was replaced. */
export function recordEdit(state: Reader, msg: Pick<MessageRec, 'id' | 'content'>, at: string): void {
  const list = state.chat.edits.get(msg.id) ?? [];
  list.push({ edited_at: at, content: msg.content });
  state.chat.edits.set(msg.id, list);
}

/** The message as `viewerId` receives it: author fields, the answered message, reaction summaries with `me`. */
export function messageView(state: Viewer, msg: MessageRec, viewerId: string | null) {
  const author = state.users.byId.get(msg.author_id);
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
          reply_to_username: answered ? usernameOf(state.users, answered.author_id) : 'inconnu',
          reply_to_content: answered?.content ?? null,
        }
      : {}),
    forward_from_id: msg.forward_from_id,
    ...(forwarded || msg.forward_from_author_id
      ? { forward_from_username: usernameOf(state.users, forwarded?.author_id ?? msg.forward_from_author_id!) }
      : {}),
    attachments: msg.attachments,
    reactions: [...msg.reactions].map(([emoji, users]) => ({ emoji, count: users.size, me: viewerId !== null && users.has(viewerId) })),
    poll_id: msg.poll_id,
  };
}

export type MessageView = ReturnType<typeof messageView>;

type Poster = { chat: Chat; users: Users; ids: Ids; community: Community };

/** Adds a message and tells everyone who sees the channel (unread counts, mentions), the author included. */
export function postMessage(
  state: Poster,
  ch: ChannelRec,
  authorId: string,
  fields: Partial<Omit<MessageRec, 'reactions' | 'id' | 'channel_id' | 'server_id' | 'author_id'>>,
  pendingAttachments = false,
) {
  const msg = addMessage(state, { ...fields, server_id: ch.server_id, channel_id: ch.id, author_id: authorId });
  const view = messageView(state, msg, null);
  publish(channelAudience(state, ch), { type: 'MESSAGE_CREATE', server_id: ch.server_id, message: view, pending_attachments: pendingAttachments });
  return { msg, view };
}

/** Typing from the gateway: only from those who see the channel, to the others who see it. */
export function relayTyping(state: { community: Community; users: Users }, userId: string, channelId: string): void {
  const ch = state.community.channels.get(channelId);
  if (!ch || !canSeeChannel(state, userId, ch.id)) return;
  const username = usernameOf(state.users, userId, 'Utilisateur');
  const others = channelAudience(state, ch).filter((id) => id !== userId);
  publish(others, { type: 'TYPING_START', channel_id: ch.id, user_id: userId, username, server_id: ch.server_id });
}
