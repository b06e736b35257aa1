import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canIn, channelOfServer } from '../domain/access.js';
import { fail } from '../domain/errors.js';
import { publishToChannel } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import { canFetchUpload, cleanFilename, liveUpload, storeUpload, type Uploads } from '../domain/uploads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { params } from '../http/request.js';

export const MAX_UPLOAD_BYTES = 52_428_800;
/** A file kept for at most a year. */
const MAX_TTL_HOURS = 8760;
const MIME = /^[a-z0-9][a-z0-9.+-]*\/[a-z0-9][a-z0-9.+-]*$/i;

/**
 * Reads a multipart upload (`files` or `file` parts, each optionally followed by `ttl_hours`) and stores the
 * files for whoever may see `place` (a channel or a direct conversation); nothing is stored when a part is refused.
 */
export async function receiveAttachments(req: FastifyRequest, uploads: Uploads, place: string) {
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
  return incoming.map((f) => {
    const rec = storeUpload(uploads, f.bytes, f.type, f.expires_at, { channel: place });
    const url = `/uploads/${rec.id}/${encodeURIComponent(f.filename)}`;
    return { id: rec.id, url, filename: f.filename, content_type: f.type, size: f.bytes.length, expires_at: f.expires_at };
  });
}

/** Attaching files to a message (under /api). */
export function attachmentRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.post('/servers/:sid/channels/:cid/messages/:mid/attachments', async (req, reply) => {
    const user = currentUser(ctx, req);
    const ch = channelOfServer(st(), params(req).sid!, params(req).cid!, user.id);
    const msg = st().chat.byId.get(params(req).mid!);
    if (!msg || msg.channel_id !== ch.id) throw fail(404, 'Message introuvable');
    if (msg.author_id !== user.id) throw fail(403, 'Tu ne peux joindre des fichiers qu’à tes propres messages');
    if (!canIn(st(), ch, user.id, PERM.ATTACH_FILES)) throw fail(403, 'Permission refusée');
    const added = await receiveAttachments(req, st().uploads, ch.id);
    msg.attachments.push(...added);
    publishToChannel(ch.id, { type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: ch.id, message_id: msg.id, attachments: added });
    return reply.status(201).send({ attachments: added });
  });
}

/** Shown in place: pictures, sound and video. SVG is safe here only because of the sandbox policy below. */
const INLINE = /^(image\/(png|jpeg|gif|webp|avif|svg\+xml)|video\/[a-z0-9.+-]+|audio\/[a-z0-9.+-]+)$/;

/** Uploaded files, outside /api as the service serves them, to those who may see where they were posted. */
export function uploadRoutes(app: FastifyInstance, ctx: Ctx) {
  app.get('/uploads/:id/:name', async (req, reply) => {
    const user = currentUser(ctx, req);
    const rec = liveUpload(ctx.state.uploads, params(req).id!);
    // the same answer whether the file does not exist or is someone else's
    if (!rec || !canFetchUpload(ctx.state, rec, user.id)) throw fail(404, 'Fichier introuvable');
    const inline = INLINE.test(rec.content_type);
    reply
      // anything else is bytes to save, never a page, script or style of the service's origin
      .header('content-type', inline ? rec.content_type : 'application/octet-stream')
      .header('x-content-type-options', 'nosniff')
      .header('content-security-policy', "sandbox; default-src 'none'; img-src 'self'; media-src 'self'; style-src 'unsafe-inline'")
      .header('cache-control', 'private, max-age=3600');
    if (!inline) reply.header('content-disposition', 'attachment');
    return reply.send(rec.data);
  });
}
