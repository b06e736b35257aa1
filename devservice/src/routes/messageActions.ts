import type { FastifyInstance } from 'fastify';
import { can } from '../domain/access.js';
import { messageView, postMessage, sweepExpired, type MessageRec } from '../domain/chat.js';
import { isMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { REPORT_REASONS } from '../domain/messageExtras.js';
import { PERM } from '../domain/permissions.js';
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

  /** The message, for a member of its server. */
  const readable = (mid: string | undefined, userId: string): MessageRec => {
    const msg = st().chat.byId.get(mid ?? '');
    if (msg) sweepExpired(st(), msg.channel_id);
    if (!msg || !st().chat.byId.has(msg.id) || !isMember(st(), msg.server_id, userId)) throw fail(404, 'Message introuvable');
    return msg;
  };

  app.post('/saved', async (req, reply) => {
    const user = currentUser(ctx, req);
    const body = bodyOf(req);
    if (typeof body.message_id !== 'string') throw fail(400, 'Message requis');
    const msg = readable(body.message_id, user.id);
    const list = ex().saved.get(user.id) ?? [];
    if (!list.some((s) => s.message_id === msg.id)) {
      list.push({ message_id: msg.id, channel_id: msg.channel_id, server_id: msg.server_id, saved_at: new Date().toISOString() });
      ex().saved.set(user.id, list);
    }
    return reply.status(201).send({ message_id: msg.id });
  });

  app.get('/saved', async (req) => {
    const user = currentUser(ctx, req);
    return (ex().saved.get(user.id) ?? [])
      .filter((s) => st().chat.byId.has(s.message_id))
      .map((s) => ({ ...s, message: messageView(st(), st().chat.byId.get(s.message_id)!, user.id) }))
      .reverse();
  });

  app.post('/messages/:mid/translate', async (req) => {
    const user = currentUser(ctx, req);
    const msg = readable(params(req).mid, user.id);
    const lang = bodyOf(req).target_lang;
    if (typeof lang !== 'string' || !/^[a-z]{2}$/.test(lang)) throw fail(400, 'Langue invalide');
    if (!msg.content) throw fail(400, 'Rien à traduire');
    return { translated: lang === 'fr' ? fakeTranslate(msg.content) : msg.content, target_lang: lang };
  });

  app.post('/messages/:mid/forward', async (req, reply) => {
    const user = currentUser(ctx, req);
    const msg = readable(params(req).mid, user.id);
    const target = st().community.channels.get(String(bodyOf(req).channel_id ?? ''));
    if (!target || !isMember(st(), target.server_id, user.id)) throw fail(404, 'Canal introuvable');
    if (target.type !== 'text') throw fail(400, 'Ce canal ne reçoit pas de messages');
    if (target.archived) throw fail(403, 'Ce canal est archivé');
    if (!can(st(), target.server_id, user.id, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
    if (!msg.content && msg.attachments.length === 0) throw fail(400, 'Message vide');
    // the files go along: whoever sees the target channel may fetch them
    for (const a of msg.attachments) uploadOfUrl(st().uploads, a.url)?.channels.add(target.id);
    const { view } = postMessage(st(), target, user.id, {
      content: msg.content,
      attachments: msg.attachments.map((a) => ({ ...a })),
      forward_from_id: msg.id,
    });
    return reply.status(201).send(view);
  });

  app.post('/messages/:mid/remind', async (req, reply) => {
    const user = currentUser(ctx, req);
    const msg = readable(params(req).mid, user.id);
    const raw = bodyOf(req).remind_at;
    const at = typeof raw === 'string' ? Date.parse(raw) : NaN;
    if (!Number.isFinite(at)) throw fail(400, 'Date invalide');
    if (at <= Date.now()) throw fail(400, 'La date doit être dans le futur');
    if (at - Date.now() > MAX_REMIND_MS) throw fail(400, 'Date trop lointaine');
    const rec = { id: String(ex().reminders.length + 1), user_id: user.id, message_id: msg.id, remind_at: new Date(at).toISOString() };
    ex().reminders.push(rec);
    return reply.status(201).send(rec);
  });

  app.post('/messages/:mid/report', async (req, reply) => {
    const user = currentUser(ctx, req);
    // The dialog shows `message`; `error` keeps the service's convention.
    const refuse = (status: number, text: string) => fail(status, text, { message: text });
    const msg = st().chat.byId.get(params(req).mid ?? '');
    if (!msg || !isMember(st(), msg.server_id, user.id)) throw refuse(404, 'Message introuvable');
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
      reason: body.reason as string,
      comment: typeof comment === 'string' && comment.trim() ? comment.trim() : null,
      created_at: new Date().toISOString(),
    };
    ex().reports.push(rec);
    return reply.status(201).send({ id: rec.id });
  });

  app.get('/messages/:mid/edits', async (req) => {
    const user = currentUser(ctx, req);
    const msg = readable(params(req).mid, user.id);
    return st().chat.edits.get(msg.id) ?? [];
  });
}
