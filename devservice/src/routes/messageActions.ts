import type { FastifyInstance } from 'fastify';
import { currentUser, fail, type Ctx } from '../context.js';
import { publish } from '../events.js';
import { can, channelsOf, isMember, memberIds, membersOf, rolesOf, serverForMember } from '../community.js';
import { addMessage, messageView, sweepExpired, type MessageRec } from '../chat.js';
import type { State } from '../state.js';
import { bodyOf, params, query } from './request.js';


export const REPORT_REASONS = ['spam', 'harassment', 'nsfw', 'other'] as const;
const MAX_COMMENT = 500;
const MAX_URL = 2048;
/** Reminders further out than a year are a typo, not a plan. */
const MAX_REMIND_MS = 366 * 86_400_000;
const SEND_MESSAGES = 20;

interface Extras {
  /** user id -> saved message ids, oldest first */
  saved: Map<string, { message_id: string; channel_id: string; server_id: string | null; saved_at: string }[]>;
  reminders: { id: string; user_id: string; message_id: string; remind_at: string }[];
  reports: { id: string; reporter_id: string; message_id: string; reason: string; comment: string | null; created_at: string }[];
  /** message id -> earlier versions, oldest first */
  edits: Map<string, { edited_at: string; content: string | null }[]>;
  /** `${from}:${to}` friend requests; a pair both ways is a friendship */
  friendRequests: Set<string>;
}

const byState = new WeakMap<State, Extras>();
/** Per-state bookkeeping of these routes; a reset swaps the state, so it starts empty again. */
export function extrasOf(state: State): Extras {
  let e = byState.get(state);
  if (!e) byState.set(state, (e = { saved: new Map(), reminders: [], reports: [], edits: new Map(), friendRequests: new Set() }));
  return e;
}

/** Keeps the version an edit replaces, with the time it was replaced. */
export function recordEdit(state: State, msg: MessageRec, at: string): void {
  const list = extrasOf(state).edits.get(msg.id) ?? [];
  list.push({ edited_at: at, content: msg.content });
  extrasOf(state).edits.set(msg.id, list);
}

/** Previews answered from a fixed table: the service never fetches pages on a user's behalf here. */
export const LINK_PREVIEWS: Record<string, { title: string; description: string; image: string | null; site_name: string }> = {
  'https://developer.mozilla.org/fr/docs/Web/JavaScript': {
    title: 'JavaScript | MDN',
    description: 'JavaScript (JS) est un langage de programmation léger, interprété ou compilé à la volée.',
    image: null,
    site_name: 'MDN Web Docs',
  },
  'https://react.dev/learn': {
    title: 'Quick Start – React',
    description: 'Welcome to the React documentation! This page will give you an introduction to 80% of the React concepts.',
    image: null,
    site_name: 'React',
  },
  'https://fr.wikipedia.org/wiki/Croissant': {
    title: 'Croissant — Wikipédia',
    description: 'Le croissant est une viennoiserie à base de pâte levée feuilletée, spécifique à la pâtisserie française.',
    image: null,
    site_name: 'Wikipédia',
  },
};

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

export function messageActionRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const ex = () => extrasOf(ctx.state);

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
    if (!can(st(), target.server_id, user.id, SEND_MESSAGES)) throw fail(403, 'Permission refusée');
    if (!msg.content && msg.attachments.length === 0) throw fail(400, 'Message vide');
    const copy = addMessage(st(), {
      server_id: target.server_id,
      channel_id: target.id,
      author_id: user.id,
      content: msg.content,
      attachments: msg.attachments.map((a) => ({ ...a })),
      forward_from_id: msg.id,
    });
    const view = messageView(st(), copy, null);
    publish(memberIds(st(), target.server_id), { type: 'MESSAGE_CREATE', server_id: target.server_id, message: view, pending_attachments: false });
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
    return ex().edits.get(msg.id) ?? [];
  });

  app.get('/og', async (req) => {
    currentUser(ctx, req);
    const raw = query(req).url ?? '';
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      throw fail(400, 'Adresse invalide');
    }
    if (raw.length > MAX_URL || (url.protocol !== 'http:' && url.protocol !== 'https:')) throw fail(400, 'Adresse invalide');
    const known = LINK_PREVIEWS[url.href] ?? LINK_PREVIEWS[raw];
    return known ? { url: url.href, ...known } : { url: url.href, title: null, description: null, image: null, site_name: url.hostname };
  });

  app.get('/servers/:sid/channels', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    return channelsOf(st(), server.id).map((c) => ({ id: c.id, name: c.name, type: c.type, category_id: c.category_id, position: c.position }));
  });

  app.get('/servers/:sid/members/detailed', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    const roles = rolesOf(st(), server.id).filter((r) => !r.is_everyone);
    return [...membersOf(st(), server.id).values()].map((m) => {
      const u = st().users.get(m.user_id);
      return {
        user_id: m.user_id,
        username: u?.username ?? '',
        avatar: u?.avatar ?? null,
        status: u?.status ?? 'offline',
        joined_at: m.joined_at,
        roles: roles.filter((r) => m.role_ids.includes(r.id)).map((r) => ({ id: r.id, name: r.name, color: r.color })),
      };
    });
  });

  const relationship = (me: string, other: string) => {
    const sent = ex().friendRequests.has(`${me}:${other}`);
    const received = ex().friendRequests.has(`${other}:${me}`);
    if (sent && received) return 'friend';
    if (sent) return 'pending_sent';
    if (received) return 'pending_received';
    return 'none';
  };

  app.get('/users/:uid', async (req) => {
    currentUser(ctx, req);
    const u = st().users.get(params(req).uid ?? '');
    if (!u) throw fail(404, 'Utilisateur introuvable');
    return {
      id: u.id,
      username: u.username,
      discriminator: u.discriminator,
      avatar: u.avatar,
      banner: u.banner,
      status: u.status === 'invisible' ? 'offline' : u.status,
      custom_status: u.custom_status,
      activity_type: null,
      activity_name: null,
      activity_detail: null,
      bio: u.bio,
      created_at: u.created_at,
    };
  });

  app.get('/users/:uid/profile', async (req) => {
    const user = currentUser(ctx, req);
    const uid = params(req).uid ?? '';
    if (!st().users.has(uid)) throw fail(404, 'Utilisateur introuvable');
    return { user_id: uid, relationship: uid === user.id ? 'self' : relationship(user.id, uid) };
  });

  app.post('/friends', async (req, reply) => {
    const user = currentUser(ctx, req);
    const uid = bodyOf(req).user_id;
    if (typeof uid !== 'string' || !st().users.has(uid)) throw fail(404, 'Utilisateur introuvable');
    if (uid === user.id) throw fail(400, 'Tu ne peux pas t’ajouter toi-même');
    if (relationship(user.id, uid) === 'friend') throw fail(409, 'Vous êtes déjà amis');
    ex().friendRequests.add(`${user.id}:${uid}`);
    const now = relationship(user.id, uid);
    publish([uid], { type: now === 'friend' ? 'FRIEND_ACCEPTED' : 'FRIEND_REQUEST', user_id: user.id, from_username: user.username });
    return reply.status(201).send({ relationship: now });
  });
}
