// Friendships, friend requests, blocks, invitation links and the call log.
import { fail } from './errors.js';
import { unguessableId, type Ids } from './ids.js';
import type { User, Users } from './users.js';

export interface FriendshipRec {
  id: string;
  requester_id: string;
  receiver_id: string;
  status: 'pending' | 'accepted';
  created_at: string;
}

export interface InvitationRec {
  code: string;
  user_id: string;
  expires_at: number;
}

export interface CallRec {
  id: string;
  dm_id: string | null;
  caller_id: string;
  callee_id: string;
  /** `ended`, `missed`, `declined`, anything else while it lasts */
  status: string;
  duration_s: number | null;
  call_type: 'voice' | 'video';
  started_at: string;
}

export interface Friends {
  byId: Map<string, FriendshipRec>;
  /** `${blocker}:${blocked}` */
  blocks: Set<string>;
  invitations: Map<string, InvitationRec>;
  /** oldest first */
  calls: CallRec[];
}

export function createFriends(): Friends {
  return { byId: new Map(), blocks: new Set(), invitations: new Map(), calls: [] };
}

export const INVITATION_TTL_MS = 7 * 86_400_000;

type Reader = { friends: Friends };
type Scope = { friends: Friends; ids: Ids; users: Users };

export function friendshipBetween(state: Reader, a: string, b: string): FriendshipRec | undefined {
  for (const f of state.friends.byId.values()) {
    if ((f.requester_id === a && f.receiver_id === b) || (f.requester_id === b && f.receiver_id === a)) return f;
  }
  return undefined;
}

export const areFriends = (state: Reader, a: string, b: string) => friendshipBetween(state, a, b)?.status === 'accepted';

export const hasBlocked = (state: Reader, blocker: string, blocked: string) => state.friends.blocks.has(`${blocker}:${blocked}`);

/** Either one blocked the other. */
export const isBlockedPair = (state: Reader, a: string, b: string) => hasBlocked(state, a, b) || hasBlocked(state, b, a);

export type Relationship = 'self' | 'friend' | 'pending_sent' | 'pending_received' | 'blocked' | 'none';

export function relationship(state: Reader, me: string, other: string): Relationship {
  if (me === other) return 'self';
  if (hasBlocked(state, me, other)) return 'blocked';
  const f = friendshipBetween(state, me, other);
  if (!f) return 'none';
  if (f.status === 'accepted') return 'friend';
  return f.requester_id === me ? 'pending_sent' : 'pending_received';
}

export function friendIds(state: Reader, userId: string): string[] {
  const out: string[] = [];
  for (const f of state.friends.byId.values()) {
    if (f.status !== 'accepted') continue;
    if (f.requester_id === userId) out.push(f.receiver_id);
    else if (f.receiver_id === userId) out.push(f.requester_id);
  }
  return out;
}

/** Every friendship and request this user is part of, oldest first. */
export const friendshipsOf = (state: Reader, userId: string) =>
  [...state.friends.byId.values()].filter((f) => f.requester_id === userId || f.receiver_id === userId);

export const otherParty = (f: FriendshipRec, me: string) => (f.requester_id === me ? f.receiver_id : f.requester_id);

export type RequestOutcome = { friendship: FriendshipRec; accepted: boolean };

/**
 * `from` asks `to`. A request crossing one already received from `to` accepts it; `accepted` then says so and
 * `friendship.requester_id` is the one to tell.
 */
export function requestFriendship(state: Scope, from: string, to: string, now = new Date()): RequestOutcome {
  if (from === to) throw fail(400, 'Tu ne peux pas t’ajouter toi-même');
  if (isBlockedPair(state, from, to)) throw fail(403, 'Impossible d’envoyer une demande d’ami à cet utilisateur');
  const existing = friendshipBetween(state, from, to);
  if (existing?.status === 'accepted') throw fail(409, 'Vous êtes déjà amis');
  if (existing && existing.requester_id === from) throw fail(409, 'Demande déjà envoyée');
  if (existing) {
    existing.status = 'accepted';
    return { friendship: existing, accepted: true };
  }
  // the receiver's own setting on who may ask
  const allowed = state.users.settings.get(to)?.friend_request_from;
  const mutual = () => friendIds(state, from).some((id) => areFriends(state, id, to));
  if (allowed === 'nobody' || (allowed === 'friends_of_friends' && !mutual())) throw fail(403, 'Cet utilisateur n’accepte pas de demandes d’ami');
  const friendship: FriendshipRec = { id: state.ids.next(), requester_id: from, receiver_id: to, status: 'pending', created_at: now.toISOString() };
  state.friends.byId.set(friendship.id, friendship);
  return { friendship, accepted: false };
}

/** A pending request this user is part of; anyone else gets the same 404 as for a missing one. */
function pendingFor(state: Reader, id: string, userId: string): FriendshipRec {
  const f = state.friends.byId.get(id);
  if (!f || f.status !== 'pending' || (f.requester_id !== userId && f.receiver_id !== userId)) throw fail(404, 'Demande introuvable');
  return f;
}

