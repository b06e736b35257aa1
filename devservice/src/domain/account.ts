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

type Reactable = { reactions: Map<string, Set<string>> };

/** Everything the user wrote: channel, direct and group messages. */
function messagesBy(state: State, userId: string) {
  const channel = [...state.chat.byId.values()].filter((m) => m.author_id === userId);
  const direct = [...state.dms.messageById.values()].filter((m) => m.sender_id === userId);
  const group = [...state.groups.messageById.values()].filter((m) => m.sender_id === userId);
  return { channel, direct, group };
}

const joinedServers = (state: State, userId: string) =>
  [...state.community.servers.values()].filter((s) => state.community.members.get(s.id)?.has(userId));

export function accountStats(state: State, user: User) {
  const mine = messagesBy(state, user.id);
  const authored: Reactable[] = [...mine.channel, ...mine.direct, ...mine.group];
  const everything: Reactable[] = [...state.chat.byId.values(), ...state.dms.messageById.values(), ...state.groups.messageById.values()];
  let given = 0;
  for (const m of everything) for (const users of m.reactions.values()) if (users.has(user.id)) given += 1;
  let received = 0;
  for (const m of authored) for (const users of m.reactions.values()) received += [...users].filter((id) => id !== user.id).length;
  return {
    messages_sent: authored.length,
    servers_joined: joinedServers(state, user.id).length,
    friends_count: friendIds(state, user.id).length,
    reactions_given: given,
    reactions_received: received,
    member_since: user.created_at,
  };
}

/**
 * A copy of the user's data for themselves. Built field by field, so no secret can slip in: no password hash,
 * second-factor secret, backup codes, tokens or session ids.
 */
export function accountExport(state: State, user: User, now = new Date()) {
  const mine = messagesBy(state, user.id);
  return {
    exported_at: now.toISOString(),
    user: {
      id: user.id,
      username: user.username,
      discriminator: user.discriminator,
      email: user.email,
      avatar: user.avatar,
      banner: user.banner,
      bio: user.bio,
      pronouns: user.pronouns,
      birthday: user.birthday,
      status: user.status,
      custom_status: user.custom_status,
      custom_status_emoji: user.custom_status_emoji,
      totp_enabled: user.totp_secret !== null,
      created_at: user.created_at,
    },
    settings: state.users.settings.get(user.id) ?? {},
    keybindings: Object.fromEntries(state.account.keybindings.get(user.id) ?? []),
    email_prefs: state.account.emailPrefs.get(user.id) ?? { dm_unread_notify: false },
    connected_accounts: [...(state.account.connected.get(user.id)?.values() ?? [])],
    servers: joinedServers(state, user.id).map((s) => ({ id: s.id, name: s.name, owner: s.owner_id === user.id })),
    friends: friendIds(state, user.id).map((id) => ({ id, username: state.users.byId.get(id)?.username ?? null })),
    messages: mine.channel.map((m) => ({ id: m.id, channel_id: m.channel_id, content: m.content, created_at: m.created_at })),
    direct_messages: mine.direct.map((m) => ({ id: m.id, conversation_id: m.dm_id, content: m.content, created_at: m.created_at })),
    group_messages: mine.group.map((m) => ({ id: m.id, group_id: m.group_id, content: m.content, created_at: m.created_at })),
    sessions: [...state.sessions.byId.values()]
      .filter((s) => s.user_id === user.id)
      .map((s) => ({ device: s.device, ip: s.ip, created_at: s.created_at, last_seen: s.last_seen })),
    login_history: (state.sessions.logins.get(user.id) ?? []).map((l) => ({ device: l.device_info, ip: l.ip_address, created_at: l.created_at })),
  };
}
