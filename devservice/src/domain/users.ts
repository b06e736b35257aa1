import { hashPassword } from './passwords.js';
import { newToken, sha256, type Ids } from './ids.js';

export interface User {
  id: string;
  username: string;
  discriminator: string;
  email: string;
  password_hash: string;
  avatar: string | null;
  banner: string | null;
  bio: string;
  pronouns: string;
  birthday: string | null;
  status: 'online' | 'idle' | 'dnd' | 'invisible';
  custom_status: string | null;
  custom_status_emoji: string | null;
  focus_mode: boolean;
  email_verified: boolean;
  totp_secret: string | null;
  /** sha-256 of each unused backup code */
  backup_codes: string[];
  /** a second factor being set up: in force only once a code of it is confirmed */
  totp_pending: { secret: string; backup_codes: string[] } | null;
  /** may read the service-wide statistics */
  is_admin: boolean;
  created_at: string;
}

export interface Users {
  byId: Map<string, User>;
  /** user id -> the settings that user saved */
  settings: Map<string, Record<string, unknown>>;
}

export function createUsers(): Users {
  return { byId: new Map(), settings: new Map() };
}

interface Scope {
  users: Users;
  ids: Ids;
}

export interface NewUser {
  id?: string;
  username: string;
  email: string;
  password: string;
  /** precomputed hash of `password`, so resets stay cheap */
  password_hash?: string;
  totp_secret?: string | null;
  backup_codes?: string[];
  email_verified?: boolean;
}

export function addUser(state: Scope, input: NewUser): User {
  const id = input.id ?? state.ids.next();
  const user: User = {
    id,
    username: input.username,
    discriminator: String(1000 + (Number(id) % 9000)).padStart(4, '0'),
    email: input.email.toLowerCase(),
    password_hash: input.password_hash ?? hashPassword(input.password),
    avatar: null,
    banner: null,
    bio: '',
    pronouns: '',
    birthday: null,
    status: 'online',
    custom_status: null,
    custom_status_emoji: null,
    focus_mode: false,
    email_verified: input.email_verified ?? true,
    totp_secret: input.totp_secret ?? null,
    backup_codes: (input.backup_codes ?? []).map((c) => sha256(c.toLowerCase())),
    totp_pending: null,
    is_admin: false,
    created_at: new Date().toISOString(),
  };
  state.users.byId.set(id, user);
  return user;
}

/** Addresses under this domain belong to the accounts that bots, webhooks and feeds post with; nobody registers one. */
const BOT_DOMAIN = 'bots.invalid';

/** The `.invalid` top-level domain never receives mail (RFC 2606): only the service's own accounts live there. */
export function isReservedEmail(email: string): boolean {
  const domain = email.slice(email.lastIndexOf('@') + 1).toLowerCase().replace(/\.+$/, '');
  return domain === 'invalid' || domain.endsWith('.invalid');
}

/** An account that only posts: an unguessable address and password nobody knows. */
export function addBotAccount(state: Scope, username: string): User {
  return addUser(state, { username, email: `bot-${newToken().slice(0, 16)}@${BOT_DOMAIN}`, password: '', password_hash: hashPassword(newToken()) });
}

export function findUserByEmail(users: Users, email: string): User | undefined {
  const wanted = email.trim().toLowerCase();
  for (const u of users.byId.values()) if (u.email === wanted) return u;
  return undefined;
}

export function findUserByName(users: Users, username: string): User | undefined {
  const wanted = username.trim().toLowerCase();
  for (const u of users.byId.values()) if (u.username.toLowerCase() === wanted) return u;
  return undefined;
}

export const usernameOf = (users: Users, id: string, fallback = 'inconnu') => users.byId.get(id)?.username ?? fallback;

/** The user record as the service shows it to its owner: never the secrets. */
export function publicSelf(user: User) {
  return {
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
    focus_mode: user.focus_mode,
    totp_enabled: user.totp_secret !== null,
    is_admin: user.is_admin,
    created_at: user.created_at,
  };
}

/** The user as others see them: no e-mail, no secrets, invisible shown as offline. */
export function publicProfile(u: User) {
  return {
    id: u.id,
    username: u.username,
    discriminator: u.discriminator,
    avatar: u.avatar,
    banner: u.banner,
    status: u.status === 'invisible' ? 'offline' : u.status,
    custom_status: u.custom_status,
    activity_type: null,
    activity_name: null,
    activity_detail: null,
    bio: u.bio,
    created_at: u.created_at,
  };
}