export function acceptRequest(state: Reader, id: string, userId: string): FriendshipRec {
  const f = pendingFor(state, id, userId);
  if (f.receiver_id !== userId) throw fail(403, 'Seul le destinataire peut accepter cette demande');
  f.status = 'accepted';
  return f;
}

export function declineRequest(state: Reader, id: string, userId: string): FriendshipRec {
  const f = pendingFor(state, id, userId);
  if (f.receiver_id !== userId) throw fail(403, 'Seul le destinataire peut refuser cette demande');
  state.friends.byId.delete(f.id);
  return f;
}

export function cancelRequest(state: Reader, id: string, userId: string): FriendshipRec {
  const f = pendingFor(state, id, userId);
  if (f.requester_id !== userId) throw fail(403, 'Seul l’expéditeur peut annuler cette demande');
  state.friends.byId.delete(f.id);
  return f;
}

export function removeFriend(state: Reader, userId: string, friendId: string): FriendshipRec {
  const f = friendshipBetween(state, userId, friendId);
  if (!f || f.status !== 'accepted') throw fail(404, 'Ami introuvable');
  state.friends.byId.delete(f.id);
  return f;
}

/** Blocking ends any friendship or request between the two; returns the one it ended. */
export function block(state: Reader, userId: string, otherId: string): FriendshipRec | undefined {
  if (userId === otherId) throw fail(400, 'Tu ne peux pas te bloquer toi-même');
  state.friends.blocks.add(`${userId}:${otherId}`);
  const f = friendshipBetween(state, userId, otherId);
  if (f) state.friends.byId.delete(f.id);
  return f;
}

export function unblock(state: Reader, userId: string, otherId: string): void {
  if (!state.friends.blocks.delete(`${userId}:${otherId}`)) throw fail(404, 'Utilisateur non bloqué');
}

export function blockedBy(state: Reader, userId: string): string[] {
  const prefix = `${userId}:`;
  return [...state.friends.blocks].filter((k) => k.startsWith(prefix)).map((k) => k.slice(prefix.length));
}

export function createInvitation(state: Reader, userId: string, now = Date.now()): InvitationRec {
  const inv: InvitationRec = { code: unguessableId(), user_id: userId, expires_at: now + INVITATION_TTL_MS };
  state.friends.invitations.set(inv.code, inv);
  return inv;
}

export function liveInvitation(state: Reader, code: string, now = Date.now()): InvitationRec {
  const inv = state.friends.invitations.get(code);
  if (!inv || inv.expires_at <= now) {
    if (inv) state.friends.invitations.delete(code);
    throw fail(404, 'Invitation invalide ou expirée');
  }
  return inv;
}

/** Following a link makes the two friends at once, whatever request was pending between them. */
export function acceptInvitation(state: Scope, code: string, userId: string, now = new Date()): { friendship: FriendshipRec; inviter: User } {
  const inv = liveInvitation(state, code, now.getTime());
  const inviter = state.users.byId.get(inv.user_id);
  if (!inviter) throw fail(404, 'Invitation invalide ou expirée');
  if (inviter.id === userId) throw fail(400, 'C’est ton propre lien d’invitation.');
  if (isBlockedPair(state, userId, inviter.id)) throw fail(403, 'Impossible d’ajouter cet utilisateur');
  const existing = friendshipBetween(state, userId, inviter.id);
  if (existing?.status === 'accepted') throw fail(409, 'Vous êtes déjà amis');
  if (existing) {
    existing.status = 'accepted';
    return { friendship: existing, inviter };
  }
  const friendship: FriendshipRec = { id: state.ids.next(), requester_id: inviter.id, receiver_id: userId, status: 'accepted', created_at: now.toISOString() };
  state.friends.byId.set(friendship.id, friendship);
  return { friendship, inviter };
}

/** People to suggest: not already linked or blocked either way, with a friend or a server in common; best first. */
export function suggestions(state: Reader & { users: Users }, userId: string, serversOf: (id: string) => Set<string>) {
  const mine = new Set(friendIds(state, userId));
  const myServers = serversOf(userId);
  const out = [];
  for (const u of state.users.byId.values()) {
    if (u.id === userId || friendshipBetween(state, userId, u.id) || isBlockedPair(state, userId, u.id)) continue;
    const mutual_friends = friendIds(state, u.id).filter((id) => mine.has(id)).length;
    const mutual_servers = [...serversOf(u.id)].filter((s) => myServers.has(s)).length;
    if (mutual_friends + mutual_servers === 0) continue;
    out.push({ user: u, mutual_friends, mutual_servers });
  }
  return out.sort((a, b) => b.mutual_friends - a.mutual_friends || b.mutual_servers - a.mutual_servers || a.user.username.localeCompare(b.user.username));
}

export function logCall(state: { friends: Friends; ids: Ids }, input: Omit<CallRec, 'id'>): CallRec {
  const rec: CallRec = { ...input, id: state.ids.next() };
  state.friends.calls.push(rec);
  return rec;
}

/** This user's calls, newest first. */
export const callsOf = (state: Reader, userId: string) =>
  state.friends.calls.filter((c) => c.caller_id === userId || c.callee_id === userId).sort((a, b) => b.started_at.localeCompare(a.started_at));
