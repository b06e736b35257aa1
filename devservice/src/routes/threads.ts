import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canIn, channelAudience, channelOfServer } from '../domain/access.js';
import type { ChannelRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { automodOf } from '../domain/moderation.js';
import { enforceAutomod } from '../domain/moderationAutomod.js';
import { publish } from '../domain/events.js';
import {
  MAX_THREAD_TITLE,
  THREAD_PERM,
  addThreadMessage,
  threadMessageView,
  threadView,
  threadsOf,
  toggleReaction,
  type ThreadRec,
} from '../domain/threads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { MAX_LENGTH } from './messages.js';

const THREADED = new Set(['text', 'announcement']);

/** Message text: a string of 1 to 4000 characters once trimmed. */
export function messageText(v: unknown, missing = 'Message vide'): string {
  if (typeof v !== 'string') throw fail(400, missing);
  const text = v.trim();
  if (!text) throw fail(400, missing);
  if (text.length > MAX_LENGTH) throw fail(400, `Message trop long (${MAX_LENGTH} caractères maximum)`);
  return text;
}

/** A reaction emoji from the path: one short, non-blank token. */
export function emojiOf(raw: string | undefined): string {
  const e = (raw ?? '').trim();
  if (!e || e.length > 64 || /\s/.test(e)) throw fail(400, 'Emoji invalide');
  return e;
}

/** Threads of text and announcement channels: list, creation, archive and lock, messages and reactions. */
export function threadRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  /** The channel for a member who may use threads; 404 for outsiders, 403 without the right. */
  const channel = (req: FastifyRequest, userId: string): ChannelRec => {
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, userId);
    if (!THREADED.has(ch.type)) throw fail(400, "Ce canal n'a pas de fils");
    if (!canIn(st(), ch, userId, THREAD_PERM.USE_THREADS)) throw fail(403, 'Permission refusée');
    return ch;
  };
  const thread = (req: FastifyRequest, userId: string): { ch: ChannelRec; t: ThreadRec } => {
    const ch = channel(req, userId);
    const t = st().threads.get(params(req).tid!);
    if (!t || t.channel_id !== ch.id) throw fail(404, 'Fil introuvable');
    return { ch, t };
  };
  const chOf = (t: ThreadRec) => st().community.channels.get(t.channel_id)!;
  const tell = (ch: ChannelRec, event: Record<string, unknown> & { type: string }) =>
    publish(channelAudience(st(), ch), { channel_id: ch.id, server_id: ch.server_id, ...event });
  const writable = (t: ThreadRec, userId: string) => {
    if (t.archived) throw fail(403, 'Ce fil est archivé');
    if (t.locked && !canIn(st(), chOf(t), userId, THREAD_PERM.MANAGE_THREADS)) throw fail(403, 'Ce fil est verrouillé');
    if (!canIn(st(), chOf(t), userId, THREAD_PERM.SEND_IN_THREADS)) throw fail(403, 'Permission refusée');
  };
  /** AutoMod applies in threads as in their channel; the author's recent replies there count for anti-spam. */
  const screen = (ch: ChannelRec, t: ThreadRec | null, userId: string, content: string) => {
    const recent = (t?.messages ?? []).filter((m) => m.author_id === userId).slice(-10).map((m) => ({ at: Date.parse(m.created_at), content: m.content }));
    enforceAutomod(automodOf(st(), ch.server_id), content, recent, Date.now());
  };
  const post = (ch: ChannelRec, t: ThreadRec, userId: string, content: string) => {
    const state = st();
    const m = { id: state.ids.next(), thread_id: t.id, author_id: userId, content, created_at: new Date().toISOString(), edited_at: null, reactions: new Map() };
    addThreadMessage(t, m, channelAudience(state, ch));
    tell(ch, { type: 'THREAD_MESSAGE', thread_id: t.id, parent_id: t.parent_message_id, message: threadMessageView(state.users, m, userId) });
    tell(ch, { type: 'THREAD_UPDATE', thread_id: t.id });
    return m;
  };

  app.get('/servers/:sid/channels/:cid/threads', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channel(req, user.id);
    return threadsOf(st().threads, ch.id).map((t) => threadView(st().users, t, user.id));
  });

  app.post('/servers/:sid/channels/:cid/threads', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channel(req, user.id);
    const state = st();
    if (!canIn(state, ch, user.id, THREAD_PERM.CREATE_PUBLIC_THREADS)) throw fail(403, 'Permission refusée');
    const body = bodyOf(req);
    if (body.title !== undefined && body.title !== null && typeof body.title !== 'string') throw fail(400, 'Titre invalide');
    const title = typeof body.title === 'string' ? body.title.trim() : '';
    if (title.length > MAX_THREAD_TITLE) throw fail(400, `Titre trop long (${MAX_THREAD_TITLE} caractères maximum)`);
    const first = messageText(body.first_message, 'Le premier message est requis');
    screen(ch, null, user.id, first);
    let parent: string | null = null;
    if (body.parent_message_id !== undefined && body.parent_message_id !== null) {
      const msg = state.chat.byId.get(String(body.parent_message_id));
      if (!msg || msg.channel_id !== ch.id) throw fail(404, 'Message introuvable');
      if ([...state.threads.values()].some((t) => t.parent_message_id === msg.id)) throw fail(409, 'Ce message a déjà un fil');
      parent = msg.id;
    }
    const now = new Date().toISOString();
    const t: ThreadRec = {
      id: state.ids.next(),
      server_id: ch.server_id,
      channel_id: ch.id,
      title: title || (parent ? (state.chat.byId.get(parent)?.content ?? '').trim().slice(0, MAX_THREAD_TITLE) || 'Nouveau fil' : 'Nouveau fil'),
      parent_message_id: parent,
      creator_id: user.id,
      created_at: now,
      last_activity: now,
      locked: false,
      archived: false,
      messages: [],
      unread: new Map(),
    };
    state.threads.set(t.id, t);
    tell(ch, { type: 'THREAD_CREATE', thread_id: t.id, thread: threadView(state.users, t, user.id) });
    post(ch, t, user.id, first);
    return reply.status(201).send({ thread: threadView(state.users, t, user.id) });
  });

  app.patch('/servers/:sid/channels/:cid/threads/:tid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t } = thread(req, user.id);
    const body = bodyOf(req);
    const changes: Partial<Pick<ThreadRec, 'archived' | 'locked' | 'title'>> = {};
    for (const k of ['archived', 'locked'] as const) {
      if (body[k] === undefined) continue;
      if (typeof body[k] !== 'boolean') throw fail(400, 'Valeur invalide');
      changes[k] = body[k] as boolean;
    }
    if (body.title !== undefined) {
      const title = typeof body.title === 'string' ? body.title.trim() : '';
      if (!title || title.length > MAX_THREAD_TITLE) throw fail(400, 'Titre invalide');
      changes.title = title;
    }
    if (Object.keys(changes).length === 0) throw fail(400, 'Rien à modifier');
    if (t.creator_id !== user.id && !canIn(st(), ch, user.id, THREAD_PERM.MANAGE_THREADS)) throw fail(403, 'Permission refusée');
    Object.assign(t, changes);
    tell(ch, { type: 'THREAD_UPDATE', thread_id: t.id });
    return threadView(st().users, t, user.id);
  });

  app.get('/servers/:sid/channels/:cid/threads/:tid/messages', async (req) => {
    const user = currentUser(ctx, req);
    const { t } = thread(req, user.id);
    t.unread.delete(user.id);
    return t.messages.map((m) => threadMessageView(st().users, m, user.id));
  });

  app.post('/servers/:sid/channels/:cid/threads/:tid/messages', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { ch, t } = thread(req, user.id);
    writable(t, user.id);
    const content = messageText(bodyOf(req).content);
    screen(ch, t, user.id, content);
    const m = post(ch, t, user.id, content);
    return reply.status(201).send(threadMessageView(st().users, m, user.id));
  });

  const ownMessage = (req: FastifyRequest, userId: string) => {
    const { ch, t } = thread(req, userId);
    const m = t.messages.find((x) => x.id === params(req).mid);
    if (!m) throw fail(404, 'Message introuvable');
    return { ch, t, m };
  };

  app.patch('/servers/:sid/channels/:cid/threads/:tid/messages/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t, m } = ownMessage(req, user.id);
    if (m.author_id !== user.id) throw fail(403, 'Tu ne peux modifier que tes propres messages');
    if (t.archived) throw fail(403, 'Ce fil est archivé');
    m.content = messageText(bodyOf(req).content);
    m.edited_at = new Date().toISOString();
    tell(ch, { type: 'THREAD_MESSAGE_EDIT', thread_id: t.id, message_id: m.id });
    return threadMessageView(st().users, m, user.id);
  });

  app.delete('/servers/:sid/channels/:cid/threads/:tid/messages/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t, m } = ownMessage(req, user.id);
    if (m.author_id !== user.id && !canIn(st(), ch, user.id, THREAD_PERM.MANAGE_THREADS)) throw fail(403, 'Permission refusée');
    t.messages.splice(t.messages.indexOf(m), 1);
    tell(ch, { type: 'THREAD_MESSAGE_DELETE', thread_id: t.id, message_id: m.id });
    return { ok: true };
  });

  app.put('/servers/:sid/channels/:cid/threads/:tid/messages/:mid/reactions/:emoji', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, t, m } = ownMessage(req, user.id);
    const emoji = emojiOf(params(req).emoji);
    toggleReaction(m.reactions, emoji, user.id);
    tell(ch, { type: 'THREAD_REACTION_TOGGLE', thread_id: t.id, message_id: m.id, emoji });
    return threadMessageView(st().users, m, user.id);
  });
}
