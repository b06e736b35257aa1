import { randomBytes } from 'node:crypto';
import { fail } from './context.js';
import { nextId, type State } from './state.js';

export const CHANNEL_TYPES = ['text', 'announcement', 'forum', 'voice', 'video', 'stage'] as const;
export type ChannelType = (typeof CHANNEL_TYPES)[number];
export const TEXT_LIKE: readonly ChannelType[] = ['text', 'announcement', 'forum'];

export interface ServerRec {
  id: string;
  name: string;
  icon: string | null;
  banner: string | null;
  owner_id: string;
  created_at: string;
}

export interface RoleRec {
  id: string;
  server_id: string;
  name: string;
  color: string | null;
  /** a permission set below 2^53 */
  permissions: number;
  position: number;
  is_everyone: boolean;
}

export interface MemberRec {
  user_id: string;
  role_ids: string[];
  joined_at: string;
}

export interface ChannelRec {
  id: string;
  server_id: string;
  name: string;
  type: ChannelType;
  category_id: string | null;
  position: number;
  topic: string | null;
  slowmode_delay: number;
  user_limit: number | null;
  is_nsfw: boolean;
  archived: boolean;
  voice_password_hash: string | null;
  is_auto_create: boolean;
  auto_create_name: string | null;
  is_temporary: boolean;
  created_at: string;
}

export interface CategoryRec {
  id: string;
  server_id: string;
  name: string;
  position: number;
}

export interface InviteRec {
  id: string;
  code: string;
  server_id: string;
  inviter_id: string;
  uses: number;
  max_uses: number | null;
  expires_at: string | null;
}

export interface Community {
  servers: Map<string, ServerRec>;
  roles: Map<string, RoleRec>;
  /** server id -> user id -> membership */
  members: Map<string, Map<string, MemberRec>>;
  channels: Map<string, ChannelRec>;
  categories: Map<string, CategoryRec>;
  invites: Map<string, InviteRec>;
  /** user id -> channels that user has hidden */
  hidden: Map<string, Set<string>>;
  /** server id -> users boosting it */
  boosts: Map<string, Set<string>>;
  /** user id -> server id -> {level, muted} */
  serverNotif: Map<string, Map<string, { level: string; muted: boolean }>>;
  /** user id -> channel id -> {level, muted} */
  channelNotif: Map<string, Map<string, { level: string; muted: boolean }>>;
}

export function createCommunity(): Community {
  return {
    servers: new Map(),
    roles: new Map(),
    members: new Map(),
    channels: new Map(),
    categories: new Map(),
    invites: new Map(),
    hidden: new Map(),
    boosts: new Map(),
    serverNotif: new Map(),
    channelNotif: new Map(),
  };
}

export const BIT = {
  ADMINISTRATOR: 0,
  CREATE_INVITE: 9,
  MANAGE_CHANNELS: 19,
  MANAGE_MESSAGES: 22,
} as const;

/** What a new server's @everyone role may do: view, write, react, join voice and the like. */
export const EVERYONE_DEFAULT = [9, 10, 18, 20, 23, 24, 25, 27, 28, 29, 30, 31, 33, 35, 37, 38, 39, 40, 41, 46, 47, 48, 49].reduce(
  (s, b) => s + 2 ** b,
  0,
);

export function membersOf(state: State, serverId: string): Map<string, MemberRec> {
  let m = state.community.members.get(serverId);
  if (!m) state.community.members.set(serverId, (m = new Map()));
  return m;
}

export const isMember = (state: State, serverId: string, userId: string) => membersOf(state, serverId).has(userId);

/** Member ids, for event fan-out. */
export const memberIds = (state: State, serverId: string) => [...membersOf(state, serverId).keys()];

export function rolesOf(state: State, serverId: string): RoleRec[] {
  return [...state.community.roles.values()].filter((r) => r.server_id === serverId).sort((a, b) => b.position - a.position);
}

/** The server, when the user is a member; otherwise the same 404 as a server that does not exist. */
export function serverForMember(state: State, serverId: string, userId: string): ServerRec {
  const server = state.community.servers.get(serverId);
  if (!server || !isMember(state, serverId, userId)) throw fail(404, 'Serveur introuvable');
  return server;
}

export function permissionsOf(state: State, serverId: string, userId: string): bigint {
  const server = state.community.servers.get(serverId);
  if (!server) return 0n;
  if (server.owner_id === userId) return (1n << 53n) - 1n;
  const member = membersOf(state, serverId).get(userId);
  if (!member) return 0n;
  let set = 0n;
  for (const r of rolesOf(state, serverId)) if (r.is_everyone || member.role_ids.includes(r.id)) set |= BigInt(r.permissions);
  return set;
}

export function can(state: State, serverId: string, userId: string, bit: number): boolean {
  const set = permissionsOf(state, serverId, userId);
  return (set & 1n) !== 0n || (set & (1n << BigInt(bit))) !== 0n;
}

