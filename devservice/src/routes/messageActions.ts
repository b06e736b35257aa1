import type { FastifyInstance } from 'fastify';
import { canIn, canSeeChannel } from '../domain/access.js';
import { messageView, postMessage, sweepExpired, type MessageRec } from '../domain/chat.js';
import { dmMessageView, isParticipant, type DmMessageRec } from '../domain/dms.js';
import { groupMessageView, isGroupMember, type GroupMessageRec } from '../domain/groups.js';
import { fail } from '../domain/errors.js';
import { REPORT_REASONS, type ReminderRec } from '../domain/messageExtras.js';
import { PERM } from '../domain/permissions.js';
import { reminderDue } from '../domain/reminders.js';
import { runAt } from '../domain/scheduled.js';
import type { State } from '../domain/state.js';
import { uploadOfUrl } from '../domain/uploads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';

const MAX_COMMENT = 500;
/** Reminders further out than a year are a typo, not a plan. */
const MAX_REMIND_MS = 366 * 86_400_000;

/** A few common words, so the fake translation reads as one; anything else is kept as it is. */
const WORDS: Record<string, string> = {
  hello: 'bonjour',
  hi: 'salut',
  thanks: 'merci',
  thank: 'merci',
  you: 'toi',
  yes: 'oui',
  no: 'non',
  good: 'bon',
  morning: 'matin',
  night: 'nuit',
  coffee: 'café',
  the: 'le',
  is: 'est',
  ready: 'prêt',
  everyone: 'tout le monde',
  world: 'monde',
  and: 'et',
  see: 'voir',
  tomorrow: 'demain',
};

export function fakeTranslate(text: string): string {
  return text.replace(/\p{L}+/gu, (w) => {
    const t = WORDS[w.toLowerCase()];
    if (!t) return w;
    return w[0] === w[0]!.toUpperCase() ? t[0]!.toUpperCase() + t.slice(1) : t;
  });
}

