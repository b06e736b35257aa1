import type { FastifyInstance } from 'fastify';
import { channelOfServer, mayStillPost, requirePost } from '../domain/access.js';
import { postMessage } from '../domain/chat.js';
import { fail } from '../domain/errors.js';
import { automodOf } from '../domain/moderation.js';
import { enforceAutomod } from '../domain/moderationAutomod.js';
import { runAt, scheduledView, type ScheduledRec } from '../domain/scheduled.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { MAX_LENGTH } from './messages.js';

const MAX_SCHEDULE_AHEAD_MS = 365 * 86_400_000;

/** Messages written now and posted later, listed to their author only. */
export function scheduledRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.get('/servers/:sid/channels/:cid/scheduled', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    return [...st().scheduled.values()]
      .filter((s) => s.channel_id === ch.id && s.author_id === user.id)
      .sort((a, b) => a.send_at.localeCompare(b.send_at))
      .map(scheduledView);
  });

  app.post('/servers/:sid/channels/:cid/scheduled', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    requirePost(st(), ch, user.id);
    const body = bodyOf(req);
    const content = typeof body.content === 'string' ? body.content.trim() : '';
    if (!content) throw fail(400, 'Message vide');
    if (content.length > MAX_LENGTH) throw fail(400, `Message trop long (${MAX_LENGTH} caractères maximum)`);
    const at = typeof body.send_at === 'string' ? Date.parse(body.send_at) : NaN;
    if (!Number.isFinite(at)) throw fail(400, 'Date invalide');
    if (at <= Date.now()) throw fail(400, 'La date doit être dans le futur');
    if (at - Date.now() > MAX_SCHEDULE_AHEAD_MS) throw fail(400, 'Date trop lointaine (un an au plus)');
    // Refused now rather than lost silently at delivery; the rules in force then are not applied again.
    enforceAutomod(automodOf(st(), ch.server_id), content, [], Date.now());

    const state = st();
    const rec: ScheduledRec = {
      id: state.ids.next(),
      server_id: ch.server_id,
      channel_id: ch.id,
      author_id: user.id,
      content,
      send_at: new Date(at).toISOString(),
      cancel: () => {},
    };
    rec.cancel = runAt(at, () => {
      if (!state.scheduled.delete(rec.id) || ctx.state !== state) return;
      // rights are checked again at delivery: the author may have left or been restricted meanwhile
      const channel = state.community.channels.get(rec.channel_id);
      if (mayStillPost(state, channel, rec.author_id)) postMessage(state, channel, rec.author_id, { content: rec.content });
    });
    state.scheduled.set(rec.id, rec);
    return reply.status(201).send(scheduledView(rec));
  });

  app.delete('/scheduled/:id', async (req, reply) => {
    const user = currentUser(ctx, req);
    const rec = st().scheduled.get(params(req).id!);
    if (!rec || rec.author_id !== user.id) throw fail(404, 'Message programmé introuvable');
    rec.cancel();
    st().scheduled.delete(rec.id);
    return reply.status(204).send();
  });
}
