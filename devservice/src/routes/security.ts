import type { FastifyInstance } from 'fastify';
import { beginSetup, confirmSetup, disable } from '../domain/twoFactor.js';
import { publicSelf } from '../domain/users.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf } from '../http/request.js';

/** The account's second factor. */
export function securityRoutes(app: FastifyInstance, ctx: Ctx) {
  app.post('/auth/2fa/setup', async (req) => beginSetup(currentUser(ctx, req)));

  app.post('/auth/2fa/confirm', async (req) => {
    const user = currentUser(ctx, req);
    confirmSetup(ctx.state.codes, user, bodyOf(req).code);
    return publicSelf(user);
  });

  app.post('/auth/2fa/disable', async (req) => {
    const user = currentUser(ctx, req);
    disable(ctx.state.codes, user, bodyOf(req).code);
    return publicSelf(user);
  });
}
