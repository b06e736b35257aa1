import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { canAnyIn, canSeeChannel, channelOfServer, requirePost } from '../domain/access.js';
import { channelMessages, messageView, postMessage, recordEdit, removeMessage, sweepExpired, type MessageRec } from '../domain/chat.js';
import type { ChannelRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { recordActivity } from '../domain/activity.js';
import { automodOf, recordAudit } from '../domain/moderation.js';
import { enforceAutomod } from '../domain/moderationAutomod.js';
import { publishToChannel } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';

export const MAX_LENGTH = 4000;
const PAGE = 50;
const MAX_PAGE = 100;
/** Longest ephemeral lifetime accepted: seven days. */
const MAX_EXPIRY_SECONDS = 7 * 86_400;

function limitOf(raw: string | undefined): number {
  if (raw === undefined) return PAGE;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < 1) throw fail(400, 'Limite invalide');
  return Math.min(n, MAX_PAGE);
}

function contentOf(v: unknown): string | null {
  if (v === undefined || v === null) return null;
  if (typeof v !== 'string') throw fail(400, 'Contenu invalide');
  if (v.trim().length > MAX_LENGTH) throw fail(400, `Message trop long (${MAX_LENGTH} caractères maximum)`);
  return v.trim() ? v : null;
}

/** Unicode emoji or a custom emoji name: short, printable, no path characters. */
function emojiOf(raw: string | undefined): string {
  const e = (raw ?? '').trim();
  if (!e || e.length > 64 || /[\s/\\<>]/.test(e)) throw fail(400, 'Emoji invalide');
  return e;
}

