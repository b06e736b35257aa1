import { randomBytes } from 'node:crypto';
import { fail } from './errors.js';
import type { Ids } from './ids.js';
import { EVERYONE_DEFAULT } from './permissions.js';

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
  description: string;
  welcome_message: string | null;
  is_public: boolean;
  server_category: string | null;
  /** shown on the discovery page */
  tags: string[];
  system_channel_id: string | null;
  rules_channel_id: string | null;
  afk_channel_id: string | null;
  /** seconds */
  afk_timeout: number;
  vanity_url: string | null;
  content_filter: 'none' | 'no_role' | 'all';
  verification_enabled: boolean;
  verification_rules: string | null;
}

export interface RoleRec {
  id: string;
  server_id: string;
  name: string;
  /** 24-bit RGB, or null */
  color: number | null;
  /** a permission set below 2^53 */
  permissions: number;
  position: number;
  is_everyone: boolean;
  hoisted: boolean;
  mentionable: boolean;
}

export interface BanRec {
  user_id: string;
  reason: string | null;
  banned_at: string;
}

/** A bot is a user of its own; only the token's hash is kept. */
export interface BotRec {
  bot_user_id: string;
  server_id: string;
  name: string;
  token_hash: string;
}

export interface WebhookRec {
  id: string;
  server_id: string;
  channel_id: string;
  name: string;
  avatar: string | null;
  token_hash: string;
  token_preview: string;
  /** the account its messages are posted with, made at its first post */
  author_id?: string;
}

export interface ClanTagRec {
  id: string;
  server_id: string;
  name: string;
  color: number | null;
  created_at: string;
}

/** `allow` and `deny` are disjoint permission sets below 2^53. */
export interface OverrideRec {
  target_id: string;
  target_type: 'role' | 'member';
  allow: number;
  deny: number;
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

export interface ServerCommandRec {
  name: string;
  description: string;
  bot_name: string | null;
}

export interface CustomEmojiRec {
  id: string;
  name: string;
  url: string;
}

export interface Community {
  servers: Map<string, ServerRec>;
  roles: Map<string, RoleRec>;
  /** server id -> user id -> membership */
  members: Map<string, Map<string, MemberRec>>;
  /** server id -> user id -> time the rules were accepted */
  verified: Map<string, Map<string, string>>;
  channels: Map<string, ChannelRec>;
  categories: Map<string, CategoryRec>;
  invites: Map<string, InviteRec>;
  /** user id -> channels that user has hidden */
  hidden: Map<string, Set<string>>;
  /** server id -> users boosting it */
  boosts: Map<string, Set<string>>;
  /** server id -> bot commands offered by the composer */
  commands: Map<string, ServerCommandRec[]>;
  /** server id -> custom emojis */
  emojis: Map<string, CustomEmojiRec[]>;
  /** user id -> server id -> {level, muted} */
  serverNotif: Map<string, Map<string, { level: string; muted: boolean }>>;
  /** user id -> channel id -> {level, muted} */
  channelNotif: Map<string, Map<string, { level: string; muted: boolean }>>;
  /** server id -> user id -> ban */
  bans: Map<string, Map<string, BanRec>>;
  /** bot user id -> bot */
  bots: Map<string, BotRec>;
  webhooks: Map<string, WebhookRec>;
  /** clan tags by id */
  tags: Map<string, ClanTagRec>;
  /** server id -> user id -> tag ids */
  memberTags: Map<string, Map<string, Set<string>>>;
  /** channel id -> target id -> override */
  overrides: Map<string, Map<string, OverrideRec>>;
}

export function createCommunity(): Community {
  return {
    servers: new Map(),
    roles: new Map(),
    members: new Map(),
    verified: new Map(),
    channels: new Map(),
    categories: new Map(),
    invites: new Map(),
    hidden: new Map(),
    boosts: new Map(),
    commands: new Map(),
    emojis: new Map(),
    serverNotif: new Map(),
    channelNotif: new Map(),
    bans: new Map(),
    bots: new Map(),
    webhooks: new Map(),
    tags: new Map(),
    memberTags: new Map(),
    overrides: new Map(),
  };
}

interface Scope {
  community: Community;
  ids: Ids;
}

type Reader = { community: Community };

export function membersOf(state: Reader, serverId: string): Map<string, MemberRec> {
  let m = state.community.members.get(serverId);
  if (!m) state.community.members.set(serverId, (m = new Map()));
  return m;
}

export const isMember = (state: Reader, serverId: string, userId: string) => membersOf(state, serverId).has(userId);

/** Member ids, for event fan-out. */
export const memberIds = (state: Reader, serverId: string) => [...membersOf(state, serverId).keys()];

export function rolesOf(state: Reader, serverId: string): RoleRec[] {
  return [...state.community.roles.values()].filter((r) => r.server_id === serverId).sort((a, b) => b.position - a.position);
}

/** The server, when the user is a member; otherwise the same 404 as a server that does not exist. */
export function serverForMember(state: Reader, serverId: string, userId: string): ServerRec {
  const server = state.community.servers.get(serverId);
  if (!server || !isMember(state, serverId, userId)) throw fail(404, 'Serveur introuvable');
  return server;
}

export function channelsOf(state: Reader, serverId: string): ChannelRec[] {
  return [...state.community.channels.values()]
    .filter((c) => c.server_id === serverId)
    .sort((a, b) => a.position - b.position || Number(a.id) - Number(b.id));
}

export function categoriesOf(state: Reader, serverId: string): CategoryRec[] {
  return [...state.community.categories.values()]
    .filter((c) => c.server_id === serverId)
    .sort((a, b) => a.position - b.position || Number(a.id) - Number(b.id));
}

export function addServer(state: Scope, input: { name: string; owner_id: string; id?: string; icon?: string | null }): ServerRec {
  const server: ServerRec = {
    id: input.id ?? state.ids.next(),
    name: input.name,
    icon: input.icon ?? null,
    banner: null,
    owner_id: input.owner_id,
    created_at: new Date().toISOString(),
    description: '',
    welcome_message: null,
    is_public: false,
    server_category: null,
    tags: [],
    system_channel_id: null,
    rules_channel_id: null,
    afk_channel_id: null,
    afk_timeout: 300,
    vanity_url: null,
    content_filter: 'none',
    verification_enabled: false,
    verification_rules: null,
  };
  state.community.servers.set(server.id, server);
  addRole(state, { server_id: server.id, name: '@everyone', permissions: EVERYONE_DEFAULT, position: 0, is_everyone: true });
  addMember(state, server.id, input.owner_id);
  return server;
}

export function addRole(
  state: Scope,
  input: Omit<RoleRec, 'id' | 'color' | 'hoisted' | 'mentionable'> & { id?: string; color?: number | null; hoisted?: boolean; mentionable?: boolean },
): RoleRec {
  const role: RoleRec = { color: null, hoisted: false, mentionable: false, ...input, id: input.id ?? state.ids.next() };
  state.community.roles.set(role.id, role);
  return role;
}

export function addMember(state: Reader, serverId: string, userId: string, roleIds: string[] = []): MemberRec {
  const m: MemberRec = { user_id: userId, role_ids: roleIds, joined_at: new Date().toISOString() };
  membersOf(state, serverId).set(userId, m);
  return m;
}

/** Ends a membership (leaving, kick); answers whether there was one. */
export function removeMember(state: Reader, serverId: string, userId: string): boolean {
  return membersOf(state, serverId).delete(userId);
}

export function addCategory(state: Scope, input: { server_id: string; name: string; position?: number; id?: string }): CategoryRec {
  const position = input.position ?? categoriesOf(state, input.server_id).reduce((p, c) => Math.max(p, c.position + 1), 0);
  const cat: CategoryRec = { id: input.id ?? state.ids.next(), server_id: input.server_id, name: input.name, position };
  state.community.categories.set(cat.id, cat);
  return cat;
}

export function nextPosition(state: Reader, serverId: string, categoryId: string | null): number {
  return channelsOf(state, serverId)
    .filter((c) => c.category_id === categoryId)
    .reduce((p, c) => Math.max(p, c.position + 1), 0);
}

export function addChannel(state: Scope, input: Partial<ChannelRec> & { server_id: string; name: string; type: ChannelType }): ChannelRec {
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
    id: input.id ?? state.ids.next(),
  };
  state.community.channels.set(ch.id, ch);
  return ch;
}

