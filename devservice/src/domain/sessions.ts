import { fail } from './errors.js';
import { newToken, sha256 } from './ids.js';

export interface Session {
  id: string;
  user_id: string;
  /** the one refresh token currently valid for this session */
  refresh_hash: string;
  /** earlier refresh tokens of this session; showing one again revokes the session */
  spent_hashes: Set<string>;
  /**
   * The token the last renewal replaced, still good until `until`: a renewal cut short (a reload while
   * it was in flight) leaves the client with it. It answers the current pair again.
   */
  previous: { hash: string; until: number; current: string } | null;
  created_at: string;
  /** the user agent that signed in, as sent */
  device: string | null;
  ip: string | null;
  /** the last signed-in call or renewal */
  last_seen: string;
}

/** One sign-in, kept for the account's login history. */
export interface LoginRec {
  id: string;
  session_id: string;
  device_info: string | null;
  ip_address: string | null;
  created_at: string;
}

/** Where a sign-in came from. */
export interface SignInOrigin {
  device?: string | null;
  ip?: string | null;
}

export interface AccessToken {
  user_id: string;
  session_id: string;
  expires_at: number;
}

export interface Sessions {
  byId: Map<string, Session>;
  /** sha-256 of the token -> its grant */
  accessTokens: Map<string, AccessToken>;
  /** gateway tickets, each good for one connection */
  wsTickets: Map<string, { user_id: string; session_id: string; expires_at: number }>;
  /** user id -> sign-ins, newest first, at most LOGIN_HISTORY_SIZE */
  logins: Map<string, LoginRec[]>;
}

export function createSessions(): Sessions {
  return { byId: new Map(), accessTokens: new Map(), wsTickets: new Map(), logins: new Map() };
}

export const LOGIN_HISTORY_SIZE = 20;
/** A sign-in agent longer than this is cut: it is only shown. */
const MAX_DEVICE = 512;

export interface TokenPair {
  access_token: string;
  refresh_token: string;
}

const WS_TICKET_TTL_MS = 30_000;
/** How long a replaced refresh token still renews. */
export const REFRESH_GRACE_MS = 10_000;

export function issueAccess(sessions: Sessions, userId: string, sessionId: string, ttlSeconds: number): string {
  const access = newToken();
  sessions.accessTokens.set(sha256(access), { user_id: userId, session_id: sessionId, expires_at: Date.now() + ttlSeconds * 1000 });
  return access;
}

export function openSession(sessions: Sessions, userId: string, ttlSeconds: number, origin: SignInOrigin = {}): TokenPair {
  const id = newToken();
  const refresh = newToken();
  const now = new Date().toISOString();
  const device = origin.device ? origin.device.slice(0, MAX_DEVICE) : null;
  const ip = origin.ip || null;
  sessions.byId.set(id, { id, user_id: userId, refresh_hash: sha256(refresh), spent_hashes: new Set(), previous: null, created_at: now, device, ip, last_seen: now });
  const history = sessions.logins.get(userId) ?? [];
  history.unshift({ id: newToken().slice(0, 16), session_id: id, device_info: device, ip_address: ip, created_at: now });
  sessions.logins.set(userId, history.slice(0, LOGIN_HISTORY_SIZE));
  return { access_token: issueAccess(sessions, userId, id, ttlSeconds), refresh_token: refresh };
}

/** Ends the session and every access token it issued. */
export function closeSession(sessions: Sessions, sessionId: string) {
  sessions.byId.delete(sessionId);
  for (const [k, v] of sessions.accessTokens) if (v.session_id === sessionId) sessions.accessTokens.delete(k);
}

const inGrace = (session: Session, hash: string, now: number) => session.previous?.hash === hash && now <= session.previous.until;

/**
 * A new pair for the current refresh token; the token it replaces answers the same pair again for a
 * short while. A spent one shown later was copied, so its whole session ends.
 */
export function renewSession(sessions: Sessions, refreshToken: string, ttlSeconds: number, now = Date.now()): TokenPair {
  const hash = sha256(refreshToken);
  for (const session of sessions.byId.values()) {
    if (session.refresh_hash === hash) {
      const refresh = newToken();
      if (session.previous) session.spent_hashes.add(session.previous.hash);
      session.previous = { hash, until: now + REFRESH_GRACE_MS, current: refresh };
      session.refresh_hash = sha256(refresh);
      session.last_seen = new Date(now).toISOString();
      return { access_token: issueAccess(sessions, session.user_id, session.id, ttlSeconds), refresh_token: refresh };
    }
    if (inGrace(session, hash, now)) {
      return { access_token: issueAccess(sessions, session.user_id, session.id, ttlSeconds), refresh_token: session.previous!.current };
    }
    if (session.spent_hashes.has(hash) || session.previous?.hash === hash) {
      closeSession(sessions, session.id);
      break;
    }
  }
  throw fail(401, 'Session expirée');
}

/** Sign-out: ends the session whose current (or just replaced) refresh token this is; anything else is ignored. */
export function endSessionOf(sessions: Sessions, refreshToken: string, now = Date.now()) {
  const hash = sha256(refreshToken);
  for (const session of sessions.byId.values()) if (session.refresh_hash === hash || inGrace(session, hash, now)) closeSession(sessions, session.id);
}

/** The grant of a live access token: its user and session. */
export function accessGrant(sessions: Sessions, token: string): AccessToken | undefined {
  const entry = sessions.accessTokens.get(sha256(token));
  if (!entry || !sessions.byId.has(entry.session_id) || entry.expires_at <= Date.now()) return undefined;
  return entry;
}

/** The user id an access token stands for, if it is live. */
export const accessHolder = (sessions: Sessions, token: string): string | undefined => accessGrant(sessions, token)?.user_id;

/** A user's sessions, the given one first, then the most recently seen. */
export function sessionsOf(sessions: Sessions, userId: string, currentId?: string): Session[] {
  return [...sessions.byId.values()]
    .filter((s) => s.user_id === userId)
    .sort((a, b) => Number(b.id === currentId) - Number(a.id === currentId) || b.last_seen.localeCompare(a.last_seen) || b.created_at.localeCompare(a.created_at));
}

/** The login history, newest first; a sign-in whose session lives shows that session's last activity. */
export function loginHistory(sessions: Sessions, userId: string) {
  return (sessions.logins.get(userId) ?? []).map(({ session_id, ...entry }) => ({ ...entry, last_seen: sessions.byId.get(session_id)?.last_seen ?? entry.created_at }));
}

export function issueTicket(sessions: Sessions, userId: string, sessionId = ''): string {
  const ticket = newToken();
  sessions.wsTickets.set(ticket, { user_id: userId, session_id: sessionId, expires_at: Date.now() + WS_TICKET_TTL_MS });
  return ticket;
}

/** One use: the ticket is spent whether or not it was still valid. */
export function takeTicket(sessions: Sessions, ticket: string): { user_id: string; session_id: string } | undefined {
  const entry = sessions.wsTickets.get(ticket);
  sessions.wsTickets.delete(ticket);
  return entry && entry.expires_at > Date.now() ? { user_id: entry.user_id, session_id: entry.session_id } : undefined;
}
