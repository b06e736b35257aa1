import type { FastifyInstance, FastifyRequest } from 'fastify';
import {
  addDmMessage,
  dmForParticipant,
  dmMessageIn,
  dmMessages,
  dmMessageView,
  dmsOf,
  dmUnread,
  markDmRead,
  MAX_DM_LENGTH,
  openDm,
  otherParticipant,
  pinsOf,
  prefsOf,
  removeDmMessage,
  requireWritable,
  setDmPin,
  setPrefs,
  toggleDmReaction,
  type DmMessageRec,
  type DmRec,
} from '../domain/dms.js';
import { recordEdit } from '../domain/chat.js';
import { replyTargetId } from '../domain/conversationMessages.js';
import { fail } from '../domain/errors.js';
import { groupMessages, groupPrefsOf, groupsOf, groupUnread, isGroupMember, setGroupPrefs, type GroupRec } from '../domain/groups.js';
import { publish } from '../domain/events.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';
import { liveStatus } from './friends.js';
import { receiveAttachments } from './uploads.js';

const PAGE = 50;
const MAX_PAGE = 100;

export function limitOf(raw: string | undefined): number {
  if (raw === undefined) return PAGE;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < 1) throw fail(400, 'Limite invalide');
  return Math.min(n, MAX_PAGE);
}

export function emojiOf(raw: string | undefined): string {
  const e = (raw ?? '').trim();
  if (!e || e.length > 64 || /[\s/\\<>]/.test(e)) throw fail(400, 'Emoji invalide');
  return e;
}

/** Text of a message: a string (empty allowed here, the caller decides), at most the channel limit. */
export function contentOf(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v !== 'string') throw fail(400, 'Contenu invalide');
  if (v.trim().length > MAX_DM_LENGTH) throw fail(400, `Message trop long (${MAX_DM_LENGTH} caractères maximum)`);
  return v.trim() ? v : '';
}

/** A page of history: around a message (empty when unknown), before one (404 when unknown), else the latest. */
export function pageOf<T extends { id: string }>(list: T[], q: Record<string, string | undefined>): T[] {
  const limit = limitOf(q.limit);
  if (q.around !== undefined) {
    const i = list.findIndex((m) => m.id === q.around);
    const from = Math.max(0, i - Math.floor(limit / 2));
    return i < 0 ? [] : list.slice(from, from + limit);
  }
  if (q.before !== undefined) {
    const i = list.findIndex((m) => m.id === q.before);
    if (i < 0) throw fail(404, 'Message introuvable');
    return list.slice(Math.max(0, i - limit), i);
  }
  return list.slice(-limit);
}

