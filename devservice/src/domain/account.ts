// The signed-in user's own account: profile edits, who hears of them, and the account's end.
import { fail } from './errors.js';
import { friendIds } from './friends.js';
import { removeGroupMember } from './groups.js';
import { closeSession } from './sessions.js';
import type { State } from './state.js';
import { findUserByName, type User } from './users.js';

export const USERNAME_MIN = 2;
export const USERNAME_MAX = 32;
export const BIO_MAX = 190;
export const PRONOUNS_MAX = 30;
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

const codePoints = (s: string) => [...s].length;

export type ProfileChange = Partial<Pick<User, 'username' | 'bio' | 'pronouns' | 'birthday' | 'banner' | 'status'>>;

const STATUSES = ['online', 'idle', 'dnd', 'invisible'];

/** A calendar date that exists and is not after `today` (YYYY-MM-DD, compared as text). */
function birthdayOf(v: unknown, today: string): string | null {
  if (v === null || v === '') return null;
  const m = typeof v === 'string' ? DATE.exec(v) : null;
  if (!m) throw fail(400, 'Date de naissance invalide (AAAA-MM-JJ)');
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  if (d.toISOString().slice(0, 10) !== v) throw fail(400, 'Date de naissance invalide (AAAA-MM-JJ)');
  if (v > today) throw fail(400, 'La date de naissance ne peut pas être dans le futur');
  return v;
}

/**
 * Checks every field of a `PATCH /users/me` body before anything changes; answers the changes to apply.
 * `banner` only accepts null here: a new banner comes through its upload.
 */
export function checkProfileChange(state: Pick<State, 'users'>, user: User, body: Record<string, unknown>, today = new Date().toISOString().slice(0, 10)): ProfileChange {
  const out: ProfileChange = {};
  if (body.username !== undefined) {
    if (typeof body.username !== 'string') throw fail(400, "Nom d'utilisateur invalide");
    const name = body.username.trim();
    const n = codePoints(name);
    if (n < USERNAME_MIN || n > USERNAME_MAX) throw fail(400, `Le nom d'utilisateur doit faire entre ${USERNAME_MIN} et ${USERNAME_MAX} caractères`);
    const holder = findUserByName(state.users, name);
    if (holder && holder.id !== user.id) throw fail(409, "Ce nom d'utilisateur est déjà pris");
    out.username = name;
  }
  if (body.bio !== undefined) {
    const bio = body.bio ?? '';
    if (typeof bio !== 'string') throw fail(400, 'Bio invalide');
    if (codePoints(bio) > BIO_MAX) throw fail(400, `La bio ne doit pas dépasser ${BIO_MAX} caractères`);
    out.bio = bio;
  }
  if (body.pronouns !== undefined) {
    const pronouns = body.pronouns ?? '';
    if (typeof pronouns !== 'string') throw fail(400, 'Pronoms invalides');
    if (codePoints(pronouns) > PRONOUNS_MAX) throw fail(400, `Les pronoms ne doivent pas dépasser ${PRONOUNS_MAX} caractères`);
    out.pronouns = pronouns.trim();
  }
  if (body.birthday !== undefined) out.birthday = birthdayOf(body.birthday, today);
  if (body.banner !== undefined) {
    if (body.banner !== null) throw fail(400, 'Bannière invalide : envoie une image pour la changer');
    out.banner = null;
  }
  if (body.status !== undefined) {
    if (typeof body.status !== 'string' || !STATUSES.includes(body.status)) throw fail(400, 'Statut invalide');
    out.status = body.status as User['status'];
  }
  return out;
}

/** Everyone who may show this user's name or picture: server co-members, friends, conversation partners; the user too. */
export function usersAround(state: State, userId: string): string[] {
  const ids = new Set<string>([userId]);
  for (const [serverId, members] of state.community.members) {
    if (members.has(userId) && state.community.servers.has(serverId)) for (const id of members.keys()) ids.add(id);
  }
  for (const id of friendIds(state, userId)) ids.add(id);
  for (const dm of state.dms.byId.values()) if (dm.user_ids.includes(userId)) for (const id of dm.user_ids) ids.add(id);
  for (const g of state.groups.byId.values()) if (g.member_ids.includes(userId)) for (const id of g.member_ids) ids.add(id);
  return [...ids];
}

export const userUpdateEvent = (user: User) => ({
  type: 'USER_UPDATE',
  user: { id: user.id, username: user.username, discriminator: user.discriminator, avatar: user.avatar },
});

/** Servers this user owns (an account that owns one cannot be deleted). */
export const ownedServers = (state: State, userId: string) => [...state.community.servers.values()].filter((s) => s.owner_id === userId);

/** Ends every session of the user, with their access tokens. */
export function closeAllSessions(state: State, userId: string): string[] {
  const ended = [...state.sessions.byId.values()].filter((s) => s.user_id === userId).map((s) => s.id);
  for (const id of ended) closeSession(state.sessions, id);
  return ended;
}

/**
 * Removes the account: memberships, friendships, blocks, groups, settings and sessions go; messages stay,
 * shown under an unknown author. Refused while the user owns a server.
 */
export function deleteAccount(state: State, user: User): { groups: string[] } {
  if (ownedServers(state, user.id).length) throw fail(409, 'Transfère ou supprime d’abord les serveurs dont tu es propriétaire');
  closeAllSessions(state, user.id);
  for (const members of state.community.members.values()) members.delete(user.id);
  for (const [id, f] of state.friends.byId) if (f.requester_id === user.id || f.receiver_id === user.id) state.friends.byId.delete(id);
  for (const key of state.friends.blocks) if (key.split(':').includes(user.id)) state.friends.blocks.delete(key);
  for (const [code, inv] of state.friends.invitations) if (inv.user_id === user.id) state.friends.invitations.delete(code);
  const groups: string[] = [];
  for (const g of [...state.groups.byId.values()]) {
    if (g.member_ids.includes(user.id)) {
      groups.push(g.id);
      removeGroupMember(state, g, user.id);
    }
  }
  state.users.settings.delete(user.id);
  state.account.keybindings.delete(user.id);
  state.account.emailPrefs.delete(user.id);
  state.account.connected.delete(user.id);
  state.sessions.logins.delete(user.id);
  state.codes.lastTotpStep.delete(user.id);
  state.users.byId.delete(user.id);
  return { groups };
}
