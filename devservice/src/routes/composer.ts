import type { FastifyInstance } from 'fastify';
import { currentUser, fail, type Ctx } from '../context.js';
import { publish, publishToChannel } from '../events.js';
import { can, isMember, memberIds, membersOf, serverForMember, type ChannelRec } from '../community.js';
import { addMessage, messageView } from '../chat.js';
import { composerOf, runAt, storeUpload, type PollRec, type ScheduledRec } from '../composerData.js';
import { nextId, type State } from '../state.js';
import { bodyOf, params, query } from './request.js';


const MAX_LENGTH = 4000;
const SEARCH_LIMIT = 10;
export const MAX_UPLOAD_BYTES = 52_428_800;
/** A file kept for at most a year. */
const MAX_TTL_HOURS = 8760;
const MAX_SCHEDULE_AHEAD_MS = 365 * 86_400_000;

const BIT = { SEND_MESSAGES: 20, MANAGE_MESSAGES: 22, ATTACH_FILES: 24, SEND_ANNOUNCEMENTS: 51 } as const;
const TEXT_TYPES = new Set(['text', 'announcement']);

/** A member's channel of this server; 404 for anyone else, as for a channel that does not exist. */
function channelFor(state: State, serverId: string, channelId: string, userId: string): ChannelRec {
  serverForMember(state, serverId, userId);
  const ch = state.community.channels.get(channelId);
  if (!ch || ch.server_id !== serverId) throw fail(404, 'Canal introuvable');
  return ch;
}

