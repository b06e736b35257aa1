// Direct conversations between two users: messages, pins, per-user settings and read marks.
import { messageOf, messagesOf, storeMessage, unstoreMessage, type ConversationMessage, type MessageStore, type NewMessage } from './conversationMessages.js';
import { fail } from './errors.js';
import { publish } from './events.js';
import { isBlockedPair, type Friends } from './friends.js';
import type { Ids } from './ids.js';
import type { Reads } from './reads.js';
import type { Users } from './users.js';

export interface DmRec {
  id: string;
  user_ids: [string, string];
  created_at: string;
}

export interface DmMessageRec extends ConversationMessage {
  dm_id: string;
}

export interface DmPin {
  id: string;
  message_id: string;
  pinned_by: string;
  pinned_at: string;
}

export interface DmPrefs {
  muted: boolean;
  archived: boolean;
}

export interface Dms extends MessageStore<DmMessageRec> {
  byId: Map<string, DmRec>;
  /** conversation id -> pins, newest first */
  pins: Map<string, DmPin[]>;
  /** `${dmId}:${userId}` */
  prefs: Map<string, DmPrefs>;
  /** `${dmId}:${userId}` -> time read */
  lastRead: Map<string, number>;
}

export function createDms(): Dms {
  return { byId: new Map(), messages: new Map(), messageById: new Map(), pins: new Map(), prefs: new Map(), lastRead: new Map() };
}

type Reader = { dms: Dms };
type Scope = { dms: Dms; ids: Ids; friends: Friends };

export const MAX_DM_LENGTH = 4000;

export const isParticipant = (state: Reader, dmId: string, userId: string) => !!state.dms.byId.get(dmId)?.user_ids.includes(userId);

export const otherParticipant = (dm: DmRec, me: string) => (dm.user_ids[0] === me ? dm.user_ids[1] : dm.user_ids[0]);

export function dmBetween(state: Reader, a: string, b: string): DmRec | undefined {
  for (const dm of state.dms.byId.values()) if (dm.user_ids.includes(a) && dm.user_ids.includes(b)) return dm;
  return undefined;
}

/** The conversation, for its two participants only; anyone else gets the same 404 as for a missing one. */
export function dmForParticipant(state: Reader, dmId: string, userId: string): DmRec {
  const dm = state.dms.byId.get(dmId);
  if (!dm || !dm.user_ids.includes(userId)) throw fail(404, 'Conversation introuvable');
  return dm;
}

export function requireWritable(state: { friends: Friends }, dm: DmRec): void {
  if (isBlockedPair(state, dm.user_ids[0], dm.user_ids[1])) throw fail(403, 'Impossible d’écrire à cet utilisateur');
}

/** The existing conversation between the two, else a new one. */
export function openDm(state: Scope, me: string, other: string, now = new Date()): { dm: DmRec; created: boolean } {
  if (me === other) throw fail(400, 'Impossible d’ouvrir une conversation avec toi-même');
  const existing = dmBetween(state, me, other);
  const dm = existing ?? { id: state.ids.next(), user_ids: [me, other] as [string, string], created_at: now.toISOString() };
  requireWritable(state, dm);
  if (!existing) state.dms.byId.set(dm.id, dm);
  return { dm, created: !existing };
}

export function dmMessages(state: Reader, dmId: string): DmMessageRec[] {
  return messagesOf(state.dms, dmId);
}

export function dmMessageIn(state: Reader, dm: DmRec, messageId: string): DmMessageRec {
  return messageOf(state.dms, 'dm_id', dm.id, messageId);
}

export function addDmMessage(state: { dms: Dms; ids: Ids }, input: NewMessage<DmMessageRec, 'dm_id'>): DmMessageRec {
  return storeMessage(state.dms, state.ids, 'dm_id', input);
}

export function removeDmMessage(state: Reader, msg: DmMessageRec): void {
  unstoreMessage(state.dms, 'dm_id', msg);
  const pins = state.dms.pins.get(msg.dm_id);
  if (pins) state.dms.pins.set(msg.dm_id, pins.filter((p) => p.message_id !== msg.id));
}

/** Adds or takes back this user's reaction; true when it was added. */
export function toggleDmReaction(msg: Pick<DmMessageRec, 'reactions'>, userId: string, emoji: string): boolean {
  let users = msg.reactions.get(emoji);
  if (users?.has(userId)) {
    users.delete(userId);
    if (users.size === 0) msg.reactions.delete(emoji);
    return false;
  }
  if (!users) {
    if (msg.reactions.size >= 20) throw fail(400, 'Trop de réactions différentes sur ce message');
    msg.reactions.set(emoji, (users = new Set()));
  }
  users.add(userId);
  return true;
}

