import type { FastifyRequest } from 'fastify';
import { fail } from '../domain/errors.js';
import { accessGrant, type Session } from '../domain/sessions.js';
import type { User } from '../domain/users.js';
import type { State } from '../domain/state.js';
import { ACCESS_COOKIE } from './cookies.js';

export function bearerOf(req: FastifyRequest): string | undefined {
  const h = req.headers.authorization;
  if (typeof h === 'string' && h.startsWith('Bearer ')) return h.slice(7).trim();
  return undefined;
}

/** Which credential a call carries, for the request log. */
export const credentialKind = (req: FastifyRequest) => (bearerOf(req) ? 'bearer' : req.cookies[ACCESS_COOKIE] ? 'cookie' : 'none');

/** The signed-in user and the session of the credential: the bearer token (desktop host) or the session cookie (browser). */
export function currentSession(ctx: { state: State }, req: FastifyRequest): { user: User; session: Session } {
  const token = bearerOf(req) ?? req.cookies[ACCESS_COOKIE];
  if (!token) throw fail(401, 'Non authentifié');
  const grant = accessGrant(ctx.state.sessions, token);
  const user = grant === undefined ? undefined : ctx.state.users.byId.get(grant.user_id);
  const session = grant === undefined ? undefined : ctx.state.sessions.byId.get(grant.session_id);
  if (!user || !session) throw fail(401, 'Session expirée');
  const now = Date.now();
  // Any signed-in call counts as presence for the statistics' "online" figure.
  ctx.state.presence.seen.set(user.id, now);
  session.last_seen = new Date(now).toISOString();
  return { user, session };
}

export const currentUser = (ctx: { state: State }, req: FastifyRequest): User => currentSession(ctx, req).user;
