// Who may see and do what: membership, the permission set, and the rules for posting.
import { channelsOf, isMember, memberIds, membersOf, rolesOf, serverForMember, type ChannelRec, type Community } from './community.js';
import { fail } from './errors.js';
import { ALL_PERMISSIONS, PERM, hasBit } from './permissions.js';

type Reader = { community: Community };

export function permissionsOf(state: Reader, serverId: string, userId: string): bigint {
  const server = state.community.servers.get(serverId);
  if (!server) return 0n;
  if (server.owner_id === userId) return ALL_PERMISSIONS;
  const member = membersOf(state, serverId).get(userId);
  if (!member) return 0n;
  let set = 0n;
  for (const r of rolesOf(state, serverId)) if (r.is_everyone || member.role_ids.includes(r.id)) set |= BigInt(r.permissions);
  return set;
}

/**
 * What a user may do in one channel: the server set, then the channel's overrides — @everyone's, then the
 * member's roles taken together (denials, then allowances), then the member's own. The owner and
 * ADMINISTRATOR pass over every override.
 */
export function channelPermissionsOf(state: Reader, channelId: string, userId: string): bigint {
  const ch = state.community.channels.get(channelId);
  if (!ch) return 0n;
  let set = permissionsOf(state, ch.server_id, userId);
  if (set === ALL_PERMISSIONS || (set & 1n) !== 0n) return ALL_PERMISSIONS;
  const overrides = state.community.overrides.get(channelId);
  if (!overrides || overrides.size === 0) return set;
  const member = membersOf(state, ch.server_id).get(userId);
  const apply = (allow: bigint, deny: bigint) => (set = (set & ~deny) | allow);
  const everyone = rolesOf(state, ch.server_id).find((r) => r.is_everyone);
  const ev = everyone && overrides.get(everyone.id);
  if (ev) apply(BigInt(ev.allow), BigInt(ev.deny));
  let allow = 0n;
  let deny = 0n;
  for (const rid of member?.role_ids ?? []) {
    const o = overrides.get(rid);
    if (o && o.target_type === 'role') {
      allow |= BigInt(o.allow);
      deny |= BigInt(o.deny);
    }
  }
  apply(allow, deny);
  const own = overrides.get(userId);
  if (own && own.target_type === 'member') apply(BigInt(own.allow), BigInt(own.deny));
  return set;
}

export const can = (state: Reader, serverId: string, userId: string, bit: number) => hasBit(permissionsOf(state, serverId, userId), bit);

/** The right in this channel, overrides applied. */
export const canIn = (state: Reader, ch: ChannelRec, userId: string, bit: number) => hasBit(channelPermissionsOf(state, ch.id, userId), bit);
export const canAnyIn = (state: Reader, ch: ChannelRec, userId: string, ...bits: number[]) => bits.some((b) => canIn(state, ch, userId, b));

/** Rank of a member's highest role (@everyone is 0); the owner outranks everyone. */
export function rankOf(state: Reader, serverId: string, userId: string): number {
  const server = state.community.servers.get(serverId);
  if (server?.owner_id === userId) return Number.POSITIVE_INFINITY;
  const member = membersOf(state, serverId).get(userId);
  if (!member) return -1;
  return rolesOf(state, serverId)
    .filter((r) => member.role_ids.includes(r.id))
    .reduce((top, r) => Math.max(top, r.position), 0);
}

/** Any one of these rights will do. */
export const canAny = (state: Reader, serverId: string, userId: string, ...bits: number[]) =>
  bits.some((b) => can(state, serverId, userId, b));

export function requirePermission(state: Reader, serverId: string, userId: string, bit: number) {
  serverForMember(state, serverId, userId);
  if (!can(state, serverId, userId, bit)) throw fail(403, 'Permission refusée');
}

/** May this user see this channel (and follow its live events)? Members only, with the view right after overrides. */
export function canSeeChannel(state: Reader, userId: string, channelId: string): boolean {
  const ch = state.community.channels.get(channelId);
  return !!ch && isMember(state, ch.server_id, userId) && canIn(state, ch, userId, PERM.VIEW_CHANNEL);
}

/** A channel of this server that the user may see: outsiders get the server's 404, members who may not see it the channel's. */
export function channelOfServer(state: Reader, serverId: string, channelId: string, userId: string): ChannelRec {
  serverForMember(state, serverId, userId);
  const ch = state.community.channels.get(channelId);
  if (!ch || ch.server_id !== serverId || !canSeeChannel(state, userId, ch.id)) throw fail(404, 'Canal introuvable');
  return ch;
}

/** The same, by the channel's id alone. */
export function visibleChannel(state: Reader, channelId: string, userId: string): ChannelRec {
  const ch = state.community.channels.get(channelId);
  if (!ch) throw fail(404, 'Canal introuvable');
  return channelOfServer(state, ch.server_id, channelId, userId);
}

/** The server's channels this user may see, in their order. */
export const visibleChannels = (state: Reader, serverId: string, userId: string): ChannelRec[] =>
  channelsOf(state, serverId).filter((c) => canSeeChannel(state, userId, c.id));

/** Who may see this channel: the members its events go to. */
export const channelAudience = (state: Reader, ch: ChannelRec): string[] => memberIds(state, ch.server_id).filter((id) => canSeeChannel(state, id, ch.id));

const POSTABLE = new Set(['text', 'announcement']);

/** The rules for posting a message here, whether typed, scheduled or a poll. */
export function requirePost(state: Reader, ch: ChannelRec, userId: string): void {
  if (!POSTABLE.has(ch.type)) throw fail(400, 'Ce canal ne reçoit pas de messages');
  if (ch.archived) throw fail(403, 'Ce canal est archivé');
  if (ch.type === 'announcement' && !canAnyIn(state, ch, userId, PERM.MANAGE_MESSAGES, PERM.SEND_ANNOUNCEMENTS)) {
    throw fail(403, "Seuls les modérateurs peuvent publier dans ce canal d'annonces");
  }
  if (!canIn(state, ch, userId, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
}

export function mayStillPost(state: Reader, ch: ChannelRec | undefined, userId: string): ch is ChannelRec {
  if (!ch || !canSeeChannel(state, userId, ch.id)) return false;
  try {
    requirePost(state, ch, userId);
    return true;
  } catch {
    return false;
  }
}
