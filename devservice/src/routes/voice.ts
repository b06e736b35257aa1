import type { FastifyInstance } from 'fastify';
import { canAny, channelAudience, channelOfServer, requirePermission } from '../domain/access.js';
import { TEXT_LIKE, channelFor, channelView, serverForMember } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { hashPassword } from '../domain/passwords.js';
import { PERM } from '../domain/permissions.js';
import { cleanFilename, storeUpload } from '../domain/uploads.js';
import { isVoiceLike, type SoundRec } from '../domain/voice.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params } from '../http/request.js';
import { intOr, nameField } from './fields.js';

export const MAX_SOUND_BYTES = 524_288;
export const MAX_SOUNDS = 50;
const SOUND_TYPES: Record<string, string> = { 'audio/mpeg': 'mp3', 'audio/wav': 'wav', 'audio/ogg': 'ogg' };
const SOUND_EXTENSIONS: Record<string, string> = { mp3: 'audio/mpeg', wav: 'audio/wav', ogg: 'audio/ogg' };

const soundView = (s: SoundRec) => ({ id: s.id, name: s.name, emoji: s.emoji, url: s.url, duration: s.duration });

const SLOWMODES = new Set([0, 5, 10, 15, 30, 60, 120, 300, 600, 3600]);
const FORUM_SORTS = ['latest_activity', 'creation_date', 'most_replies', 'most_reactions'];

/** The ICE configuration for peer connections, and a channel's settings (the voice-like ones among them). */
export function voiceRoutes(app: FastifyInstance, ctx: Ctx) {
  // Peers on one machine or one network need no relay; a real deployment lists its TURN servers here.
  app.get('/voice/ice-config', async (req) => {
    currentUser(ctx, req);
    return { ice_servers: [] };
  });

  app.get('/servers/:sid/soundboard', async (req) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(ctx.state, params(req).sid!, user.id);
    return (ctx.state.voice.sounds.get(server.id) ?? []).map(soundView);
  });

  // The client checks the same limits first; they are enforced again here.
  app.post('/servers/:sid/soundboard', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(ctx.state, params(req).sid!, user.id);
    if (!req.isMultipart()) throw fail(400, 'Formulaire multipart attendu');
    let name = '';
    let emoji = '';
    let file: { bytes: Buffer; type: string; filename: string } | undefined;
    for await (const part of req.parts({ limits: { fileSize: MAX_SOUND_BYTES } })) {
      if (part.type === 'file') {
        if (part.fieldname !== 'file' || file) {
          part.file.resume();
          continue;
        }
        let bytes: Buffer;
        try {
          bytes = await part.toBuffer();
        } catch {
          throw fail(413, 'Fichier trop volumineux (max 512 KB)');
        }
        if (part.file.truncated) throw fail(413, 'Fichier trop volumineux (max 512 KB)');
        file = { bytes, type: part.mimetype, filename: cleanFilename(part.filename) };
      } else if (typeof part.value === 'string') {
        if (part.fieldname === 'name') name = part.value.trim();
        else if (part.fieldname === 'emoji') emoji = part.value.trim();
      }
    }
    if (!name) throw fail(400, 'Nom du son requis');
    if ([...name].length > 32) throw fail(400, 'Nom trop long (32 caractères maximum)');
    if ([...emoji].length > 2) throw fail(400, 'Emoji invalide (2 caractères maximum)');
    if (!file || file.bytes.length === 0) throw fail(400, 'Aucun fichier');
    const ext = /\.([^.]+)$/.exec(file.filename)?.[1]?.toLowerCase() ?? '';
    const type = SOUND_TYPES[file.type] ? file.type : SOUND_EXTENSIONS[ext];
    if (!type) throw fail(400, 'Format non supporté (mp3, wav, ogg)');
    const list = ctx.state.voice.sounds.get(server.id) ?? [];
    if (list.length >= MAX_SOUNDS) throw fail(400, `Limite de ${MAX_SOUNDS} sons atteinte`);
    const up = storeUpload(ctx.state.uploads, file.bytes, type, null, { server: server.id });
    const rec: SoundRec = { id: up.id, name, emoji: emoji || null, url: `/uploads/${up.id}/sound.${SOUND_TYPES[type]}`, duration: null, created_by: user.id };
    ctx.state.voice.sounds.set(server.id, [...list, rec]);
    return reply.status(201).send(soundView(rec));
  });

  // Whoever added a sound may remove it, as may those who manage the server or its emojis.
  app.delete('/servers/:sid/soundboard/:soundId', async (req) => {
    const user = currentUser(ctx, req);
    const { sid, soundId } = params(req) as { sid: string; soundId: string };
    const server = serverForMember(ctx.state, sid, user.id);
    const list = ctx.state.voice.sounds.get(server.id) ?? [];
    const rec = list.find((s) => s.id === soundId);
    if (!rec) throw fail(404, 'Son introuvable');
    if (rec.created_by !== user.id && !canAny(ctx.state, server.id, user.id, PERM.MANAGE_SERVER, PERM.MANAGE_EMOJIS)) throw fail(403, 'Permission refusée');
    ctx.state.voice.sounds.set(server.id, list.filter((s) => s !== rec));
    ctx.state.uploads.delete(rec.id);
    return { ok: true };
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
    publish(channelAudience(ctx.state, ch), { type: 'CHANNEL_UPDATE', server_id: sid, channel: channelView(ch) });
    return channelFor(ctx.state, ch, user.id);
  });
}
