// Who may see and do what: membership, the permission set, and the rules for posting.
import { isMember, membersOf, rolesOf, serverForMember, type ChannelRec, type Community } from './community.js';
import { isParticipant, type Dms } from './dms.js';
import { fail } from './errors.js';
import { isGroupMember, type Groups } from './groups.js';
import { ALL_PERMISSIONS, PERM, hasBit } from './permissions.js';
import type { UploadRec } from './uploads.js';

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

export const can = (state: Reader, serverId: string, userId: string, bit: number) => hasBit(permissionsOf(state, serverId, userId), bit);

/** Any one of these rights will do. */
export const canAny = (state: Reader, serverId: string, userId: string, ...bits: number[]) =>
  bits.some((b) => can(state, serverId, userId, b));

export function requirePermission(state: Reader, serverId: string, userId: string, bit: number) {
  serverForMember(state, serverId, userId);
  if (!can(state, serverId, userId, bit)) throw fail(403, 'Permission refusée');
}

/** A member's channel of this server; 404 for anyone else, as for a channel that does not exist. */
export function channelOfServer(state: Reader, serverId: string, channelId: string, userId: string): ChannelRec {
  serverForMember(state, serverId, userId);
  const ch = state.community.channels.get(channelId);
  if (!ch || ch.server_id !== serverId) throw fail(404, 'Canal introuvable');
  return ch;
}

/** The channel by its id alone, for a member of its server. */
export function channelForMember(state: Reader, channelId: string, userId: string): ChannelRec {
  const ch = state.community.channels.get(channelId);
  if (!ch) throw fail(404, 'Canal introuvable');
  return channelOfServer(state, ch.server_id, channelId, userId);
}

/** May this user see this channel (and follow its live events)? */
export function canSeeChannel(state: Reader, userId: string, channelId: string): boolean {
  const ch = state.community.channels.get(channelId);
  return !!ch && isMember(state, ch.server_id, userId);
}

/** The channel, when the user may see it; the same 404 otherwise. */
export function visibleChannel(state: Reader, channelId: string, userId: string): ChannelRec {
  const ch = state.community.channels.get(channelId);
  if (!ch || !isMember(state, ch.server_id, userId)) throw fail(404, 'Canal introuvable');
  return ch;
}

const POSTABLE = new Set(['text', 'announcement']);

/** The rules for posting a message here, whether typed, scheduled or a poll. */
export function requirePost(state: Reader, ch: ChannelRec, userId: string): void {
  if (!POSTABLE.has(ch.type)) throw fail(400, 'Ce canal ne reçoit pas de messages');
  if (ch.archived) throw fail(403, 'Ce canal est archivé');
  if (ch.type === 'announcement' && !canAny(state, ch.server_id, userId, PERM.MANAGE_MESSAGES, PERM.SEND_ANNOUNCEMENTS)) {
    throw fail(403, "Seuls les modérateurs peuvent publier dans ce canal d'annonces");
  }
  if (!can(state, ch.server_id, userId, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
}

export function mayStillPost(state: Reader, ch: ChannelRec | undefined, userId: string): ch is ChannelRec {
  if (!ch || !isMember(state, ch.server_id, userId)) return false;
  try {
    requirePost(state, ch, userId);
    return true;
  } catch {
    return false;
  }
}

/** A file goes to those who may see where it was posted (a direct conversation counts as a channel here). */
export function canFetchUpload(state: Reader & { dms: Dms; groups: Groups }, rec: UploadRec, userId: string): boolean {
  return (
    [...rec.channels].some((c) => canSeeChannel(state, userId, c) || isParticipant(state, c, userId) || isGroupMember(state, c, userId)) ||
    [...rec.servers].some((s) => isMember(state, s, userId))
  );
}