/** Direct conversations: the list, opening one, messages, pins, reactions, settings and read marks. */
export function dmRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const dmOf = (req: FastifyRequest, userId: string): DmRec => dmForParticipant(st(), params(req).id ?? '', userId);
  const messageOf = (req: FastifyRequest, dm: DmRec): DmMessageRec => dmMessageIn(st(), dm, params(req).mid ?? '');
  const both = (dm: DmRec) => dm.user_ids;

  const listEntry = (dm: DmRec, userId: string) => {
    const other = st().users.byId.get(otherParticipant(dm, userId));
    const last = dmMessages(st(), dm.id).at(-1);
    const prefs = prefsOf(st(), dm.id, userId);
    return {
      id: dm.id,
      is_group: false,
      is_archived: prefs.archived,
      is_muted: prefs.muted,
      other_user_id: other?.id ?? null,
      username: other?.username ?? 'Utilisateur',
      discriminator: other?.discriminator ?? '0000',
      avatar: other?.avatar ?? null,
      status: other ? liveStatus(ctx, other) : 'offline',
      last_message_at: last?.created_at,
      last_message_content: last ? last.content : null,
      last_message_author: last ? (st().users.byId.get(last.sender_id)?.username ?? 'Utilisateur') : null,
      unread_count: dmUnread(st(), dm.id, userId).length,
      created_at: dm.created_at,
    };
  };

  const groupEntry = (group: GroupRec, userId: string) => {
    const last = groupMessages(st(), group.id).at(-1);
    const prefs = groupPrefsOf(st(), group.id, userId);
    return {
      id: group.id,
      is_group: true,
      is_archived: prefs.archived,
      is_muted: prefs.muted,
      name: group.name,
      member_count: group.member_ids.length,
      owner_id: group.owner_id,
      last_message_at: last?.created_at,
      last_message_content: last ? last.content : null,
      last_message_author: last ? (st().users.byId.get(last.sender_id)?.username ?? 'Utilisateur') : null,
      unread_count: groupUnread(st(), group.id, userId).length,
      created_at: group.created_at,
    };
  };

  // Direct and group conversations together, most recent activity first.
  app.get('/dms', async (req) => {
    const user = currentUser(ctx, req);
    return [...dmsOf(st(), user.id).map((dm) => listEntry(dm, user.id)), ...groupsOf(st(), user.id).map((g) => groupEntry(g, user.id))]
      .sort((a, b) => (b.last_message_at ?? b.created_at).localeCompare(a.last_message_at ?? a.created_at));
  });

  app.post('/dms/:id', async (req, reply) => {
    const user = currentUser(ctx, req);
    const other = st().users.byId.get(params(req).id ?? '');
    if (!other) throw fail(404, 'Utilisateur introuvable');
    const { dm, created } = openDm(st(), user.id, other.id);
    return reply.status(created ? 201 : 200).send({ dm_id: dm.id, created });
  });

  app.get('/dms/:id/messages', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    return pageOf(dmMessages(st(), dm.id), query(req)).map((m) => dmMessageView(st(), m, user.id));
  });

  app.post('/dms/:id/messages', async (req, reply) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    requireWritable(st(), dm);
    const body = bodyOf(req);
    const content = contentOf(body.content);
    const hasAttachments = body.has_attachments === true;
    if (!content && !hasAttachments) throw fail(400, 'Message vide');
    const reply_to_id = replyTargetId(st().dms, 'dm_id', dm.id, body.reply_to);
    const msg = addDmMessage(st(), { dm_id: dm.id, sender_id: user.id, content, reply_to_id });
    // the sender has seen everything up to their own message
    markDmRead(st(), dm.id, user.id, Date.parse(msg.created_at));
    const view = dmMessageView(st(), msg, null);
    publish(both(dm), { type: 'DM_MESSAGE', dm_id: dm.id, message: view, pending_attachments: hasAttachments });
    return reply.status(201).send(view);
  });

  app.post('/dms/:id/messages/:mid/attachments', async (req, reply) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    const msg = messageOf(req, dm);
    if (msg.sender_id !== user.id) throw fail(403, 'Tu ne peux joindre des fichiers qu’à tes propres messages');
    requireWritable(st(), dm);
    const added = await receiveAttachments(req, st().uploads, dm.id);
    msg.attachments.push(...added);
    publish(both(dm), { type: 'DM_ATTACHMENT_ADDED', dm_id: dm.id, message_id: msg.id, attachments: added });
    return reply.status(201).send({ attachments: added });
  });

  app.patch('/dms/:id/messages/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    const msg = messageOf(req, dm);
    if (msg.sender_id !== user.id) throw fail(403, 'Tu ne peux modifier que tes propres messages');
    requireWritable(st(), dm);
    const content = contentOf(bodyOf(req).content);
    if (!content && msg.attachments.length === 0) throw fail(400, 'Message vide');
    const editedAt = new Date().toISOString();
    recordEdit(st(), { id: msg.id, content: msg.content }, editedAt);
    msg.content = content;
    msg.edited_at = editedAt;
    publish(both(dm), { type: 'DM_MESSAGE_UPDATE', dm_id: dm.id, message_id: msg.id, content, edited_at: msg.edited_at });
    return { id: msg.id, content, edited_at: msg.edited_at };
  });

  app.delete('/dms/:id/messages/:mid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    const msg = messageOf(req, dm);
    if (msg.sender_id !== user.id) throw fail(403, 'Tu ne peux supprimer que tes propres messages');
    removeDmMessage(st(), msg);
    publish(both(dm), { type: 'DM_MESSAGE_DELETE', dm_id: dm.id, message_id: msg.id });
    return reply.status(204).send();
  });

  app.put('/dms/:id/messages/:mid/reactions/:emoji', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    const msg = messageOf(req, dm);
    requireWritable(st(), dm);
    const emoji = emojiOf(params(req).emoji);
    const added = toggleDmReaction(msg, user.id, emoji);
    publish(both(dm), { type: 'DM_REACTION_TOGGLE', dm_id: dm.id, message_id: msg.id, emoji, user_id: user.id, added });
    return { added };
  });

  app.get('/dms/:id/pins', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    return pinsOf(st(), dm.id).flatMap((p) => {
      const m = st().dms.messageById.get(p.message_id);
      if (!m) return [];
      const sender = st().users.byId.get(m.sender_id);
      return [{ id: p.id, message_id: m.id, message: { sender_name: sender?.username ?? 'Utilisateur', content: m.content, created_at: m.created_at } }];
    });
  });

  const setPin = (pinned: boolean) => async (req: FastifyRequest) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    const msg = messageOf(req, dm);
    setDmPin(st(), msg, user.id, pinned);
    return { ok: true, pinned };
  };
  app.post('/dms/:id/pins/:mid', setPin(true));
  app.delete('/dms/:id/pins/:mid', setPin(false));

  app.post('/dms/:id/read', async (req) => {
    const user = currentUser(ctx, req);
    const dm = dmOf(req, user.id);
    markDmRead(st(), dm.id, user.id);
    publish([otherParticipant(dm, user.id)], { type: 'DM_READ', dm_id: dm.id, user_id: user.id, username: user.username, avatar: user.avatar });
    return { ok: true };
  });

  app.patch('/dms/:id/settings', async (req) => {
    const user = currentUser(ctx, req);
    // a group's mute and archive share the route of direct conversations
    const group = isGroupMember(st(), params(req).id ?? '', user.id) ? st().groups.byId.get(params(req).id!)! : null;
    const dm = group ?? dmOf(req, user.id);
    const body = bodyOf(req);
    const change: { muted?: boolean; archived?: boolean } = {};
    for (const key of ['muted', 'archived'] as const) {
      if (body[key] === undefined) continue;
      if (typeof body[key] !== 'boolean') throw fail(400, `Valeur ${key} invalide`);
      change[key] = body[key];
    }
    if (Object.keys(change).length === 0) throw fail(400, 'Aucun paramètre à changer');
    const prefs = group ? setGroupPrefs(st(), group.id, user.id, change) : setPrefs(st(), dm.id, user.id, change);
    return { id: dm.id, is_muted: prefs.muted, is_archived: prefs.archived };
  });
}
