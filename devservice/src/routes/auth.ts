import type { FastifyInstance } from 'fastify';
import { checkPassword } from '../passwords.js';
import { addUser, findUserByEmail, findUserByName, newToken, sha256 } from '../state.js';
import { verifyTotp } from '../totp.js';
import {
  REFRESH_COOKIE,
  clearSessionCookies,
  closeSession,
  currentUser,
  fail,
  issueAccess,
  openSession,
  sessionAnswer,
  setSessionCookies,
  str,
  type Ctx,
} from '../context.js';

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const WS_TICKET_TTL_MS = 30_000;

export function authRoutes(app: FastifyInstance, ctx: Ctx) {
  app.post('/auth/login', async (req, reply) => {
    const email = str(req.body, 'email');
    const password = str(req.body, 'password');
    const code = str(req.body, 'totp_code')?.trim().toLowerCase();
    if (!email || !password) throw fail(400, 'Email et mot de passe requis');
    const user = findUserByEmail(ctx.state, email);
    if (!user || !checkPassword(password, user.password_hash)) throw fail(401, 'Email ou mot de passe incorrect');
    if (user.totp_secret) {
      if (!code) throw fail(401, 'totp_required');
      const backupIdx = user.backup_codes.indexOf(sha256(code));
      if (backupIdx >= 0) user.backup_codes.splice(backupIdx, 1);
      else if (!verifyTotp(user.totp_secret, code)) throw fail(401, 'totp_required');
    }
    return sessionAnswer(reply, openSession(ctx, user), user);
  });

  app.post('/auth/register', async (req, reply) => {
    const username = str(req.body, 'username')?.trim() ?? '';
    const email = str(req.body, 'email')?.trim() ?? '';
    const password = str(req.body, 'password') ?? '';
    if (username.length < 2 || username.length > 32) throw fail(400, "Le nom d'utilisateur doit faire entre 2 et 32 caractères");
    if (!EMAIL_RE.test(email)) throw fail(400, 'Adresse email invalide');
    if (password.length < 8) throw fail(400, 'Le mot de passe doit faire au moins 8 caractères');
    if (findUserByEmail(ctx.state, email)) throw fail(409, 'Cet email est déjà utilisé');
    if (findUserByName(ctx.state, username)) throw fail(409, "Ce nom d'utilisateur est déjà pris");
    const user = addUser(ctx.state, { username, email, password });
    return sessionAnswer(reply, openSession(ctx, user), user);
  });

  app.post('/auth/verify-email', async (req, reply) => {
    const email = str(req.body, 'email')?.trim().toLowerCase() ?? '';
    const code = str(req.body, 'code') ?? '';
    const pending = ctx.state.verifications.get(email);
    if (!pending || !/^\d{4}$/.test(code) || pending.code !== code) throw fail(400, 'Code invalide ou expiré');
    const user = ctx.state.users.get(pending.user_id);
    if (!user) throw fail(400, 'Code invalide ou expiré');
    ctx.state.verifications.delete(email);
    user.email_verified = true;
    return sessionAnswer(reply, openSession(ctx, user), user);
  });

  app.post('/auth/refresh', async (req, reply) => {
    const fromBody = str(req.body, 'refresh_token');
    const token = fromBody ?? req.cookies[REFRESH_COOKIE];
    if (!token) throw fail(401, 'Session expirée');
    const hash = sha256(token);
    for (const session of ctx.state.sessions.values()) {
      if (session.refresh_hash === hash) {
        const refresh = newToken();
        session.spent_hashes.add(hash);
        session.refresh_hash = sha256(refresh);
        const pair = { access_token: issueAccess(ctx, session.user_id, session.id), refresh_token: refresh };
        setSessionCookies(reply, pair);
        return pair;
      }
      if (session.spent_hashes.has(hash)) {
        // A refresh token shown twice was copied: end the whole session.
        closeSession(ctx, session.id);
        clearSessionCookies(reply);
        throw fail(401, 'Session expirée');
      }
    }
    clearSessionCookies(reply);
    throw fail(401, 'Session expirée');
  });

  app.post('/auth/logout', async (req, reply) => {
    const token = str(req.body, 'refresh_token') ?? req.cookies[REFRESH_COOKIE];
    if (token) {
      const hash = sha256(token);
      for (const session of ctx.state.sessions.values()) {
        if (session.refresh_hash === hash) closeSession(ctx, session.id);
      }
    }
    clearSessionCookies(reply);
    return {};
  });

  app.post('/auth/ws-ticket', async (req) => {
    const user = currentUser(ctx, req);
    const ticket = newToken();
    ctx.state.wsTickets.set(ticket, { user_id: user.id, expires_at: Date.now() + WS_TICKET_TTL_MS });
    return { ticket };
  });
}
