import { createHash, randomBytes } from 'node:crypto';
import { hashPassword } from './passwords.js';
import { createCommunity, type Community } from './community.js';
import { createChat, type Chat } from './chat.js';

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
  created_at: string;
}

export interface Session {
  id: string;
  user_id: string;
  /** the one refresh token currently valid for this session */
  refresh_hash: string;
  /** earlier refresh tokens of this session; showing one again revokes the session */
  spent_hashes: Set<string>;
  created_at: string;
}

export interface AccessToken {
  user_id: string;
  session_id: string;
  expires_at: number;
}

export interface Fault {
  method: string;
  path: string;
  status: number;
  error?: string;
  delay_ms: number;
  /** how many more requests it applies to; Infinity while unset */
  remaining: number;
}

export interface RequestRecord {
  method: string;
  path: string;
  status: number;
  auth: 'bearer' | 'cookie' | 'none';
}

export interface State {
  users: Map<string, User>;
  sessions: Map<string, Session>;
  accessTokens: Map<string, AccessToken>;
  wsTickets: Map<string, { user_id: string; expires_at: number }>;
  /** e-mail -> pending verification code */
  verifications: Map<string, { code: string; user_id: string }>;
  settings: Map<string, Record<string, unknown>>;
  /** servers, members, roles, channels, categories, invites */
  community: Community;
  /** channel messages, slow-mode clocks, accepted rules */
  chat: Chat;
  faults: Fault[];
  requests: RequestRecord[];
  nextId: number;
}

export const sha256 = (text: string) => createHash('sha256').update(text).digest('hex');
export const newToken = () => randomBytes(32).toString('base64url');

export function createState(): State {
  return {
    users: new Map(),
    sessions: new Map(),
    accessTokens: new Map(),
    wsTickets: new Map(),
    verifications: new Map(),
    settings: new Map(),
    community: createCommunity(),
    chat: createChat(),
    faults: [],
    requests: [],
    nextId: 1000,
  };
}

export function nextId(state: State): string {
  state.nextId += 1;
  return String(state.nextId);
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

export function addUser(state: State, input: NewUser): User {
  const id = input.id ?? nextId(state);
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
    created_at: new Date().toISOString(),
  };
  state.users.set(id, user);
  return user;
}

export function findUserByEmail(state: State, email: string): User | undefined {
  const wanted = email.trim().toLowerCase();
  for (const u of state.users.values()) if (u.email === wanted) return u;
  return undefined;
}

export function findUserByName(state: State, username: string): User | undefined {
  const wanted = username.trim().toLowerCase();
  for (const u of state.users.values()) if (u.username.toLowerCase() === wanted) return u;
  return undefined;
}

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
    created_at: user.created_at,
  };
}
