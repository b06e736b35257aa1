import type { FastifyRequest } from 'fastify';

/**
 * Bearer mode: the caller keeps its tokens itself (the desktop host, a program), so the answer's body
 * carries them. A page this service served (a browser) relies on the HttpOnly cookies alone, so no
 * script on the page ever holds the refresh token.
 *
 * Browsers mark their own pages' calls `Sec-Fetch-Site: same-origin`, which no page can forge. Without
 * fetch metadata, a call with no Origin is a program, and one from an origin allowed by CORS is the host.
 */
export function bearerMode(req: FastifyRequest, corsOrigins: readonly string[]): boolean {
  const site = req.headers['sec-fetch-site'];
  if (typeof site === 'string') return site !== 'same-origin';
  const origin = req.headers.origin;
  return origin === undefined || corsOrigins.includes(origin);
}