/** The same rules as posting a message. */
function requirePost(state: State, ch: ChannelRec, userId: string): void {
  if (!TEXT_TYPES.has(ch.type)) throw fail(400, 'Ce canal ne reçoit pas de messages');
  if (ch.archived) throw fail(403, 'Ce canal est archivé');
  const may = (bit: number) => can(state, ch.server_id, userId, bit);
  if (ch.type === 'announcement' && !may(BIT.MANAGE_MESSAGES) && !may(BIT.SEND_ANNOUNCEMENTS)) {
    throw fail(403, "Seuls les modérateurs peuvent publier dans ce canal d'annonces");
  }
  if (!may(BIT.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
}

function mayStillPost(state: State, ch: ChannelRec | undefined, userId: string): ch is ChannelRec {
  if (!ch || !isMember(state, ch.server_id, userId)) return false;
  try {
    requirePost(state, ch, userId);
    return true;
  } catch {
    return false;
  }
}

/** Posts a message as `authorId` and tells every member, as a message sent by hand. */
export function postMessage(state: State, ch: ChannelRec, authorId: string, fields: { content: string | null; poll_id?: string | null }) {
  const msg = addMessage(state, { server_id: ch.server_id, channel_id: ch.id, author_id: authorId, ...fields });
  const view = messageView(state, msg, null);
  publish(memberIds(state, ch.server_id), { type: 'MESSAGE_CREATE', server_id: ch.server_id, message: view, pending_attachments: false });
  return msg;
}

/** A display name only: never a path; the stored bytes are keyed by id. */
export function cleanFilename(raw: string | undefined): string {
  const base = (raw ?? '').split(/[\\/]/).pop() ?? '';
  // eslint-disable-next-line no-control-regex
  const clean = base.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, 200);
  return clean && clean !== '.' && clean !== '..' ? clean : 'fichier';
}

const MIME = /^[a-z0-9][a-z0-9.+-]*\/[a-z0-9][a-z0-9.+-]*$/i;

function pollView(poll: PollRec, viewerId: string) {
  return {
    id: poll.id,
    question: poll.question,
    multiple_choice: poll.multiple_choice,
    ends_at: poll.ends_at,
    creator_id: poll.creator_id,
    total_votes: poll.options.reduce((n, o) => n + o.voters.size, 0),
    options: poll.options.map((o) => ({ id: o.id, text: o.text, votes: o.voters.size, voted: o.voters.has(viewerId) })),
  };
}

const scheduledView = (s: ScheduledRec) => ({ id: s.id, content: s.content, send_at: s.send_at });

export function composerRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const data = () => composerOf(ctx.state);

  app.get('/users/search', async (req) => {
    const user = currentUser(ctx, req);
    const q = (query(req).q ?? '').trim().toLowerCase();
    if (!q) return [];
    const sid = query(req).server_id;
    let candidates: Iterable<string>;
    if (sid) {
      serverForMember(st(), sid, user.id);
      candidates = membersOf(st(), sid).keys();
    } else {
      // outside a server: the people the user shares a server with
      const ids = new Set<string>([user.id]);
      for (const [serverId, members] of st().community.members) if (members.has(user.id) && st().community.servers.has(serverId)) for (const id of members.keys()) ids.add(id);
      candidates = ids;
    }
    const hits = [...candidates]
      .map((id) => st().users.get(id))
      .filter((u) => u !== undefined && u.username.toLowerCase().includes(q))
      .sort((a, b) => Number(!a!.username.toLowerCase().startsWith(q)) - Number(!b!.username.toLowerCase().startsWith(q)) || a!.username.localeCompare(b!.username));
    return hits.slice(0, SEARCH_LIMIT).map((u) => ({ id: u!.id, username: u!.username, avatar: u!.avatar, discriminator: u!.discriminator }));
  });

  app.get('/servers/:sid/commands', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    return data().commands.get(server.id) ?? [];
  });

  app.get('/servers/:sid/emojis', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    return data().emojis.get(server.id) ?? [];
  });

  app.get('/servers/:sid/channels/:cid/scheduled', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelFor(st(), params(req).sid!, params(req).cid!, user.id);
    return [...data().scheduled.values()]
      .filter((s) => s.channel_id === ch.id && s.author_id === user.id)
      .sort((a, b) => a.send_at.localeCompare(b.send_at))
      .map(scheduledView);
  });

  app.post('/servers/:sid/channels/:cid/scheduled', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelFor(st(), params(req).sid!, params(req).cid!, user.id);
    requirePost(st(), ch, user.id);
    const body = bodyOf(req);
    const content = typeof body.content === 'string' ? body.content.trim() : '';
    if (!content) throw fail(400, 'Message vide');
    if (content.length > MAX_LENGTH) throw fail(400, `Message trop long (${MAX_LENGTH} caractères maximum)`);
    const at = typeof body.send_at === 'string' ? Date.parse(body.send_at) : NaN;
    if (!Number.isFinite(at)) throw fail(400, 'Date invalide');
    if (at <= Date.now()) throw fail(400, 'La date doit être dans le futur');
    if (at - Date.now() > MAX_SCHEDULE_AHEAD_MS) throw fail(400, 'Date trop lointaine (un an au plus)');

    const state = st();
    const rec: ScheduledRec = {
      id: nextId(state),
      server_id: ch.server_id,
      channel_id: ch.id,
      author_id: user.id,
      content,
      send_at: new Date(at).toISOString(),
      cancel: () => {},
    };
    rec.cancel = runAt(at, () => {
      const pending = composerOf(state).scheduled;
      if (!pending.delete(rec.id) || ctx.state !== state) return;
      // rights are checked again at delivery: the author may have left or been restricted meanwhile
      const channel = state.community.channels.get(rec.channel_id);
      if (mayStillPost(state, channel, rec.author_id)) postMessage(state, channel, rec.author_id, { content: rec.content });
    });
    data().scheduled.set(rec.id, rec);
    return reply.status(201).send(scheduledView(rec));
  });

  app.delete('/scheduled/:id', async (req, reply) => {
    const user = currentUser(ctx, req);
    const rec = data().scheduled.get(params(req).id!);
    if (!rec || rec.author_id !== user.id) throw fail(404, 'Message programmé introuvable');
    rec.cancel();
    data().scheduled.delete(rec.id);
    return reply.status(204).send();
  });

  app.post('/servers/:sid/channels/:cid/polls', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelFor(st(), params(req).sid!, params(req).cid!, user.id);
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
      id: nextId(state),
      server_id: ch.server_id,
      channel_id: ch.id,
      creator_id: user.id,
      question,
      multiple_choice: body.multiple_choice === true,
      ends_at: null,
      options: options.map((text) => ({ id: nextId(state), text, voters: new Set() })),
    };
    data().polls.set(poll.id, poll);
    const msg = postMessage(state, ch, user.id, { content: null, poll_id: poll.id });
    return reply.status(201).send({ ...pollView(poll, user.id), message_id: msg.id });
  });

  app.get('/servers/:sid/channels/:cid/polls/:pid', async (req) => {
    const user = currentUser(ctx, req);
    const ch = channelFor(st(), params(req).sid!, params(req).cid!, user.id);
    const poll = data().polls.get(params(req).pid!);
    if (!poll || poll.channel_id !== ch.id) throw fail(404, 'Sondage introuvable');
    return pollView(poll, user.id);
  });

  app.post('/servers/:sid/channels/:cid/messages/:mid/attachments', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelFor(st(), params(req).sid!, params(req).cid!, user.id);
    const msg = st().chat.byId.get(params(req).mid!);
    if (!msg || msg.channel_id !== ch.id) throw fail(404, 'Message introuvable');
    if (msg.author_id !== user.id) throw fail(403, 'Tu ne peux joindre des fichiers qu’à tes propres messages');
    if (!can(st(), ch.server_id, user.id, BIT.ATTACH_FILES)) throw fail(403, 'Permission refusée');
    if (!req.isMultipart()) throw fail(400, 'Formulaire multipart attendu');

    type Incoming = { bytes: Buffer; type: string; filename: string; expires_at: string | null };
    const incoming: Incoming[] = [];
    for await (const part of req.parts({ limits: { fileSize: MAX_UPLOAD_BYTES } })) {
      if (part.type === 'file') {
        if (part.fieldname !== 'files' && part.fieldname !== 'file') {
          part.file.resume();
          continue;
        }
        const bytes = await part.toBuffer();
        if (part.file.truncated) throw fail(413, 'Fichier trop volumineux (50 Mo maximum)');
        const type = MIME.test(part.mimetype) ? part.mimetype.toLowerCase() : 'application/octet-stream';
        incoming.push({ bytes, type, filename: cleanFilename(part.filename), expires_at: null });
      } else if (part.fieldname === 'ttl_hours') {
        // the lifetime of the file just before it
        const last = incoming[incoming.length - 1];
        const hours = Number(part.value);
        if (!last || !Number.isFinite(hours) || hours <= 0 || hours > MAX_TTL_HOURS) throw fail(400, 'Durée de vie invalide');
        last.expires_at = new Date(Date.now() + hours * 3_600_000).toISOString();
      }
    }
    if (incoming.length === 0) throw fail(400, 'Aucun fichier');
    const state = st();
    const added = incoming.map((f) => {
      const rec = storeUpload(state, f.bytes, f.type, f.expires_at);
      const url = `/uploads/${rec.id}/${encodeURIComponent(f.filename)}`;
      return { id: rec.id, url, filename: f.filename, content_type: f.type, size: f.bytes.length, expires_at: f.expires_at };
    });
    msg.attachments.push(...added);
    publishToChannel(ch.id, { type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: ch.id, message_id: msg.id, attachments: added });
    return reply.status(201).send({ attachments: added });
  });
}

const INLINE = /^(image\/(png|jpeg|gif|webp|avif)|video\/|audio\/)/;

/** Uploaded files, outside /api as the service serves them. */
export function uploadRoutes(app: FastifyInstance, ctx: Ctx) {
  app.get('/uploads/:id/:name', async (req, reply) => {
    const rec = composerOf(ctx.state).uploads.get(params(req).id!);
    if (!rec || (rec.expires_at && Date.parse(rec.expires_at) <= Date.now())) return reply.status(404).send({ error: 'Fichier introuvable' });
    reply
      .header('content-type', rec.content_type)
      .header('x-content-type-options', 'nosniff')
      // an uploaded page or picture never runs script on the service's origin
      .header('content-security-policy', "sandbox; default-src 'none'; img-src 'self'; media-src 'self'; style-src 'unsafe-inline'")
      .header('cache-control', 'private, max-age=3600');
    if (!INLINE.test(rec.content_type)) reply.header('content-disposition', 'attachment');
    return reply.send(rec.data);
  });
}
