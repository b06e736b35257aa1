import type { FastifyInstance } from 'fastify';
import { requirePermission } from '../domain/access.js';
import { serverForMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { PERM } from '../domain/permissions.js';
import { MAX_STICKER_BYTES, MAX_STICKER_NAME, MAX_STICKERS, stickersOf, stickerType, stickerView } from '../domain/stickers.js';
import { storeUpload } from '../domain/uploads.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { params } from '../http/request.js';

const FORMAT = 'Format non accepté (PNG, WEBP ou GIF)';

/** A server's stickers: listed to its members, added by those who manage its emojis. */
export function stickerRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  app.get('/servers/:sid/stickers', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).sid!, user.id);
    return stickersOf(st().stickers, server.id).map(stickerView);
  });

  app.post('/servers/:sid/stickers', async (req, reply) => {
    const user = currentUser(ctx, req);
    const serverId = params(req).sid!;
    requirePermission(st(), serverId, user.id, PERM.MANAGE_EMOJIS);
    if (!req.isMultipart()) throw fail(400, 'Formulaire multipart attendu');
    let name: string | undefined;
    let bytes: Buffer | undefined;
    for await (const part of req.parts({ limits: { fileSize: MAX_STICKER_BYTES } })) {
      if (part.type === 'file') {
        if (part.fieldname !== 'file' || bytes) {
          part.file.resume();
          continue;
        }
        bytes = await part.toBuffer();
        if (part.file.truncated) throw fail(413, 'Fichier trop volumineux (512 Ko maximum)');
      } else if (part.fieldname === 'name' && typeof part.value === 'string') {
        name = part.value.trim();
      }
    }
    if (!name) throw fail(400, 'Nom requis');
    if ([...name].length > MAX_STICKER_NAME) throw fail(400, `Nom trop long (${MAX_STICKER_NAME} caractères maximum)`);
    if (!bytes || bytes.length === 0) throw fail(400, 'Aucun fichier');
    const type = stickerType(bytes);
    if (!type) throw fail(400, FORMAT);
    const list = stickersOf(st().stickers, serverId);
    if (list.length >= MAX_STICKERS) throw fail(400, `Limite de ${MAX_STICKERS} stickers atteinte`);
    const up = storeUpload(st().uploads, bytes, type, null, { server: serverId });
    const rec = {
      id: up.id,
      name,
      url: `/uploads/${up.id}/sticker.${type.slice('image/'.length)}`,
      created_by: user.id,
      created_at: new Date().toISOString(),
    };
    st().stickers.set(serverId, [...list, rec]);
    return reply.status(201).send(stickerView(rec));
  });
}
