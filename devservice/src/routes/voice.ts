import type { FastifyInstance } from 'fastify';
import { channelOfServer, requirePermission } from '../domain/access.js';
import { TEXT_LIKE, channelFor, channelView, memberIds } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { hashPassword } from '../domain/passwords.js';
import { PERM } from '../domain/permissions.js';
import { isVoiceLike } from '../domain/voice.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { intOr, nameField } from './fields.js';

const SLOWMODES = new Set([0, 5, 10, 15, 30, 60, 120, 300, 600, 3600]);
const FORUM_SORTS = ['latest_activity', 'creation_date', 'most_replies', 'most_reactions'];

/** The ICE configuration for peer connections, and a channel's settings (the voice-like ones among them). */
export function voiceRoutes(app: FastifyInstance, ctx: Ctx) {
  // Peers on one machine or one network need no relay; a real deployment lists its TURN servers here.
  app.get('/voice/ice-config', async (req) => {
    currentUser(ctx, req);
    return { ice_servers: [] };
  });

  app.patch('/servers/:sid/channels/:cid', async (req) => {
    const user = currentUser(ctx, req);
    const { sid, cid } = params(req) as { sid: string; cid: string };
    const ch = channelOfServer(ctx.state, sid, cid, user.id);
    requirePermission(ctx.state, sid, user.id, PERM.MANAGE_CHANNELS);
    const b = bodyOf(req);
    // Everything is checked before anything changes, so a refused save leaves the channel as it was.
    const next = { ...ch };
    if (b.name !== undefined) next.name = nameField(b.name, 'Nom du canal requis');
    if (b.is_nsfw !== undefined) {
      if (typeof b.is_nsfw !== 'boolean') throw fail(400, 'Valeur NSFW invalide');
      next.is_nsfw = b.is_nsfw;
    }
    if (TEXT_LIKE.includes(ch.type)) {
      if (b.topic !== undefined) {
        if (b.topic !== null && (typeof b.topic !== 'string' || b.topic.length > 1024)) throw fail(400, 'Description invalide (1024 caractères maximum)');
        next.topic = typeof b.topic === 'string' && b.topic.trim() ? b.topic.trim() : null;
      }
      if (b.slowmode_delay !== undefined) {
        if (!SLOWMODES.has(b.slowmode_delay as number)) throw fail(400, 'Mode lent invalide');
        next.slowmode_delay = b.slowmode_delay as number;
      }
    }
    const forum: { default_sort?: string; require_tag?: boolean } = {};
    if (ch.type === 'forum') {
      if (b.default_sort !== undefined) {
        if (!FORUM_SORTS.includes(b.default_sort as string)) throw fail(400, 'Tri invalide');
        forum.default_sort = b.default_sort as string;
      }
      if (b.require_tag !== undefined) {
        if (typeof b.require_tag !== 'boolean') throw fail(400, 'Valeur « tag requis » invalide');
        forum.require_tag = b.require_tag;
      }
    }
    let bitrate: number | undefined;
    if (isVoiceLike(ch.type)) {
      if (b.user_limit !== undefined) next.user_limit = intOr(b.user_limit, 0, 99, "Limite d'utilisateurs invalide") || null;
      if (b.bitrate !== undefined) {
        bitrate = intOr(b.bitrate, 8000, 384_000, 'Débit audio invalide');
        if (bitrate !== undefined && bitrate % 8000 !== 0) throw fail(400, 'Débit audio invalide');
      }
      if (ch.type === 'voice') {
        if (b.remove_voice_password === true) next.voice_password_hash = null;
        else if (b.voice_password !== undefined && b.voice_password !== null) {
          if (typeof b.voice_password !== 'string' || b.voice_password.length > 128) throw fail(400, 'Mot de passe vocal invalide');
          if (b.voice_password.trim()) next.voice_password_hash = hashPassword(b.voice_password.trim());
        }
        if (b.is_auto_create !== undefined) {
          if (typeof b.is_auto_create !== 'boolean') throw fail(400, 'Valeur auto-create invalide');
          next.is_auto_create = b.is_auto_create;
        }
        if (b.auto_create_name !== undefined) {
          if (b.auto_create_name !== null && (typeof b.auto_create_name !== 'string' || b.auto_create_name.length > 100)) {
            throw fail(400, 'Modèle de nom invalide (100 caractères maximum)');
          }
          next.auto_create_name = typeof b.auto_create_name === 'string' && b.auto_create_name.trim() ? b.auto_create_name.trim() : null;
        }
      }
    }
    Object.assign(ch, next, forum, bitrate !== undefined ? { bitrate } : {});
    publish(memberIds(ctx.state, sid), { type: 'CHANNEL_UPDATE', server_id: sid, channel: channelView(ch) });
    return channelFor(ctx.state, ch, user.id);
  });
}