export function requirePermission(state: State, serverId: string, userId: string, bit: number) {
  serverForMember(state, serverId, userId);
  if (!can(state, serverId, userId, bit)) throw fail(403, 'Permission refusée');
}

export function channelsOf(state: State, serverId: string): ChannelRec[] {
  return [...state.community.channels.values()]
    .filter((c) => c.server_id === serverId)
    .sort((a, b) => a.position - b.position || Number(a.id) - Number(b.id));
}

export function categoriesOf(state: State, serverId: string): CategoryRec[] {
  return [...state.community.categories.values()]
    .filter((c) => c.server_id === serverId)
    .sort((a, b) => a.position - b.position || Number(a.id) - Number(b.id));
}

export function addServer(state: State, input: { name: string; owner_id: string; id?: string; icon?: string | null }): ServerRec {
  const server: ServerRec = {
    id: input.id ?? nextId(state),
    name: input.name,
    icon: input.icon ?? null,
    banner: null,
    owner_id: input.owner_id,
    created_at: new Date().toISOString(),
  };
  state.community.servers.set(server.id, server);
  addRole(state, { server_id: server.id, name: '@everyone', permissions: EVERYONE_DEFAULT, position: 0, is_everyone: true });
  addMember(state, server.id, input.owner_id);
  return server;
}

export function addRole(state: State, input: Omit<RoleRec, 'id' | 'color'> & { id?: string; color?: string | null }): RoleRec {
  const role: RoleRec = { color: null, ...input, id: input.id ?? nextId(state) };
  state.community.roles.set(role.id, role);
  return role;
}

export function addMember(state: State, serverId: string, userId: string, roleIds: string[] = []): MemberRec {
  const m: MemberRec = { user_id: userId, role_ids: roleIds, joined_at: new Date().toISOString() };
  membersOf(state, serverId).set(userId, m);
  return m;
}

export function addCategory(state: State, input: { server_id: string; name: string; position?: number; id?: string }): CategoryRec {
  const position = input.position ?? categoriesOf(state, input.server_id).reduce((p, c) => Math.max(p, c.position + 1), 0);
  const cat: CategoryRec = { id: input.id ?? nextId(state), server_id: input.server_id, name: input.name, position };
  state.community.categories.set(cat.id, cat);
  return cat;
}

export function nextPosition(state: State, serverId: string, categoryId: string | null): number {
  return channelsOf(state, serverId)
    .filter((c) => c.category_id === categoryId)
    .reduce((p, c) => Math.max(p, c.position + 1), 0);
}

export function addChannel(
  state: State,
  input: Partial<ChannelRec> & { server_id: string; name: string; type: ChannelType },
): ChannelRec {
  const category_id = input.category_id ?? null;
  const ch: ChannelRec = {
    topic: null,
    slowmode_delay: 0,
    user_limit: null,
    is_nsfw: false,
    archived: false,
    voice_password_hash: null,
    is_auto_create: false,
    auto_create_name: null,
    is_temporary: false,
    created_at: new Date().toISOString(),
    ...input,
    category_id,
    position: input.position ?? nextPosition(state, input.server_id, category_id),
    id: input.id ?? nextId(state),
  };
  state.community.channels.set(ch.id, ch);
  return ch;
}

export function addInvite(
  state: State,
  input: { server_id: string; inviter_id: string; code?: string; max_uses?: number | null; expires_at?: string | null },
): InviteRec {
  const code = input.code ?? randomBytes(6).toString('base64url');
  const inv: InviteRec = {
    id: nextId(state),
    code,
    server_id: input.server_id,
    inviter_id: input.inviter_id,
    uses: 0,
    max_uses: input.max_uses ?? null,
    expires_at: input.expires_at ?? null,
  };
  state.community.invites.set(code, inv);
  return inv;
}

export function boostLevel(count: number): number {
  if (count >= 14) return 3;
  if (count >= 7) return 2;
  if (count >= 2) return 1;
  return 0;
}

/** The channel as one user sees it: `hidden` is that user's own choice. */
export function channelFor(state: State, ch: ChannelRec, userId: string) {
  return { ...ch, hidden: state.community.hidden.get(userId)?.has(ch.id) ?? false };
}

export function serverDetail(state: State, server: ServerRec, userId: string) {
  const boosts = state.community.boosts.get(server.id)?.size ?? 0;
  const members = membersOf(state, server.id);
  return {
    server,
    channels: channelsOf(state, server.id).map((c) => channelFor(state, c, userId)),
    roles: rolesOf(state, server.id),
    my_role_ids: members.get(userId)?.role_ids ?? [],
    member: { verified_at: state.chat.verified.get(server.id)?.get(userId) ?? null },
    boost_level: boostLevel(boosts),
    boost_count: boosts,
    member_count: members.size,
  };
}
