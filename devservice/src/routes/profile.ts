import type { FastifyInstance, FastifyRequest } from 'fastify';
import { checkProfileChange, userUpdateEvent, usersAround } from '../domain/account.js';
import { publish } from '../domain/events.js';
import { storeUpload, uploadOfUrl } from '../domain/uploads.js';
import { publicSelf, type User } from '../domain/users.js';
import { publishPresence } from '../gateway.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf } from '../http/request.js';
import { readMultipart } from './serverSettings.js';

export const MAX_PROFILE_IMAGE_BYTES = 10 * 1024 * 1024;

/** The signed-in user's own record: `PATCH /users/me`, the avatar and the banner. */
export function profileRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const tellAround = (user: User) => publish(usersAround(st(), user.id), userUpdateEvent(user));

  app.patch('/users/me', async (req) => {
    const user = currentUser(ctx, req);
    const change = checkProfileChange(st(), user, bodyOf(req));
    const renamed = change.username !== undefined && change.username !== user.username;
    const bannerGone = change.banner === null ? user.banner : null;
    Object.assign(user, change);
    if (bannerGone) st().uploads.delete(uploadOfUrl(st().uploads, bannerGone)?.id ?? '');
    if (change.status !== undefined && ctx.gateway) publishPresence(st(), ctx.gateway, user);
    if (renamed) tellAround(user);
    return publicSelf(user);
  });

  /** The picture replaces the previous one, whose file goes. */
  const image = (field: 'avatar' | 'banner') => async (req: FastifyRequest) => {
    const user = currentUser(ctx, req);
    const { bytes, type } = await readMultipart(req, field, MAX_PROFILE_IMAGE_BYTES, 'Image trop volumineuse (10 MB maximum)');
    const rec = storeUpload(st().uploads, bytes, type, null, { anyone: true });
    const previous = user[field];
    user[field] = `/uploads/${rec.id}/${field}.${type.slice('image/'.length)}`;
    if (previous) st().uploads.delete(uploadOfUrl(st().uploads, previous)?.id ?? '');
    return user;
  };
  const avatar = image('avatar');
  const banner = image('banner');

  app.post('/users/me/avatar', async (req) => {
    const user = await avatar(req);
    tellAround(user);
    return publicSelf(user);
  });

  app.post('/users/me/banner', async (req) => ({ banner: (await banner(req)).banner }));
}