export function pinsOf(state: Reader, dmId: string): DmPin[] {
  let list = state.dms.pins.get(dmId);
  if (!list) state.dms.pins.set(dmId, (list = []));
  return list;
}

/** Pins or unpins; false when nothing changed. */
export function setDmPin(state: { dms: Dms; ids: Ids }, msg: DmMessageRec, userId: string, pinned: boolean, now = new Date()): boolean {
  const list = pinsOf(state, msg.dm_id);
  const i = list.findIndex((p) => p.message_id === msg.id);
  if (pinned === i >= 0) return false;
  if (pinned) list.unshift({ id: state.ids.next(), message_id: msg.id, pinned_by: userId, pinned_at: now.toISOString() });
  else list.splice(i, 1);
  return true;
}

export function prefsOf(state: Reader, dmId: string, userId: string): DmPrefs {
  return state.dms.prefs.get(`${dmId}:${userId}`) ?? { muted: false, archived: false };
}

export function setPrefs(state: Reader, dmId: string, userId: string, change: Partial<DmPrefs>): DmPrefs {
  const next = { ...prefsOf(state, dmId, userId), ...change };
  state.dms.prefs.set(`${dmId}:${userId}`, next);
  return next;
}

export function markDmRead(state: Reader, dmId: string, userId: string, at = Date.now()): void {
  state.dms.lastRead.set(`${dmId}:${userId}`, at);
}

/** Messages of the other participant this user has not read yet. */
export function dmUnread(state: { dms: Dms; reads: Reads }, dmId: string, userId: string): DmMessageRec[] {
  const since = state.dms.lastRead.get(`${dmId}:${userId}`) ?? state.reads.since;
  return dmMessages(state, dmId).filter((m) => m.sender_id !== userId && Date.parse(m.created_at) > since);
}

export const dmsOf = (state: Reader, userId: string) => [...state.dms.byId.values()].filter((dm) => dm.user_ids.includes(userId));

/** The message as the service sends it (history, send result and events); `me` marks the viewer's reactions. */
export function dmMessageView(state: { dms: Dms; users: Users }, msg: DmMessageRec, viewerId: string | null) {
  const sender = state.users.byId.get(msg.sender_id);
  const answered = msg.reply_to_id ? state.dms.messageById.get(msg.reply_to_id) : undefined;
  return {
    id: msg.id,
    dm_id: msg.dm_id,
    sender_id: msg.sender_id,
    sender_username: sender?.username ?? 'Utilisateur',
    sender_avatar: sender?.avatar ?? null,
    content: msg.content,
    reply_to_id: msg.reply_to_id,
    ...(msg.reply_to_id
      ? { reply_to: answered ? { content: answered.content, sender_username: state.users.byId.get(answered.sender_id)?.username ?? 'Utilisateur' } : null }
      : {}),
    attachments: msg.attachments,
    reactions: [...msg.reactions].map(([emoji, users]) => ({ emoji, count: users.size, me: viewerId !== null && users.has(viewerId) })),
    created_at: msg.created_at,
    edited_at: msg.edited_at,
  };
}

/** A participant's typing, relayed to the other one as `TYPING`; the name comes from the account, not the frame. */
export function relayDmTyping(state: { dms: Dms; users: Users; friends: Friends }, userId: string, dmId: string): boolean {
  const dm = state.dms.byId.get(dmId);
  const user = state.users.byId.get(userId);
  if (!dm || !user || !dm.user_ids.includes(userId) || isBlockedPair(state, dm.user_ids[0], dm.user_ids[1])) return false;
  publish([otherParticipant(dm, userId)], { type: 'TYPING', conversation_id: dm.id, user_id: user.id, username: user.username });
  return true;
}

/** A participant's "read up to here", relayed to the other one as `DM_READ_RECEIPT`. */
export function relayDmRead(state: { dms: Dms; users: Users }, userId: string, dmId: string, messageId: string): void {
  const dm = state.dms.byId.get(dmId);
  const user = state.users.byId.get(userId);
  const msg = state.dms.messageById.get(messageId);
  if (!dm || !user || !dm.user_ids.includes(userId) || msg?.dm_id !== dm.id) return;
  publish([otherParticipant(dm, userId)], {
    type: 'DM_READ_RECEIPT',
    conversation_id: dm.id,
    message_id: msg.id,
    user_id: user.id,
    username: user.username,
    avatar: user.avatar,
  });
}
