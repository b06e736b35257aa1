// Group conversations: a named private conversation of a few users outside any server.
import { messageOf, messagesOf, storeMessage, unstoreMessage, type ConversationMessage, type MessageStore, type NewMessage } from './conversationMessages.js';
import { MAX_DM_LENGTH, type DmPrefs } from './dms.js';
import { fail } from './errors.js';
import { publish } from './events.js';
import { isBlockedPair, type Friends } from './friends.js';
import type { Ids } from './ids.js';
import type { Reads } from './reads.js';
import type { Users } from './users.js';

export interface GroupRec {
  id: string;
  name: string;
  owner_id: string;
  /** in joining order */
  member_ids: string[];
  created_at: string;
}

export interface GroupMessageRec extends ConversationMessage {
  group_id: string;
}

export interface Groups extends MessageStore<GroupMessageRec> {
  byId: Map<string, GroupRec>;
  /** group id -> pinned message ids, newest first */
  pins: Map<string, string[]>;
  /** `${groupId}:${userId}` */
  prefs: Map<string, DmPrefs>;
  /** `${groupId}:${userId}` -> time read */
  lastRead: Map<string, number>;
}

export function createGroups(): Groups {
  return { byId: new Map(), messages: new Map(), messageById: new Map(), pins: new Map(), prefs: new Map(), lastRead: new Map() };
}

type Reader = { groups: Groups };

/** Besides the creator. */
export const MIN_INVITED = 2;
export const MAX_INVITED = 10;
export const MAX_MEMBERS = 11;
export const MAX_GROUP_NAME = 64;
export const MAX_GROUP_MESSAGE = MAX_DM_LENGTH;

export const isGroupMember = (state: Reader, groupId: string, userId: string) => !!state.groups.byId.get(groupId)?.member_ids.includes(userId);

/** The group, for its members only; anyone else gets the same 404 as for a missing one. */
export function groupForMember(state: Reader, groupId: string, userId: string): GroupRec {
  const group = state.groups.byId.get(groupId);
  if (!group || !group.member_ids.includes(userId)) throw fail(404, 'Groupe introuvable');
  return group;
}

export const groupsOf = (state: Reader, userId: string) => [...state.groups.byId.values()].filter((g) => g.member_ids.includes(userId));

/** The default name: the members' names, cut to the name limit. */
function defaultName(state: { users: Users }, ids: string[]): string {
  const names = ids.map((id) => state.users.byId.get(id)?.username ?? 'Utilisateur').join(', ');
  return names.length > MAX_GROUP_NAME ? `${names.slice(0, MAX_GROUP_NAME - 1)}…` : names;
}

export function groupName(raw: unknown): string {
  if (typeof raw !== 'string') throw fail(400, 'Nom invalide');
  const name = raw.trim();
  if (!name) throw fail(400, 'Le nom du groupe ne peut pas être vide');
  if ([...name].length > MAX_GROUP_NAME) throw fail(400, `Nom trop long (${MAX_GROUP_NAME} caractères maximum)`);
  return name;
}

/** A new group of `creator` with 2 to 10 other existing users, none of them in a blocked pair with another member. */
export function createGroup(
  state: { groups: Groups; ids: Ids; users: Users; friends: Friends },
  creator: string,
  rawIds: unknown,
  name?: string,
  now = new Date(),
): GroupRec {
  if (!Array.isArray(rawIds) || rawIds.some((v) => typeof v !== 'string' && typeof v !== 'number')) throw fail(400, 'user_ids attendu (liste d’identifiants)');
  const invited = [...new Set(rawIds.map(String))];
  if (invited.length !== rawIds.length) throw fail(400, 'Un utilisateur figure deux fois');
  if (invited.includes(creator)) throw fail(400, 'Tu fais déjà partie du groupe');
  if (invited.length < MIN_INVITED) throw fail(400, `Choisis au moins ${MIN_INVITED} personnes`);
  if (invited.length > MAX_INVITED) throw fail(400, `Un groupe compte au plus ${MAX_MEMBERS} membres`);
  for (const id of invited) if (!state.users.byId.has(id)) throw fail(404, 'Utilisateur introuvable');
  const members = [creator, ...invited];
  for (const a of members) for (const b of members) if (a < b && isBlockedPair(state, a, b)) throw fail(403, 'Impossible de réunir des utilisateurs bloqués');
  const group: GroupRec = { id: state.ids.next(), name: name ?? defaultName(state, members), owner_id: creator, member_ids: members, created_at: now.toISOString() };
  state.groups.byId.set(group.id, group);
  return group;
}

export function addGroupMember(state: { groups: Groups; users: Users; friends: Friends }, group: GroupRec, userId: string): void {
  if (!state.users.byId.has(userId)) throw fail(404, 'Utilisateur introuvable');
  if (group.member_ids.includes(userId)) throw fail(400, 'Déjà membre du groupe');
  if (group.member_ids.length >= MAX_MEMBERS) throw fail(400, `Un groupe compte au plus ${MAX_MEMBERS} membres`);
  if (group.member_ids.some((m) => isBlockedPair(state, m, userId))) throw fail(403, 'Impossible d’ajouter cet utilisateur');
  group.member_ids.push(userId);
}

