import type { FastifyInstance } from 'fastify';
import { channelOfServer } from '../domain/access.js';
import { channelMessages, messageView, sweepExpired } from '../domain/chat.js';
import { dmForParticipant, dmMessages, dmMessageView } from '../domain/dms.js';
import { fail } from '../domain/errors.js';
import { checkQuery, searchTexts } from '../domain/search.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { params, query } from '../http/request.js';

function queryOf(raw: unknown): string {
  const checked = checkQuery(raw);
  if ('error' in checked) throw fail(400, checked.error);
  return checked.q;
}

/** Search in one channel or direct conversation, for those who may read it (404 for anyone else). */
export function searchRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.get('/servers/:sid/channels/:cid/messages/search', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    const q = queryOf(query(req).q);
    sweepExpired(st(), ch.id);
    return searchTexts(channelMessages(st(), ch.id), q, (m) => m.content, (m) => m.created_at).map((m) => messageView(st(), m, user.id));
  });

  app.get('/dms/:id/messages/search', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmForParticipant(st(), params(req).id!, user.id);
    const q = queryOf(query(req).q);
    return searchTexts(dmMessages(st(), dm.id), q, (m) => m.content, (m) => m.created_at).map((m) => {
      const v = dmMessageView(st(), m, user.id);
      // the search panel reads the channel message fields
      return { ...v, author_id: v.sender_id, author_username: v.sender_username, author_avatar: v.sender_avatar };
    });
  });
}
