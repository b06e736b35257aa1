import type { FastifyInstance } from 'fastify';
import { demoState } from '../demo.js';
import { addUser, findUserByEmail, publicSelf } from '../state.js';
import { fail, str, type Ctx } from '../context.js';

/** Test-only control API; mounted only when the service runs with its control flag. */
export function controlRoutes(app: FastifyInstance, ctx: Ctx) {
  app.post('/__test/reset', async () => {
    ctx.state = demoState();
    return { ok: true };
  });

  app.post('/__test/seed/users', async (req) => {
    const users = (req.body as { users?: unknown })?.users;
    if (!Array.isArray(users)) throw fail(400, 'users attendu');
    return {
      users: users.map((u) => {
        const username = str(u, 'username');
        const email = str(u, 'email');
        const password = str(u, 'password');
        if (!username || !email || !password) throw fail(400, 'username, email et password requis');
        return publicSelf(addUser(ctx.state, { username, email, password, totp_secret: str(u, 'totp_secret') ?? null }));
      }),
    };
  });

  app.post('/__test/verification', async (req) => {
    const email = str(req.body, 'email') ?? '';
    const code = str(req.body, 'code') ?? '';
    const user = findUserByEmail(ctx.state, email);
    if (!user || !/^\d{4}$/.test(code)) throw fail(400, 'email connu et code à 4 chiffres requis');
    user.email_verified = false;
    ctx.state.verifications.set(user.email, { code, user_id: user.id });
    return { ok: true };
  });

  /** Ends every access token now (or those of one user); refresh tokens stay valid. */
  app.post('/__test/expire-tokens', async (req) => {
    const userId = str(req.body, 'user_id');
    let expired = 0;
    for (const t of ctx.state.accessTokens.values()) {
      if (!userId || t.user_id === userId) {
        t.expires_at = 0;
        expired += 1;
      }
    }
    return { expired };
  });

  app.post('/__test/faults', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const path = str(b, 'path');
    if (!path || !path.startsWith('/')) throw fail(400, 'path requis');
    const status = typeof b.status === 'number' ? b.status : 0;
    const delay = typeof b.delay_ms === 'number' ? b.delay_ms : 0;
    if (!status && !delay) throw fail(400, 'status ou delay_ms requis');
    ctx.state.faults.push({
      method: (str(b, 'method') ?? '*').toUpperCase(),
      path,
      status,
      error: str(b, 'error'),
      delay_ms: delay,
      remaining: typeof b.times === 'number' ? b.times : Infinity,
    });
    return { ok: true };
  });

  app.delete('/__test/faults', async () => {
    ctx.state.faults = [];
    return { ok: true };
  });

  app.get('/__test/requests', async () => ({ requests: ctx.state.requests }));
}