/** Takes a member out; the oldest remaining member owns a group its owner left, and an empty group ends. */
export function removeGroupMember(state: Reader, group: GroupRec, userId: string): boolean {
  const i = group.member_ids.indexOf(userId);
  if (i < 0) return false;
  group.member_ids.splice(i, 1);
  if (group.owner_id === userId && group.member_ids[0]) group.owner_id = group.member_ids[0];
  if (group.member_ids.length === 0) {
    for (const m of groupMessages(state, group.id)) state.groups.messageById.delete(m.id);
    state.groups.byId.delete(group.id);
    state.groups.messages.delete(group.id);
    state.groups.pins.delete(group.id);
  }
  return true;
}

export function groupMessages(state: Reader, groupId: string): GroupMessageRec[] {
  return messagesOf(state.groups, groupId);
}

export function groupMessageIn(state: Reader, group: GroupRec, messageId: string): GroupMessageRec {
  return messageOf(state.groups, 'group_id', group.id, messageId);
}

export function addGroupMessage(state: { groups: Groups; ids: Ids }, input: NewMessage<GroupMessageRec, 'group_id'>): GroupMessageRec {
  return storeMessage(state.groups, state.ids, 'group_id', input);
}

export function removeGroupMessage(state: Reader, msg: GroupMessageRec): void {
  unstoreMessage(state.groups, 'group_id', msg);
  const pins = state.groups.pins.get(msg.group_id);
  if (pins) state.groups.pins.set(msg.group_id, pins.filter((id) => id !== msg.id));
}

/** Pins or unpins; returns the new state. */
export function toggleGroupPin(state: Reader, msg: GroupMessageRec): boolean {
  const list = state.groups.pins.get(msg.group_id) ?? [];
  const pinned = !list.includes(msg.id);
  state.groups.pins.set(msg.group_id, pinned ? [msg.id, ...list] : list.filter((id) => id !== msg.id));
  return pinned;
}

export const groupPins = (state: Reader, groupId: string): GroupMessageRec[] =>
  (state.groups.pins.get(groupId) ?? []).flatMap((id) => state.groups.messageById.get(id) ?? []);

export function groupPrefsOf(state: Reader, groupId: string, userId: string): DmPrefs {
  return state.groups.prefs.get(`${groupId}:${userId}`) ?? { muted: false, archived: false };
}

export function setGroupPrefs(state: Reader, groupId: string, userId: string, change: Partial<DmPrefs>): DmPrefs {
  const next = { ...groupPrefsOf(state, groupId, userId), ...change };
  state.groups.prefs.set(`${groupId}:${userId}`, next);
  return next;
}

export function markGroupRead(state: Reader, groupId: string, userId: string, at = Date.now()): void {
  state.groups.lastRead.set(`${groupId}:${userId}`, at);
}

/** Messages of the other members this user has not read yet. */
export function groupUnread(state: { groups: Groups; reads: Reads }, groupId: string, userId: string): GroupMessageRec[] {
  const since = state.groups.lastRead.get(`${groupId}:${userId}`) ?? state.reads.since;
  return groupMessages(state, groupId).filter((m) => m.sender_id !== userId && Date.parse(m.created_at) > since);
}

const nameOf = (state: { users: Users }, id: string) => state.users.byId.get(id)?.username ?? 'Utilisateur';

/** The message as the service sends it; `viewerId` marks the viewer's reactions (null: nobody's, as in events). */
export function groupMessageView(state: { groups: Groups; users: Users }, msg: GroupMessageRec, viewerId: string | null) {
  const sender = state.users.byId.get(msg.sender_id);
  const answered = msg.reply_to_id ? state.groups.messageById.get(msg.reply_to_id) : undefined;
  return {
    id: msg.id,
    group_id: msg.group_id,
    sender_id: msg.sender_id,
    sender_username: sender?.username ?? 'Utilisateur',
    sender_avatar: sender?.avatar ?? null,
    content: msg.content || null,
    edited_at: msg.edited_at,
    reply_to: msg.reply_to_id,
    reply_to_username: answered ? nameOf(state, answered.sender_id) : null,
    reply_to_content: answered ? answered.content || null : null,
    attachments: msg.attachments,
    reactions: [...msg.reactions].map(([emoji, users]) => ({
      emoji,
      count: users.size,
      me: viewerId !== null && users.has(viewerId),
      users: [...users].map((id) => nameOf(state, id)),
    })),
    created_at: msg.created_at,
  };
}

/** A member's typing, relayed to the other members as `TYPING` with the group id as the conversation. */
export function relayGroupTyping(state: { groups: Groups; users: Users }, userId: string, groupId: string): boolean {
  const group = state.groups.byId.get(groupId);
  const user = state.users.byId.get(userId);
  if (!group || !user || !group.member_ids.includes(userId)) return false;
  publish(
    group.member_ids.filter((id) => id !== userId),
    { type: 'TYPING', conversation_id: group.id, user_id: user.id, username: user.username },
  );
  return true;
}
