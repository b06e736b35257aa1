import type { FastifyInstance } from 'fastify';
import { dmForParticipant, otherParticipant, requireWritable } from '../domain/dms.js';
import { addE2eMessage, e2eMessages, e2eMessageView, publicKeyOf, publishKey } from '../domain/e2e.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

/** Public keys and the encrypted stream of a direct conversation; the service only ever sees ciphertext. */
export function e2eRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.post('/users/me/pubkey', async (req) => {
    const user = currentUser(ctx, req);
    publishKey(st(), user.id, bodyOf(req).pub_key as string);
    return { ok: true };
  });

  app.get('/users/:uid/pubkey', async (req) => {
    currentUser(ctx, req);
    const key = publicKeyOf(st(), params(req).uid ?? '');
    if (!key) throw fail(404, 'Aucune clé publique');
    return { pub_key: key };
  });

  app.get('/dms/:id/e2e', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmForParticipant(st(), params(req).id ?? '', user.id);
    return e2eMessages(st(), dm.id).map((m) => e2eMessageView(st(), m));
  });

  app.post('/dms/:id/e2e', async (req, reply) => {
    const user = currentUser(ctx, req);
    const dm = dmForParticipant(st(), params(req).id ?? '', user.id);
    requireWritable(st(), dm);
    const rec = addE2eMessage(st(), dm, user.id, bodyOf(req).ciphertext as string);
    const message = e2eMessageView(st(), rec);
    // The sender shows their copy from this answer; an echo would show twice.
    publish([otherParticipant(dm, user.id)], { type: 'DM_E2E_MESSAGE', dm_id: dm.id, message });
    const { ciphertext: _kept, ...answer } = message;
    return reply.status(201).send(answer);
  });
}
