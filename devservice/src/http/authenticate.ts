import type { FastifyRequest } from 'fastify';
import { fail } from '../domain/errors.js';
import { accessHolder } from '../domain/sessions.js';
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

/** The signed-in user from the bearer token (desktop host) or the session cookie (browser). */
export function currentUser(ctx: { state: State }, req: FastifyRequest): User {
  const token = bearerOf(req) ?? req.cookies[ACCESS_COOKIE];
  if (!token) throw fail(401, 'Non authentifié');
  const userId = accessHolder(ctx.state.sessions, token);
  const user = userId === undefined ? undefined : ctx.state.users.byId.get(userId);
  if (!user) throw fail(401, 'Session expirée');
  // Any signed-in call counts as presence for the statistics' "online" figure.
  ctx.state.presence.seen.set(user.id, Date.now());
  return user;
}
