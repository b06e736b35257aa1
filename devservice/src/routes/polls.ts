import type { FastifyInstance } from 'fastify';
import { channelAudience, channelOfServer, requirePost } from '../domain/access.js';
import { postMessage } from '../domain/chat.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { pollEnded, pollView, type PollRec } from '../domain/polls.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

/** A poll travels as a channel message carrying its id. */
export function pollRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.post('/servers/:sid/channels/:cid/polls', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    requirePost(st(), ch, user.id);
    const body = bodyOf(req);
    const question = typeof body.question === 'string' ? body.question.trim() : '';
    if (!question) throw fail(400, 'Question requise');
    if (question.length > 300) throw fail(400, 'Question trop longue (300 caractères maximum)');
    if (!Array.isArray(body.options) || body.options.some((o) => typeof o !== 'string')) throw fail(400, 'Options invalides');
    const options = (body.options as string[]).map((o) => o.trim()).filter(Boolean);
    if (options.length < 2) throw fail(400, 'Au moins 2 options requises');
    if (options.length > 10) throw fail(400, '10 options au plus');
    if (options.some((o) => o.length > 100)) throw fail(400, 'Option trop longue (100 caractères maximum)');
    if (body.multiple_choice !== undefined && typeof body.multiple_choice !== 'boolean') throw fail(400, 'Choix multiple invalide');

    const state = st();
    const poll: PollRec = {
      id: state.ids.next(),
      server_id: ch.server_id,
      channel_id: ch.id,
      creator_id: user.id,
      question,
      multiple_choice: body.multiple_choice === true,
      ends_at: null,
      options: options.map((text) => ({ id: state.ids.next(), text, voters: new Set() })),
    };
    state.polls.set(poll.id, poll);
    const { msg } = postMessage(state, ch, user.id, { content: null, poll_id: poll.id });
    return reply.status(201).send({ ...pollView(poll, user.id), message_id: msg.id });
  });

  app.get('/servers/:sid/channels/:cid/polls/:pid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    const poll = st().polls.get(params(req).pid!);
    if (!poll || poll.channel_id !== ch.id) throw fail(404, 'Sondage introuvable');
    return pollView(poll, user.id);
  });

  const pollOf = (req: import('fastify').FastifyRequest, userId: string) => {
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, userId);
    const poll = st().polls.get(params(req).pid!);
    if (!poll || poll.channel_id !== ch.id) throw fail(404, 'Sondage introuvable');
    return { ch, poll };
  };

  // One vote per user: a multiple-choice poll takes several options in that one vote.
  app.post('/servers/:sid/channels/:cid/polls/:pid/vote', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, poll } = pollOf(req, user.id);
    if (pollEnded(poll)) throw fail(400, 'Ce sondage est terminé');
    const ids = bodyOf(req).option_ids;
    if (!Array.isArray(ids) || ids.length === 0 || ids.some((i) => typeof i !== 'string' && typeof i !== 'number')) throw fail(400, 'Options invalides');
    const chosen = [...new Set(ids.map(String))];
    if (!poll.multiple_choice && chosen.length > 1) throw fail(400, 'Une seule option possible');
    const options = chosen.map((id) => poll.options.find((o) => o.id === id));
    if (options.some((o) => !o)) throw fail(400, 'Option inconnue');
    if (poll.options.some((o) => o.voters.has(user.id))) throw fail(409, 'Tu as déjà voté');
    for (const o of options) o!.voters.add(user.id);
    publish(channelAudience(st(), ch), { type: 'POLL_VOTE', poll_id: poll.id, channel_id: poll.channel_id, server_id: poll.server_id });
    return pollView(poll, user.id);
  });

  app.post('/servers/:sid/channels/:cid/polls/:pid/close', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, poll } = pollOf(req, user.id);
    if (poll.creator_id !== user.id) throw fail(403, 'Seul le créateur peut terminer le sondage');
    if (pollEnded(poll)) throw fail(400, 'Ce sondage est terminé');
    poll.ends_at = new Date().toISOString();
    publish(channelAudience(st(), ch), { type: 'POLL_CLOSED', poll_id: poll.id, channel_id: poll.channel_id, server_id: poll.server_id });
    return pollView(poll, user.id);
  });
}