export function addInvite(
  state: Scope,
  input: { server_id: string; inviter_id: string; code?: string; max_uses?: number | null; expires_at?: string | null },
): InviteRec {
  const code = input.code ?? randomBytes(6).toString('base64url');
  const inv: InviteRec = {
    id: state.ids.next(),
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

export const inviteValid = (inv: InviteRec) =>
  (inv.expires_at === null || Date.parse(inv.expires_at) > Date.now()) && (inv.max_uses === null || inv.uses < inv.max_uses);

export function boostLevel(count: number): number {
  if (count >= 14) return 3;
  if (count >= 7) return 2;
  if (count >= 2) return 1;
  return 0;
}

/** What clients see of a channel: a password shows only as a marker, never its hash. */
export function channelView(ch: ChannelRec) {
  return { ...ch, voice_password_hash: ch.voice_password_hash ? 'set' : null };
}

/** The channel as one user sees it: `hidden` is that user's own choice. */
export function channelFor(state: Reader, ch: ChannelRec, userId: string) {
  return { ...channelView(ch), hidden: state.community.hidden.get(userId)?.has(ch.id) ?? false };
}

/** The server record as clients read it: the inactivity delay also under its historical name. */
export const serverView = (server: ServerRec) => ({ ...server, afk_timeout_minutes: server.afk_timeout });

/** `channels` are those the user may see. */
export function serverDetail(state: Reader, server: ServerRec, userId: string, channels: ChannelRec[]) {
  const boosts = state.community.boosts.get(server.id)?.size ?? 0;
  const members = membersOf(state, server.id);
  return {
    server: { ...serverView(server), boost_level: boostLevel(boosts), boost_count: boosts },
    channels: channels.map((c) => channelFor(state, c, userId)),
    roles: rolesOf(state, server.id),
    my_role_ids: members.get(userId)?.role_ids ?? [],
    member: { verified_at: state.community.verified.get(server.id)?.get(userId) ?? null },
    boost_level: boostLevel(boosts),
    boost_count: boosts,
    member_count: members.size,
  };
}
