import type { FastifyInstance, FastifyRequest } from 'fastify';
import { toggleDmReaction } from '../domain/dms.js';
import { replyTargetId } from '../domain/conversationMessages.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import {
  addGroupMember,
  addGroupMessage,
  createGroup,
  groupForMember,
  groupMessageIn,
  groupMessages,
  groupMessageView,
  groupName,
  groupPins,
  markGroupRead,
  removeGroupMember,
  removeGroupMessage,
  toggleGroupPin,
  type GroupMessageRec,
  type GroupRec,
} from '../domain/groups.js';
import type { State } from '../domain/state.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';
import { contentOf, emojiOf, pageOf } from './dms.js';
import { liveStatus } from './friends.js';
import { receiveAttachments } from './uploads.js';

const SEARCH_LIMIT = 25;

/** The group as its members see it. */
export function groupView(ctx: Ctx, group: GroupRec) {
  return {
    id: group.id,
    name: group.name,
    owner_id: group.owner_id,
    member_count: group.member_ids.length,
    members: group.member_ids.flatMap((id) => {
      const u = ctx.state.users.byId.get(id);
      return u ? [{ id: u.id, username: u.username, discriminator: u.discriminator, avatar: u.avatar, status: liveStatus(ctx, u) }] : [];
    }),
    created_at: group.created_at,
  };
}

/**
 * Takes a member out and tells everyone concerned, the member included: `GROUP_DM_MEMBER_LEAVE` when they
 * left, `GROUP_DM_MEMBER_REMOVE` when someone else took them out.
 */
export function takeOutOfGroup(state: State, group: GroupRec, userId: string, type: 'GROUP_DM_MEMBER_LEAVE' | 'GROUP_DM_MEMBER_REMOVE'): void {
  const before = [...group.member_ids];
  if (!removeGroupMember(state, group, userId)) throw fail(404, 'Membre introuvable');
  publish(before, { type, group_id: group.id, user_id: userId });
}

