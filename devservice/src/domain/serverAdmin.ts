// Server administration: settings checks, secrets of bots and webhooks, bans, and the rank rule for roles.
import { timingSafeEqual } from 'node:crypto';
import { memberIds, membersOf, type BanRec, type ChannelRec, type Community, type RoleRec } from './community.js';
import { fail } from './errors.js';
import { publish } from './events.js';
import { newToken, sha256 } from './ids.js';
import { channelPermissionsOf, permissionsOf, rankOf } from './access.js';
import { ALL_PERMISSIONS } from './permissions.js';
import { recordAudit, type Moderation } from './moderation.js';
import type { Ids } from './ids.js';
import type { Users } from './users.js';
import { voiceRecheck, type Voice } from './voice.js';

type Reader = { community: Community };

export const AFK_DELAYS = [60, 120, 300, 600, 900, 1800, 3600] as const;
export const SERVER_CATEGORIES = ['gaming', 'community', 'tech', 'music', 'education', 'arts', '18plus'] as const;
export const CONTENT_FILTERS = ['none', 'no_role', 'all'] as const;
export const VANITY = /^[a-z0-9-]{1,30}$/;
export const MAX_ICON_BYTES = 8 * 1024 * 1024;
export const MAX_BANNER_BYTES = 2 * 1024 * 1024;
export const MAX_EMOJI_BYTES = 256 * 1024;
export const MAX_EMOJIS = 50;
/** Invite lifetimes on offer, in hours. */
export const INVITE_HOURS = [0.5, 1, 6, 12, 24, 168] as const;

/** PNG, JPEG, GIF or WebP by the first bytes, whatever the upload claims. */
export function imageType(bytes: Buffer): 'image/png' | 'image/jpeg' | 'image/gif' | 'image/webp' | null {
  if (bytes.length >= 8 && bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'image/jpeg';
  if (bytes.length >= 6 && /^GIF8[79]a$/.test(bytes.subarray(0, 6).toString('latin1'))) return 'image/gif';
  if (bytes.length >= 12 && bytes.subarray(0, 4).toString('latin1') === 'RIFF' && bytes.subarray(8, 12).toString('latin1') === 'WEBP') return 'image/webp';
  return null;
}

/** A secret handed out once; only its hash is kept. */
export function issueSecret(): { token: string; hash: string } {
  const token = newToken();
  return { token, hash: sha256(token) };
}

/** Compares a presented secret with a stored hash in constant time. */
export function secretMatches(presented: string, hash: string): boolean {
  const a = Buffer.from(sha256(presented), 'hex');
  const b = Buffer.from(hash, 'hex');
  return a.length === b.length && timingSafeEqual(a, b);
}

export function bansOf(state: Reader, serverId: string): Map<string, BanRec> {
  let m = state.community.bans.get(serverId);
  if (!m) state.community.bans.set(serverId, (m = new Map()));
  return m;
}

export const isBanned = (state: Reader, serverId: string, userId: string) => bansOf(state, serverId).has(userId);

/**
 * A member other than the owner acts only on what ranks below their own highest role,
 * and never hands out a right they lack (else managing roles would amount to administrator).
 */
export function requireAbove(state: Reader, serverId: string, actorId: string, position: number): void {
  if (rankOf(state, serverId, actorId) <= position) throw fail(403, 'Ce rôle est au-dessus du vôtre');
}

export function requireOutranks(state: Reader, serverId: string, actorId: string, targetId: string): void {
  const server = state.community.servers.get(serverId);
  if (server?.owner_id === targetId) throw fail(403, 'Impossible d’agir sur le propriétaire');
  if (rankOf(state, serverId, actorId) <= rankOf(state, serverId, targetId)) throw fail(403, 'Ce membre a un rôle égal ou supérieur au vôtre');
}

/** Bits of `next` that `before` lacked must all be the actor's own. */
export function requireOwnBits(state: Reader, serverId: string, actorId: string, before: number, next: number): void {
  const mine = permissionsOf(state, serverId, actorId);
  if ((mine & 1n) !== 0n || mine === ALL_PERMISSIONS) return;
  const added = BigInt(next) & ~BigInt(before);
  if ((added & ~mine) !== 0n) throw fail(403, 'Vous ne pouvez pas accorder une permission que vous n’avez pas');
}

/** In a channel's override, what the actor adds to `allow` or lifts from `deny` must be theirs in that channel. */
export function requireOwnChannelBits(
  state: Reader,
  ch: ChannelRec,
  actorId: string,
  before: { allow: number; deny: number } | undefined,
  next: { allow: number; deny: number },
): void {
  const mine = channelPermissionsOf(state, ch.id, actorId);
  if (mine === ALL_PERMISSIONS) return;
  const added = BigInt(next.allow) & ~BigInt(before?.allow ?? 0);
  const lifted = BigInt(before?.deny ?? 0) & ~BigInt(next.deny);
  if (((added | lifted) & ~mine) !== 0n) throw fail(403, 'Vous ne pouvez pas accorder une permission que vous n’avez pas');
}

export function memberTagsOf(state: Reader, serverId: string, userId: string): Set<string> {
  let byUser = state.community.memberTags.get(serverId);
  if (!byUser) state.community.memberTags.set(serverId, (byUser = new Map()));
  let set = byUser.get(userId);
  if (!set) byUser.set(userId, (set = new Set()));
  return set;
}

/** Removes a role everywhere it is used: members and channel overrides. */
export function dropRole(state: Reader, role: RoleRec): void {
  state.community.roles.delete(role.id);
  for (const m of membersOf(state, role.server_id).values()) m.role_ids = m.role_ids.filter((id) => id !== role.id);
  for (const o of state.community.overrides.values()) o.delete(role.id);
}

export function roleView(r: RoleRec) {
  return {
    id: r.id,
    server_id: r.server_id,
    name: r.name,
    color: r.color,
    permissions: r.permissions,
    position: r.position,
    hoisted: r.hoisted,
    mentionable: r.mentionable,
    is_everyone: r.is_everyone,
  };
}

/** Bans a user as moderation does: out of the server, told so, kept out, and written in the audit log. */
export function banMember(
  state: Reader & { moderation: Moderation; ids: Ids; users: Users; voice: Voice },
  serverId: string,
  userId: string,
  reason: string | null,
  actorId?: string,
): BanRec {
  const server = state.community.servers.get(serverId);
  if (!server) throw fail(404, 'Serveur introuvable');
  if (server.owner_id === userId) throw fail(400, 'Impossible de bannir le propriétaire');
  const ban: BanRec = { user_id: userId, reason, banned_at: new Date().toISOString() };
  bansOf(state, serverId).set(userId, ban);
  const wasMember = membersOf(state, serverId).delete(userId);
  state.community.memberTags.get(serverId)?.delete(userId);
  voiceRecheck(state);
  const target_name = state.users.byId.get(userId)?.username ?? null;
  recordAudit(state, serverId, actorId ?? server.owner_id, 'MEMBER_BAN', { target_id: userId, target_name, details: reason ? { raison: reason } : null });
  publish([userId], { type: 'MEMBER_BANNED', server_id: serverId, user_id: userId });
  if (wasMember) publish(memberIds(state, serverId), { type: 'MEMBER_REMOVE', server_id: serverId, user_id: userId });
  return ban;
}