/** A channel's messages: pages, sending, edits, deletion, pins and reactions. */
export function messageRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  const channelOf = (req: FastifyRequest, userId: string): ChannelRec => {
    const { sid, cid } = params(req);
    return channelOfServer(st(), sid!, cid!, userId);
  };
  const messageOf = (req: FastifyRequest, ch: ChannelRec): MessageRec => {
    sweepExpired(st(), ch.id);
    const msg = st().chat.byId.get(params(req).mid!);
    if (!msg || msg.channel_id !== ch.id) throw fail(404, 'Message introuvable');
    return msg;
  };
  // Rights here are the channel's: its overrides apply.
  const may = (ch: ChannelRec, userId: string, ...bits: number[]) => canAnyIn(st(), ch, userId, ...bits);

  app.get('/servers/:sid/channels/:cid/messages', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    sweepExpired(st(), ch.id);
    const list = channelMessages(st(), ch.id);
    const q = query(req);
    const limit = limitOf(q.limit);
    let page: MessageRec[];
    if (q.around !== undefined) {
      const i = list.findIndex((m) => m.id === q.around);
      if (i < 0) page = [];
      else {
        const from = Math.max(0, i - Math.floor(limit / 2));
        page = list.slice(from, from + limit);
      }
    } else if (q.before !== undefined) {
      const i = list.findIndex((m) => m.id === q.before);
      if (i < 0) throw fail(404, 'Message introuvable');
      page = list.slice(Math.max(0, i - limit), i);
    } else page = list.slice(-limit);
    return page.map((m) => messageView(st(), m, user.id));
  });

  app.post('/servers/:sid/channels/:cid/messages', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    requirePost(st(), ch, user.id);
    const body = bodyOf(req);
    const content = contentOf(body.content);
    const hasAttachments = body.has_attachments === true;
    if (content === null && !hasAttachments) throw fail(400, 'Message vide');
    let reply_to: string | null = null;
    if (body.reply_to !== undefined && body.reply_to !== null) {
      const target = st().chat.byId.get(String(body.reply_to));
      if (!target || target.channel_id !== ch.id) throw fail(400, 'Message cité introuvable');
      reply_to = target.id;
    }
    let expires_at: string | null = null;
    if (body.expires_at_seconds !== undefined && body.expires_at_seconds !== null) {
      const s = body.expires_at_seconds;
      if (!Number.isInteger(s) || (s as number) < 1 || (s as number) > MAX_EXPIRY_SECONDS) throw fail(400, 'Durée invalide');
      expires_at = new Date(Date.now() + (s as number) * 1000).toISOString();
    }
    const slowKey = `${ch.id}:${user.id}`;
    if (ch.slowmode_delay > 0 && !may(ch, user.id, PERM.MANAGE_MESSAGES, PERM.MANAGE_CHANNELS)) {
      const last = st().chat.lastPost.get(slowKey);
      const wait = last === undefined ? 0 : Math.ceil((last + ch.slowmode_delay * 1000 - Date.now()) / 1000);
      if (wait > 0) throw fail(429, 'Mode lent actif', { retry_after: wait });
    }
    const recent = channelMessages(st(), ch.id)
      .filter((m) => m.author_id === user.id)
      .slice(-10)
      .map((m) => ({ at: Date.parse(m.created_at), content: m.content }));
    enforceAutomod(automodOf(st(), ch.server_id), content, recent, Date.now());
    st().chat.lastPost.set(slowKey, Date.now());
    const { view } = postMessage(st(), ch, user.id, { content, reply_to, expires_at }, hasAttachments);
    return reply.status(201).send(view);
  });

  app.patch('/servers/:sid/channels/:cid/messages/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    const msg = messageOf(req, ch);
    if (msg.author_id !== user.id) throw fail(403, 'Tu ne peux modifier que tes propres messages');
    const content = contentOf(bodyOf(req).content);
    if (content === null && msg.attachments.length === 0) throw fail(400, 'Message vide');
    const at = new Date().toISOString();
    if (content !== msg.content) recordEdit(st(), msg, at);
    msg.content = content;
    msg.edited_at = at;
    publishToChannel(ch.id, { type: 'MESSAGE_UPDATE', channel_id: ch.id, message_id: msg.id, content, edited_at: msg.edited_at });
    return { id: msg.id, content, edited_at: msg.edited_at };
  });

  app.delete('/servers/:sid/channels/:cid/messages/:mid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    const msg = messageOf(req, ch);
    if (msg.author_id !== user.id && !may(ch, user.id, PERM.MANAGE_MESSAGES)) throw fail(403, 'Permission refusée');
    removeMessage(st(), msg);
    // Only a moderator's deletion of someone else's message is moderation.
    if (msg.author_id !== user.id) {
      const author = st().users.byId.get(msg.author_id)?.username ?? null;
      recordAudit(st(), ch.server_id, user.id, 'MESSAGE_DELETE', { target_id: msg.author_id, target_name: author, details: { canal: `#${ch.name}` } });
    }
    publishToChannel(ch.id, { type: 'MESSAGE_DELETE', channel_id: ch.id, message_id: msg.id });
    return reply.status(204).send();
  });

  const setPin = (pinned: boolean) => async (req: FastifyRequest, reply: FastifyReply) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    const msg = messageOf(req, ch);
    if (!may(ch, user.id, PERM.MANAGE_PINS, PERM.MANAGE_MESSAGES)) throw fail(403, 'Permission refusée');
    if (msg.pinned !== pinned) {
      msg.pinned = pinned;
      const author = st().users.byId.get(msg.author_id)?.username ?? null;
      recordAudit(st(), ch.server_id, user.id, pinned ? 'MESSAGE_PIN' : 'MESSAGE_UNPIN', { target_id: msg.id, target_name: author, details: { canal: `#${ch.name}` } });
      if (pinned) recordActivity(st(), { type: 'message_pin', actor_id: user.id, server_id: ch.server_id, channel_id: ch.id });
      publishToChannel(ch.id, { type: 'MESSAGE_PIN_UPDATE', channel_id: ch.id, message_id: msg.id, pinned });
    }
    return reply.status(204).send();
  };
  app.post('/servers/:sid/channels/:cid/messages/:mid/pin', setPin(true));
  app.delete('/servers/:sid/channels/:cid/messages/:mid/pin', setPin(false));

  app.get('/servers/:sid/channels/:cid/pins', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    sweepExpired(st(), ch.id);
    return channelMessages(st(), ch.id)
      .filter((m) => m.pinned)
      .reverse()
      .map((m) => messageView(st(), m, user.id));
  });

  app.put('/servers/:sid/channels/:cid/messages/:mid/reactions/:emoji', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    const msg = messageOf(req, ch);
    if (!may(ch, user.id, PERM.ADD_REACTIONS)) throw fail(403, 'Permission refusée');
    const emoji = emojiOf(params(req).emoji);
    let users = msg.reactions.get(emoji);
    if (!users) {
      if (msg.reactions.size >= 20) throw fail(400, 'Trop de réactions différentes sur ce message');
      msg.reactions.set(emoji, (users = new Set()));
    }
    if (!users.has(user.id)) {
      users.add(user.id);
      publishToChannel(ch.id, { type: 'REACTION_ADD', channel_id: ch.id, message_id: msg.id, emoji, user_id: user.id });
    }
    return reply.status(204).send();
  });

  app.delete('/servers/:sid/channels/:cid/messages/:mid/reactions/:emoji', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOf(req, user.id);
    const msg = messageOf(req, ch);
    const emoji = emojiOf(params(req).emoji);
    const users = msg.reactions.get(emoji);
    if (users?.delete(user.id)) {
      if (users.size === 0) msg.reactions.delete(emoji);
      publishToChannel(ch.id, { type: 'REACTION_REMOVE', channel_id: ch.id, message_id: msg.id, emoji, user_id: user.id });
    }
    return reply.status(204).send();
  });

  app.get('/reactions', async (req) => {
    const user = currentUser(ctx, req);
    const q = query(req);
    const msg = st().chat.byId.get(q.message_id ?? '');
    if (!msg || !canSeeChannel(st(), user.id, msg.channel_id)) throw fail(404, 'Message introuvable');
    const ids = [...(msg.reactions.get(q.emoji ?? '') ?? [])];
    return {
      users: ids.map((id) => {
        const u = st().users.byId.get(id);
        return { user_id: id, username: u?.username ?? 'inconnu', avatar: u?.avatar ?? null };
      }),
    };
  });
}