/** What a reader does with one message, by its id: save, translate, forward, remind, report, read its edits. */
export function messageActionRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const ex = () => ctx.state.extras;

  /** The message, for those who see its channel or take part in its conversation. */
  const readable = (mid: string | undefined, userId: string): Readable => {
    const found = readableBy(st(), mid ?? '', userId);
    if (!found) throw fail(404, 'Message introuvable');
    return found;
  };

  app.post('/saved', async (req, reply) => {
    const user = currentUser(ctx, req);
    const body = bodyOf(req);
    if (typeof body.message_id !== 'string') throw fail(400, 'Message requis');
    const found = readable(body.message_id, user.id);
    const msg = found.msg;
    const place = found.kind === 'channel' ? { channel_id: found.msg.channel_id, server_id: found.msg.server_id } : { channel_id: conversationOf(found), server_id: null };
    const list = ex().saved.get(user.id) ?? [];
    if (!list.some((s) => s.message_id === msg.id)) {
      list.push({ message_id: msg.id, ...place, saved_at: new Date().toISOString() });
      ex().saved.set(user.id, list);
    }
    return reply.status(201).send({ message_id: msg.id });
  });

  app.get('/saved', async (req) => {
    const user = currentUser(ctx, req);
    return (ex().saved.get(user.id) ?? [])
      .flatMap((s) => {
        const found = readableBy(st(), s.message_id, user.id);
        if (!found) return [];
        const v = viewOf(st(), found, user.id);
        const ch = s.server_id ? st().community.channels.get(s.channel_id) : undefined;
        return [
          {
            id: `${user.id}:${s.message_id}`,
            message_id: s.message_id,
            channel_id: s.channel_id,
            server_id: s.server_id,
            server_name: s.server_id ? (st().community.servers.get(s.server_id)?.name ?? null) : null,
            channel_name: ch?.name ?? null,
            author_username: v.author_username,
            author_avatar: v.author_avatar,
            content: v.content,
            created_at: v.created_at,
            saved_at: s.saved_at,
            attachments: v.attachments.map((a) => ({ url: a.url, filename: a.filename, content_type: a.content_type, size: a.size })),
          },
        ];
      })
      .reverse();
  });

  app.delete('/saved/:mid', async (req) => {
    const user = currentUser(ctx, req);
    const list = ex().saved.get(user.id) ?? [];
    const i = list.findIndex((s) => s.message_id === params(req).mid);
    if (i < 0) throw fail(404, 'Message introuvable');
    list.splice(i, 1);
    return { ok: true };
  });

  app.post('/messages/:mid/translate', async (req) => {
    const user = currentUser(ctx, req);
    const { msg } = readable(params(req).mid, user.id);
    const lang = bodyOf(req).target_lang;
    if (typeof lang !== 'string' || !/^[a-z]{2}$/.test(lang)) throw fail(400, 'Langue invalide');
    if (!msg.content) throw fail(400, 'Rien à traduire');
    return { translated: lang === 'fr' ? fakeTranslate(msg.content) : msg.content, target_lang: lang };
  });

  app.post('/messages/:mid/forward', async (req, reply) => {
    const user = currentUser(ctx, req);
    const found = readable(params(req).mid, user.id);
    const msg = found.msg;
    const target = st().community.channels.get(String(bodyOf(req).channel_id ?? ''));
    if (!target || !canSeeChannel(st(), user.id, target.id)) throw fail(404, 'Canal introuvable');
    if (target.type !== 'text') throw fail(400, 'Ce canal ne reçoit pas de messages');
    if (target.archived) throw fail(403, 'Ce canal est archivé');
    if (!canIn(st(), target, user.id, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
    if (!msg.content && msg.attachments.length === 0) throw fail(400, 'Message vide');
    // the files go along: whoever sees the target channel may fetch them
    for (const a of msg.attachments) uploadOfUrl(st().uploads, a.url)?.channels.add(target.id);
    const { view } = postMessage(st(), target, user.id, {
      content: msg.content,
      attachments: msg.attachments.map((a) => ({ ...a })),
      forward_from_id: msg.id,
      forward_from_author_id: found.kind === 'channel' ? found.msg.author_id : found.msg.sender_id,
    });
    return reply.status(201).send(view);
  });

  app.post('/messages/:mid/remind', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { msg } = readable(params(req).mid, user.id);
    const raw = bodyOf(req).remind_at;
    const at = typeof raw === 'string' ? Date.parse(raw) : NaN;
    if (!Number.isFinite(at)) throw fail(400, 'Date invalide');
    if (at <= Date.now()) throw fail(400, 'La date doit être dans le futur');
    if (at - Date.now() > MAX_REMIND_MS) throw fail(400, 'Date trop lointaine');
    const state = st();
    const rec: ReminderRec = { id: String(ex().reminders.length + 1), user_id: user.id, message_id: msg.id, remind_at: new Date(at).toISOString() };
    ex().reminders.push(rec);
    rec.cancel = runAt(at, () => {
      if (ctx.state !== state) return;
      // the text as it is now, and only while the owner may still read the message
      const now = readableBy(state, rec.message_id, rec.user_id);
      reminderDue(rec, now?.msg.content, (uid) => (ctx.gateway?.connections.get(uid)?.size ?? 0) > 0);
    });
    return reply.status(201).send({ id: rec.id, user_id: rec.user_id, message_id: rec.message_id, remind_at: rec.remind_at });
  });

  app.post('/messages/:mid/report', async (req, reply) => {
    const user = currentUser(ctx, req);
    // The dialog shows `message`; `error` keeps the service's convention.
    const refuse = (status: number, text: string) => fail(status, text, { message: text });
    const found = readableBy(st(), params(req).mid ?? '', user.id);
    if (found?.kind !== 'channel') throw refuse(404, 'Message introuvable');
    const msg = found.msg;
    if (msg.author_id === user.id) throw refuse(400, 'Tu ne peux pas signaler ton propre message');
    const body = bodyOf(req);
    if (!REPORT_REASONS.includes(body.reason as (typeof REPORT_REASONS)[number])) throw refuse(400, 'Raison invalide');
    const comment = body.comment;
    if (comment !== undefined && comment !== null && typeof comment !== 'string') throw refuse(400, 'Commentaire invalide');
    if (typeof comment === 'string' && comment.length > MAX_COMMENT) throw refuse(400, `Commentaire trop long (${MAX_COMMENT} caractères maximum)`);
    if (ex().reports.some((r) => r.reporter_id === user.id && r.message_id === msg.id)) throw refuse(409, 'Tu as déjà signalé ce message');
    const rec = {
      id: String(ex().reports.length + 1),
      reporter_id: user.id,
      message_id: msg.id,
      server_id: msg.server_id,
      channel_id: msg.channel_id,
      author_id: msg.author_id,
      status: 'pending' as const,
      reason: body.reason as string,
      comment: typeof comment === 'string' && comment.trim() ? comment.trim() : null,
      created_at: new Date().toISOString(),
    };
    ex().reports.push(rec);
    return reply.status(201).send({ id: rec.id });
  });

  app.get('/messages/:mid/edits', async (req) => {
    const user = currentUser(ctx, req);
    const { msg } = readable(params(req).mid, user.id);
    return st().chat.edits.get(msg.id) ?? [];
  });
}

type Readable = { kind: 'channel'; msg: MessageRec } | { kind: 'dm'; msg: DmMessageRec } | { kind: 'group'; msg: GroupMessageRec };

/** The direct or group conversation a message belongs to. */
const conversationOf = (found: Exclude<Readable, { kind: 'channel' }>) => (found.kind === 'dm' ? found.msg.dm_id : found.msg.group_id);

/** A channel message for those who see its channel, a direct or group message for its conversation's members; nothing otherwise. */
export function readableBy(state: State, mid: string, userId: string): Readable | undefined {
  const msg = state.chat.byId.get(mid);
  if (msg) {
    sweepExpired(state, msg.channel_id);
    return state.chat.byId.has(msg.id) && canSeeChannel(state, userId, msg.channel_id) ? { kind: 'channel', msg } : undefined;
  }
  const dmMsg = state.dms.messageById.get(mid);
  if (dmMsg) return isParticipant(state, dmMsg.dm_id, userId) ? { kind: 'dm', msg: dmMsg } : undefined;
  const groupMsg = state.groups.messageById.get(mid);
  return groupMsg && isGroupMember(state, groupMsg.group_id, userId) ? { kind: 'group', msg: groupMsg } : undefined;
}

/** A conversation's message carries the channel message's author fields too, so a list of both reads the same. */
function viewOf(state: State, found: Readable, viewerId: string) {
  if (found.kind === 'channel') return messageView(state, found.msg, viewerId);
  const v = found.kind === 'dm' ? dmMessageView(state, found.msg, viewerId) : groupMessageView(state, found.msg, viewerId);
  return { ...v, channel_id: conversationOf(found), server_id: null, author_id: v.sender_id, author_username: v.sender_username, author_avatar: v.sender_avatar };
}
