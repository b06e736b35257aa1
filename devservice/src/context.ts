import type { FastifyReply, FastifyRequest } from 'fastify';
import type { Gateway } from './gateway.js';
import { sha256, newToken, publicSelf, type State, type User } from './state.js';

export interface Options {
  /** access-token lifetime in seconds */
  accessTtl: number;
  /** enables the /__test/ control API */
  control: boolean;
  /** folder of the built client served to browsers; null serves nothing */
  distDir: string | null;
  /** origins allowed to call the API with credentials (the desktop host's scheme, the Vite dev server) */
  corsOrigins: string[];
}

/** Route modules read `ctx.state` on every request, so a reset swaps the whole state at once. */
export interface Ctx {
  state: State;
  options: Options;
  /** live connections; set once the app is built */
  gateway?: Gateway;
}

export const ACCESS_COOKIE = 'qn_access';
export const REFRESH_COOKIE = 'qn_refresh';

export class ApiError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export const fail = (status: number, message: string, extra?: Record<string, unknown>) => new ApiError(status, message, extra);

export function bearerOf(req: FastifyRequest): string | undefined {
  const h = req.headers.authorization;
  if (typeof h === 'string' && h.startsWith('Bearer ')) return h.slice(7).trim();
  return undefined;
}

/** The signed-in user from the bearer token (desktop host) or the session cookie (browser). */
export function currentUser(ctx: Ctx, req: FastifyRequest): User {
  const token = bearerOf(req) ?? req.cookies[ACCESS_COOKIE];
  if (!token) throw fail(401, 'Non authentifié');
  const entry = ctx.state.accessTokens.get(sha256(token));
  if (!entry || !ctx.state.sessions.has(entry.session_id)) throw fail(401, 'Session expirée');
  if (entry.expires_at <= Date.now()) throw fail(401, 'Session expirée');
  const user = ctx.state.users.get(entry.user_id);
  if (!user) throw fail(401, 'Session expirée');
  return user;
}

export interface TokenPair {
  access_token: string;
  refresh_token: string;
}

export function issueAccess(ctx: Ctx, userId: string, sessionId: string): string {
  const access = newToken();
  ctx.state.accessTokens.set(sha256(access), {
    user_id: userId,
    session_id: sessionId,
    expires_at: Date.now() + ctx.options.accessTtl * 1000,
  });
  return access;
}

export function openSession(ctx: Ctx, user: User): TokenPair {
  const id = newToken();
  const refresh = newToken();
  ctx.state.sessions.set(id, {
    id,
    user_id: user.id,
    refresh_hash: sha256(refresh),
    spent_hashes: new Set(),
    created_at: new Date().toISOString(),
  });
  return { access_token: issueAccess(ctx, user.id, id), refresh_token: refresh };
}

export function closeSession(ctx: Ctx, sessionId: string) {
  ctx.state.sessions.delete(sessionId);
  for (const [k, v] of ctx.state.accessTokens) if (v.session_id === sessionId) ctx.state.accessTokens.delete(k);
}

const cookieBase = { httpOnly: true, sameSite: 'lax' as const, path: '/' };

export function setSessionCookies(reply: FastifyReply, pair: TokenPair) {
  reply.setCookie(ACCESS_COOKIE, pair.access_token, cookieBase);
  reply.setCookie(REFRESH_COOKIE, pair.refresh_token, { ...cookieBase, path: '/api/auth' });
}

export function clearSessionCookies(reply: FastifyReply) {
  reply.clearCookie(ACCESS_COOKIE, cookieBase);
  reply.clearCookie(REFRESH_COOKIE, { ...cookieBase, path: '/api/auth' });
}

export function sessionAnswer(reply: FastifyReply, pair: TokenPair, user: User) {
  setSessionCookies(reply, pair);
  return { ...pair, user: publicSelf(user) };
}

export function str(body: unknown, key: string): string | undefined {
  if (!body || typeof body !== 'object') return undefined;
  const v = (body as Record<string, unknown>)[key];
  return typeof v === 'string' ? v : undefined;
}