/** Group conversations: creation, the group, its messages, pins, search, renaming, members and read marks. */
export function groupRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const groupOf = (req: FastifyRequest, userId: string): GroupRec => groupForMember(st(), params(req).id ?? '', userId);
  const messageOf = (req: FastifyRequest, group: GroupRec): GroupMessageRec => groupMessageIn(st(), group, params(req).mid ?? '');
  const authorOnly = (msg: GroupMessageRec, userId: string, what: string) => {
    if (msg.sender_id !== userId) throw fail(403, `Tu ne peux ${what} que tes propres messages`);
  };

  app.post('/dms/group', async (req, reply) => {
    const user = currentUser(ctx, req);
    const body = bodyOf(req);
    const name = body.name === undefined || body.name === null ? undefined : groupName(body.name);
    const group = createGroup(st(), user.id, body.user_ids, name);
    publish(group.member_ids, { type: 'GROUP_DM_CREATE', group: groupView(ctx, group) });
    return reply.status(201).send({ dm_id: group.id, id: group.id });
  });

  app.get('/dms/groups/:id', async (req) => groupView(ctx, groupOf(req, currentUser(ctx, req).id)));

  app.get('/dms/groups/:id/messages', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    return pageOf(groupMessages(st(), group.id), query(req)).map((m) => groupMessageView(st(), m, user.id));
  });

  app.get('/dms/groups/:id/messages/search', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const q = (query(req).q ?? '').trim().toLowerCase();
    if (q.length < 2) return [];
    return groupMessages(st(), group.id)
      .filter((m) => m.content.toLowerCase().includes(q))
      .slice(-SEARCH_LIMIT)
      .reverse()
      .map((m) => {
        const { sender_username, ...view } = groupMessageView(st(), m, user.id);
        return { ...view, author_username: sender_username };
      });
  });

  app.post('/dms/groups/:id/messages', async (req, reply) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const body = bodyOf(req);
    const content = contentOf(body.content);
    const hasAttachments = body.has_attachments === true;
    if (!content && !hasAttachments) throw fail(400, 'Message vide');
    const reply_to_id = replyTargetId(st().groups, 'group_id', group.id, body.reply_to);
    const msg = addGroupMessage(st(), { group_id: group.id, sender_id: user.id, content, reply_to_id });
    markGroupRead(st(), group.id, user.id, Date.parse(msg.created_at));
    const view = groupMessageView(st(), msg, null);
    publish(group.member_ids, { type: 'GROUP_DM_MESSAGE', group_id: group.id, message: view, pending_attachments: hasAttachments });
    return reply.status(201).send({ ...view, message_id: view.id });
  });

  app.post('/dms/groups/:id/messages/:mid/attachments', async (req, reply) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const msg = messageOf(req, group);
    if (msg.sender_id !== user.id) throw fail(403, 'Tu ne peux joindre des fichiers qu’à tes propres messages');
    const added = await receiveAttachments(req, st().uploads, group.id);
    msg.attachments.push(...added);
    publish(group.member_ids, { type: 'GROUP_DM_ATTACHMENT_ADDED', group_id: group.id, message_id: msg.id, attachments: added });
    return reply.status(201).send({ attachments: added });
  });

  app.patch('/dms/groups/:id/messages/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const msg = messageOf(req, group);
    authorOnly(msg, user.id, 'modifier');
    const content = contentOf(bodyOf(req).content);
    if (!content && msg.attachments.length === 0) throw fail(400, 'Message vide');
    msg.content = content;
    msg.edited_at = new Date().toISOString();
    publish(group.member_ids, { type: 'GROUP_DM_MESSAGE_EDIT', group_id: group.id, message_id: msg.id, content, edited_at: msg.edited_at });
    return { id: msg.id, content, edited_at: msg.edited_at };
  });

  app.delete('/dms/groups/:id/messages/:mid', async (req, reply) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const msg = messageOf(req, group);
    authorOnly(msg, user.id, 'supprimer');
    removeGroupMessage(st(), msg);
    publish(group.member_ids, { type: 'GROUP_DM_MESSAGE_DELETE', group_id: group.id, message_id: msg.id });
    return reply.status(204).send();
  });

  app.put('/dms/groups/:id/messages/:mid/reactions/:emoji', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const msg = messageOf(req, group);
    const emoji = emojiOf(params(req).emoji);
    const added = toggleDmReaction(msg, user.id, emoji);
    publish(group.member_ids, { type: 'GROUP_DM_REACTION_TOGGLE', group_id: group.id, message_id: msg.id, emoji, user_id: user.id, added });
    return { added };
  });

  app.put('/dms/groups/:id/messages/:mid/pin', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const msg = messageOf(req, group);
    const pinned = toggleGroupPin(st(), msg);
    publish(group.member_ids, { type: 'GROUP_DM_PIN_TOGGLE', group_id: group.id, message_id: msg.id, pinned });
    return { pinned };
  });

  app.get('/dms/groups/:id/pins', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    return groupPins(st(), group.id).map((m) => groupMessageView(st(), m, user.id));
  });

  app.post('/dms/groups/:id/read', async (req) => {
    const user = currentUser(ctx, req);
    markGroupRead(st(), groupOf(req, user.id).id, user.id);
    return { ok: true };
  });

  app.patch('/dms/groups/:id/rename', async (req) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    group.name = groupName(bodyOf(req).name);
    publish(group.member_ids, { type: 'GROUP_DM_RENAME', group_id: group.id, name: group.name });
    return { id: group.id, name: group.name };
  });

  app.post('/dms/groups/:id/members', async (req, reply) => {
    const user = currentUser(ctx, req);
    const group = groupOf(req, user.id);
    const raw = bodyOf(req).user_id;
    const id = typeof raw === 'string' || typeof raw === 'number' ? String(raw) : '';
    if (!id) throw fail(400, 'user_id attendu');
    addGroupMember(st(), group, id);
    const added = st().users.byId.get(id)!;
    publish(group.member_ids, { type: 'GROUP_DM_MEMBER_ADD', group_id: group.id, user_id: id, username: added.username });
    return reply.status(201).send(groupView(ctx, group));
  });

  app.post('/dms/groups/:id/leave', async (req) => {
    const user = currentUser(ctx, req);
    takeOutOfGroup(st(), groupOf(req, user.id), user.id, 'GROUP_DM_MEMBER_LEAVE');
    return { ok: true };
  });
}
