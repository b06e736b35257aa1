import type { FastifyInstance } from 'fastify';
import { fail } from '../domain/errors.js';
import { tryPassword } from '../domain/codes.js';
import { hashPassword } from '../domain/passwords.js';
import { closeSession, loginHistory, sessionsOf, type Session } from '../domain/sessions.js';
import { beginSetup, confirmSetup, disable } from '../domain/twoFactor.js';
import { publicSelf } from '../domain/users.js';
import { currentSession, currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

export const MIN_PASSWORD = 8;
/** Close code of a gateway connection whose session ended: the client reconnects, and its ticket request fails. */
export const SESSION_ENDED_CLOSE = 4001;

const sessionView = (s: Session, currentId: string) => ({
  id: s.id,
  device: s.device,
  ip: s.ip,
  last_seen: s.last_seen,
  created_at: s.created_at,
  current: s.id === currentId,
});

/** Password, second factor, sessions and login history of the signed-in user. */
export function securityRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  /** Ends sessions with their access tokens and their gateway connections. */
  const endSessions = (ids: string[]) => {
    for (const id of ids) closeSession(st().sessions, id);
    ctx.gateway?.dropSessions(ids, SESSION_ENDED_CLOSE, 'session_ended');
  };

  /** The other sessions end: whoever knew the old password is signed out. */
  app.post('/auth/change-password', async (req) => {
    const { user, session } = currentSession(ctx, req);
    const b = bodyOf(req);
    if (typeof b.old_password !== 'string' || typeof b.new_password !== 'string') throw fail(400, 'Mot de passe actuel et nouveau mot de passe requis');
    if (b.new_password.length < MIN_PASSWORD) throw fail(400, `Le nouveau mot de passe doit faire au moins ${MIN_PASSWORD} caractères`);
    // 400 rather than 401: a 401 would make the client renew its session and try again
    if (!tryPassword(st().codes, user, b.old_password)) throw fail(400, 'Mot de passe actuel incorrect');
    user.password_hash = hashPassword(b.new_password);
    endSessions(sessionsOf(st().sessions, user.id).filter((s) => s.id !== session.id).map((s) => s.id));
    return { ok: true };
  });

  app.get('/users/me/sessions', async (req) => {
    const { user, session } = currentSession(ctx, req);
    return sessionsOf(st().sessions, user.id, session.id).map((s) => sessionView(s, session.id));
  });

  /** Only one's own sessions; anyone else's reads as missing. */
  app.delete('/users/me/sessions/:id', async (req, reply) => {
    const user = currentUser(ctx, req);
    const target = st().sessions.byId.get(params(req).id ?? '');
    if (!target || target.user_id !== user.id) throw fail(404, 'Session introuvable');
    endSessions([target.id]);
    return reply.status(204).send();
  });

  app.get('/users/me/login-history', async (req) => loginHistory(st().sessions, currentUser(ctx, req).id));

  app.post('/auth/2fa/setup', async (req) => beginSetup(currentUser(ctx, req)));

  app.post('/auth/2fa/confirm', async (req) => {
    const user = currentUser(ctx, req);
    const b = bodyOf(req);
    confirmSetup(ctx.state.codes, user, b.code, b.password);
    return publicSelf(user);
  });

  app.post('/auth/2fa/disable', async (req) => {
    const user = currentUser(ctx, req);
    disable(ctx.state.codes, user, bodyOf(req).code);
    return publicSelf(user);
  });
}
