import type { FastifyReply } from 'fastify';
import type { TokenPair } from '../domain/sessions.js';

export const ACCESS_COOKIE = 'qn_access';
/** Sent back only to the auth routes. */
export const REFRESH_COOKIE = 'qn_refresh';

const cookieBase = { httpOnly: true, sameSite: 'lax' as const, path: '/' };

export function setSessionCookies(reply: FastifyReply, pair: TokenPair) {
  reply.setCookie(ACCESS_COOKIE, pair.access_token, cookieBase);
  reply.setCookie(REFRESH_COOKIE, pair.refresh_token, { ...cookieBase, path: '/api/auth' });
}

export function clearSessionCookies(reply: FastifyReply) {
  reply.clearCookie(ACCESS_COOKIE, cookieBase);
  reply.clearCookie(REFRESH_COOKIE, { ...cookieBase, path: '/api/auth' });
}
