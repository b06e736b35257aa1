import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { acceptTotp, clearFailures, recordFailure, requireAttemptsLeft, takeVerification, tryPassword } from '../domain/codes.js';
import { fail } from '../domain/errors.js';
import { sha256 } from '../domain/ids.js';
import { endSessionOf, issueTicket, openSession, renewSession, type TokenPair } from '../domain/sessions.js';
import { addUser, findUserByEmail, findUserByName, isReservedEmail, publicSelf, type User } from '../domain/users.js';
import { currentSession } from '../http/authenticate.js';
import { bearerMode } from '../http/clientMode.js';
import type { Ctx } from '../http/context.js';
import { REFRESH_COOKIE, clearSessionCookies, setSessionCookies } from '../http/cookies.js';
import { str } from '../http/request.js';

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function authRoutes(app: FastifyInstance, ctx: Ctx) {
  /** Cookies for everyone; the refresh token in the body only for a caller in bearer mode. */
  const tokenAnswer = (req: FastifyRequest, reply: FastifyReply, pair: TokenPair) => {
    setSessionCookies(reply, pair);
    return bearerMode(req, ctx.options.corsOrigins) ? pair : { access_token: pair.access_token };
  };
  const signIn = (req: FastifyRequest, reply: FastifyReply, user: User) => {
    const agent = req.headers['user-agent'];
    const pair = openSession(ctx.state.sessions, user.id, ctx.options.accessTtl, { device: typeof agent === 'string' ? agent : null, ip: req.ip });
    return { ...tokenAnswer(req, reply, pair), user: publicSelf(user) };
  };

  app.post('/auth/login', async (req, reply) => {
    const email = str(req.body, 'email');
    const password = str(req.body, 'password');
    const code = str(req.body, 'totp_code')?.trim().toLowerCase();
    if (!email || !password) throw fail(400, 'Email et mot de passe requis');
    const user = findUserByEmail(ctx.state.users, email);
    if (!user || !tryPassword(ctx.state.codes, user, password)) throw fail(401, 'Email ou mot de passe incorrect');
    if (user.totp_secret) {
      if (!code) throw fail(401, 'totp_required');
      const codes = ctx.state.codes;
      const key = `totp:${user.id}`;
      requireAttemptsLeft(codes, key);
      const backupIdx = user.backup_codes.indexOf(sha256(code));
      if (backupIdx >= 0) user.backup_codes.splice(backupIdx, 1);
      else if (!acceptTotp(codes, user.id, user.totp_secret, code)) {
        recordFailure(codes, key);
        throw fail(401, 'totp_required');
      }
      clearFailures(codes, key);
    }
    return signIn(req, reply, user);
  });

  app.post('/auth/register', async (req, reply) => {
    const username = str(req.body, 'username')?.trim() ?? '';
    const email = str(req.body, 'email')?.trim() ?? '';
    const password = str(req.body, 'password') ?? '';
    if (username.length < 2 || username.length > 32) throw fail(400, "Le nom d'utilisateur doit faire entre 2 et 32 caractères");
    if (!EMAIL_RE.test(email)) throw fail(400, 'Adresse email invalide');
    if (isReservedEmail(email)) throw fail(400, 'Adresse email réservée');
    if (password.length < 8) throw fail(400, 'Le mot de passe doit faire au moins 8 caractères');
    if (findUserByEmail(ctx.state.users, email)) throw fail(409, 'Cet email est déjà utilisé');
    if (findUserByName(ctx.state.users, username)) throw fail(409, "Ce nom d'utilisateur est déjà pris");
    return signIn(req, reply, addUser(ctx.state, { username, email, password }));
  });

  app.post('/auth/verify-email', async (req, reply) => {
    const email = str(req.body, 'email')?.trim().toLowerCase() ?? '';
    const codes = ctx.state.codes;
    const key = `email:${email}`;
    requireAttemptsLeft(codes, key);
    const userId = takeVerification(codes, email, str(req.body, 'code') ?? '');
    const user = userId === undefined ? undefined : ctx.state.users.byId.get(userId);
    if (!user) {
      recordFailure(codes, key);
      throw fail(400, 'Code invalide ou expiré');
    }
    clearFailures(codes, key);
    user.email_verified = true;
    return signIn(req, reply, user);
  });

  app.post('/auth/refresh', async (req, reply) => {
    const token = str(req.body, 'refresh_token') ?? req.cookies[REFRESH_COOKIE];
    if (!token) throw fail(401, 'Session expirée');
    try {
      return tokenAnswer(req, reply, renewSession(ctx.state.sessions, token, ctx.options.accessTtl));
    } catch (err) {
      clearSessionCookies(reply);
      throw err;
    }
  });

  app.post('/auth/logout', async (req, reply) => {
    const token = str(req.body, 'refresh_token') ?? req.cookies[REFRESH_COOKIE];
    if (token) endSessionOf(ctx.state.sessions, token);
    clearSessionCookies(reply);
    return {};
  });

  app.post('/auth/ws-ticket', async (req) => {
    const { user, session } = currentSession(ctx, req);
    return { ticket: issueTicket(ctx.state.sessions, user.id, session.id) };
  });
}
