import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canIn, channelAudience, channelOfServer, visibleChannel } from '../domain/access.js';
import type { ChannelRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { automodOf } from '../domain/moderation.js';
import { enforceAutomod } from '../domain/moderationAutomod.js';
import { publish } from '../domain/events.js';
import { MAX_POST_TITLE, MAX_TAG, normaliseTag, postsOf, readTags, type ForumPostRec, type ForumReplyRec } from '../domain/forum.js';
import { PERM } from '../domain/permissions.js';
import { THREAD_PERM, reactionsView, toggleReaction } from '../domain/threads.js';
import { canFetchUpload, liveUpload, storeUpload } from '../domain/uploads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { emojiOf, messageText } from './threads.js';
import { MAX_UPLOAD_BYTES } from './uploads.js';

/** The seven kinds of media a text may carry, told by their first bytes. */
export function mediaKind(bytes: Buffer): { type: string; ext: string } | null {
  const at = (offset: number, s: string) => bytes.subarray(offset, offset + s.length).toString('latin1') === s;
  if (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return { type: 'image/jpeg', ext: 'jpg' };
  if (at(0, '\x89PNG\r\n\x1a\n')) return { type: 'image/png', ext: 'png' };
  if (at(0, 'GIF87a') || at(0, 'GIF89a')) return { type: 'image/gif', ext: 'gif' };
  if (at(0, 'RIFF') && at(8, 'WEBP')) return { type: 'image/webp', ext: 'webp' };
  if (at(0, '\x1a\x45\xdf\xa3')) return { type: 'video/webm', ext: 'webm' };
  if (at(4, 'ftyp')) return at(8, 'qt  ') ? { type: 'video/quicktime', ext: 'mov' } : { type: 'video/mp4', ext: 'mp4' };
  return null;
}

/** Forum channels: posts, replies, reactions, tags, and the media uploaded into texts. */
export function forumRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  const forum = (req: FastifyRequest, userId: string): ChannelRec => {
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, userId);
    if (ch.type !== 'forum') throw fail(400, "Ce canal n'est pas un forum");
    return ch;
  };
  const postOf = (req: FastifyRequest, userId: string) => {
    const ch = forum(req, userId);
    const p = st().forum.posts.get(params(req).pid!);
    if (!p || p.channel_id !== ch.id) throw fail(404, 'Post introuvable');
    return { ch, p };
  };
  const replyOf = (req: FastifyRequest, userId: string) => {
    const { ch, p } = postOf(req, userId);
    const r = p.replies.find((x) => x.id === params(req).rid);
    if (!r) throw fail(404, 'Réponse introuvable');
    return { ch, p, r };
  };
  const tell = (ch: ChannelRec, event: Record<string, unknown> & { type: string }) =>
    publish(channelAudience(st(), ch), { channel_id: ch.id, server_id: ch.server_id, ...event });
  const mayManage = (ch: ChannelRec, userId: string) => canIn(st(), ch, userId, THREAD_PERM.MANAGE_POSTS);

  const author = (id: string) => {
    const u = st().users.byId.get(id);
    return u ? { username: u.username, avatar: u.avatar ?? null } : null;
  };
  const postView = (p: ForumPostRec) => ({
    id: p.id,
    channel_id: p.channel_id,
    title: p.title,
    content: p.content,
    creator_id: p.creator_id,
    creator_username: author(p.creator_id)?.username ?? 'Utilisateur supprimé',
    creator_avatar: author(p.creator_id)?.avatar ?? null,
    created_at: p.created_at,
    last_reply_at: p.last_reply_at,
    reply_count: p.replies.length,
    tags: p.tags,
    pinned: p.pinned,
    locked: p.locked,
  });
  const replyView = (r: ForumReplyRec, viewerId: string) => ({
    id: r.id,
    post_id: r.post_id,
    user_id: r.user_id,
    author: author(r.user_id),
    content: r.content,
    created_at: r.created_at,
    edited_at: r.edited_at,
    reactions: reactionsView(st().users, r.reactions, viewerId),
  });

  app.get('/servers/:sid/channels/:cid/posts', async (req) => {
    const user = currentUser(ctx, req);
    return postsOf(st().forum, forum(req, user.id).id).map(postView);
  });

  app.post('/servers/:sid/channels/:cid/posts', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = forum(req, user.id);
    if (!canIn(st(), ch, user.id, THREAD_PERM.CREATE_POSTS)) throw fail(403, 'Permission refusée');
    const body = bodyOf(req);
    const title = typeof body.title === 'string' ? body.title.trim() : '';
    if (!title) throw fail(400, 'Titre requis');
    if (title.length > MAX_POST_TITLE) throw fail(400, `Titre trop long (${MAX_POST_TITLE} caractères maximum)`);
    const content = body.content === undefined || body.content === null || (typeof body.content === 'string' && !body.content.trim()) ? null : messageText(body.content);
    const tags = readTags(body.tags);
    if (!tags) throw fail(400, `Tags invalides (5 au plus, ${MAX_TAG} caractères chacun)`);
    for (const text of [title, content]) enforceAutomod(automodOf(st(), ch.server_id), text, [], Date.now());
    const state = st();
    const p: ForumPostRec = {
      id: state.ids.next(),
      server_id: ch.server_id,
      channel_id: ch.id,
      title,
      content,
      creator_id: user.id,
      created_at: new Date().toISOString(),
      last_reply_at: null,
      tags,
      pinned: false,
      locked: false,
      replies: [],
    };
    state.forum.posts.set(p.id, p);
    tell(ch, { type: 'FORUM_POST_CREATE', post_id: p.id });
    return reply.status(201).send(postView(p));
  });

  app.get('/servers/:sid/channels/:cid/posts/:pid', async (req) => {
    const user = currentUser(ctx, req);
    const { p } = postOf(req, user.id);
    return { post: postView(p), replies: p.replies.map((r) => replyView(r, user.id)) };
  });

  app.patch('/servers/:sid/channels/:cid/posts/:pid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, p } = postOf(req, user.id);
    const body = bodyOf(req);
    const keys = (['content', 'title', 'pinned', 'locked'] as const).filter((k) => body[k] !== undefined);
    if (keys.length === 0) throw fail(400, 'Rien à modifier');
    for (const k of ['pinned', 'locked'] as const) {
      if (body[k] === undefined) continue;
      if (typeof body[k] !== 'boolean') throw fail(400, 'Valeur invalide');
      if (!mayManage(ch, user.id)) throw fail(403, 'Permission refusée');
    }
    if ((body.content !== undefined || body.title !== undefined) && p.creator_id !== user.id && !mayManage(ch, user.id)) throw fail(403, 'Permission refusée');
    const content = body.content === undefined ? undefined : messageText(body.content);
    let title: string | undefined;
    if (body.title !== undefined) {
      title = typeof body.title === 'string' ? body.title.trim() : '';
      if (!title || title.length > MAX_POST_TITLE) throw fail(400, 'Titre invalide');
    }
    if (content !== undefined) p.content = content;
    if (title !== undefined) p.title = title;
    if (typeof body.pinned === 'boolean') p.pinned = body.pinned;
    if (typeof body.locked === 'boolean') p.locked = body.locked;
    tell(ch, { type: 'FORUM_POST_UPDATE', post_id: p.id });
    return postView(p);
  });

  app.delete('/servers/:sid/channels/:cid/posts/:pid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, p } = postOf(req, user.id);
    if (p.creator_id !== user.id && !mayManage(ch, user.id)) throw fail(403, 'Permission refusée');
    st().forum.posts.delete(p.id);
    tell(ch, { type: 'FORUM_POST_DELETE', post_id: p.id });
    return { ok: true };
  });

  app.post('/servers/:sid/channels/:cid/posts/:pid/replies', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { ch, p } = postOf(req, user.id);
    if (p.locked) throw fail(403, 'Ce post est verrouillé');
    if (!canIn(st(), ch, user.id, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
    const content = messageText(bodyOf(req).content);
    const recent = p.replies.filter((x) => x.user_id === user.id).slice(-10).map((x) => ({ at: Date.parse(x.created_at), content: x.content }));
    enforceAutomod(automodOf(st(), ch.server_id), content, recent, Date.now());
    const r: ForumReplyRec = {
      id: st().ids.next(),
      post_id: p.id,
      user_id: user.id,
      content,
      created_at: new Date().toISOString(),
      edited_at: null,
      reactions: new Map(),
    };
    p.replies.push(r);
    p.last_reply_at = r.created_at;
    tell(ch, { type: 'FORUM_REPLY_CREATE', post_id: p.id, reply_id: r.id });
    return reply.status(201).send(replyView(r, user.id));
  });

  app.patch('/servers/:sid/channels/:cid/posts/:pid/replies/:rid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, p, r } = replyOf(req, user.id);
    if (r.user_id !== user.id) throw fail(403, 'Tu ne peux modifier que tes propres réponses');
    r.content = messageText(bodyOf(req).content);
    r.edited_at = new Date().toISOString();
    tell(ch, { type: 'FORUM_REPLY_EDIT', post_id: p.id, reply_id: r.id });
    return replyView(r, user.id);
  });

  app.delete('/servers/:sid/channels/:cid/posts/:pid/replies/:rid', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, p, r } = replyOf(req, user.id);
    if (r.user_id !== user.id && !mayManage(ch, user.id)) throw fail(403, 'Permission refusée');
    p.replies.splice(p.replies.indexOf(r), 1);
    tell(ch, { type: 'FORUM_REPLY_DELETE', post_id: p.id, reply_id: r.id });
    return { ok: true };
  });

  app.put('/servers/:sid/channels/:cid/posts/:pid/replies/:rid/reactions/:emoji', async (req) => {
    const user = currentUser(ctx, req);
    const { ch, p, r } = replyOf(req, user.id);
    const emoji = emojiOf(params(req).emoji);
    toggleReaction(r.reactions, emoji, user.id);
    tell(ch, { type: 'FORUM_REPLY_REACTION', post_id: p.id, reply_id: r.id, emoji });
    return replyView(r, user.id);
  });

  // Media for thread messages, posts and replies: one `file` part, answered as a one-segment path.
  app.post('/servers/:sid/channels/:cid/forum-uploads', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    if (!req.isMultipart()) throw fail(400, 'Formulaire multipart attendu');
    let bytes: Buffer | null = null;
    for await (const part of req.parts({ limits: { fileSize: MAX_UPLOAD_BYTES } })) {
      if (part.type !== 'file') continue;
      if (part.fieldname !== 'file' || bytes) {
        part.file.resume();
        continue;
      }
      bytes = await part.toBuffer();
      if (part.file.truncated) throw fail(413, 'Fichier trop volumineux (50 Mo maximum)');
    }
    if (!bytes) throw fail(400, 'Aucun fichier');
    const kind = mediaKind(bytes);
    if (!kind) throw fail(400, 'Format non accepté (JPEG, PNG, GIF, WEBP, MP4, WEBM ou MOV)');
    const rec = storeUpload(st().uploads, bytes, kind.type, null, { channel: ch.id });
    return reply.status(201).send({ url: `/uploads/${rec.id}.${kind.ext}`, content_type: kind.type, size: bytes.length });
  });

  app.get('/channels/:cid/tags', async (req) => {
    const user = currentUser(ctx, req);
    const ch = visibleChannel(st(), params(req).cid!, user.id);
    return st().forum.tags.get(ch.id) ?? [];
  });

  const manageTags = (req: FastifyRequest, userId: string) => {
    const ch = visibleChannel(st(), params(req).cid!, userId);
    if (!canIn(st(), ch, userId, PERM.MANAGE_CHANNELS)) throw fail(403, 'Permission refusée');
    return ch;
  };

  app.post('/channels/:cid/tags', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = manageTags(req, user.id);
    const raw = bodyOf(req).name;
    const tag = typeof raw === 'string' ? normaliseTag(raw) : '';
    if (!tag || tag.length > MAX_TAG) throw fail(400, `Tag invalide (${MAX_TAG} caractères maximum)`);
    const list = st().forum.tags.get(ch.id) ?? [];
    if (!list.includes(tag)) list.push(tag);
    st().forum.tags.set(ch.id, list);
    return reply.status(201).send(list);
  });

  app.delete('/channels/:cid/tags/:name', async (req) => {
    const user = currentUser(ctx, req);
    const ch = manageTags(req, user.id);
    const list = st().forum.tags.get(ch.id) ?? [];
    const i = list.indexOf(params(req).name ?? '');
    if (i < 0) throw fail(404, 'Tag introuvable');
    list.splice(i, 1);
    return list;
  });
}

/** The media uploaded into texts, at `/uploads/<id>.<ext>`, to those who may see the channel. */
export function forumMediaRoutes(app: FastifyInstance, ctx: Ctx) {
  app.get('/uploads/:file', async (req, reply) => {
    const user = currentUser(ctx, req);
    const m = /^([A-Za-z0-9_-]+)\.[a-z0-9]+$/.exec(params(req).file ?? '');
    const rec = m ? liveUpload(ctx.state.uploads, m[1]!) : undefined;
    if (!rec || !canFetchUpload(ctx.state, rec, user.id) || !/^(image|video)\//.test(rec.content_type)) throw fail(404, 'Fichier introuvable');
    reply
      .header('content-type', rec.content_type)
      .header('x-content-type-options', 'nosniff')
      .header('content-security-policy', "sandbox; default-src 'none'")
      .header('cache-control', 'private, max-age=3600');
    return reply.send(rec.data);
  });
}
