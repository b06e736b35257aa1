import type { FastifyInstance, FastifyRequest } from 'fastify';
import { canIn, canSeeChannel, requirePermission } from '../domain/access.js';
import { postMessage } from '../domain/chat.js';
import { TEXT_LIKE, memberIds, membersOf, serverForMember, serverView, type BanRec, type ServerRec } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { changedFields, recordAudit } from '../domain/moderation.js';
import { publish, type GatewayEvent } from '../domain/events.js';
import { PERM } from '../domain/permissions.js';
import {
  AFK_DELAYS,
  CONTENT_FILTERS,
  MAX_BANNER_BYTES,
  MAX_EMOJIS,
  MAX_EMOJI_BYTES,
  MAX_ICON_BYTES,
  SERVER_CATEGORIES,
  VANITY,
  banMember,
  bansOf,
  imageType,
  isBanned,
  issueSecret,
  requireOutranks,
  secretMatches,
} from '../domain/serverAdmin.js';
import { storeUpload } from '../domain/uploads.js';
import { addBotAccount } from '../domain/users.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, type Body } from '../http/request.js';
import { nameField } from './fields.js';

const MAX_MESSAGE = 4000;
const MAX_BAN_REASON = 512;

/** Text of at most `max` characters; empty reads as null when `nullable`. */
function textField(v: unknown, max: number, message: string, nullable: boolean): string | null {
  if (v === null && nullable) return null;
  if (typeof v !== 'string' || v.length > max) throw fail(400, message);
  return nullable && !v.trim() ? null : v;
}

/** One image part (`fileField`, its type read from its bytes) and the text fields of a multipart form. */
export async function readMultipart(req: FastifyRequest, fileField: string, maxBytes: number, tooBig: string) {
  if (!req.isMultipart()) throw fail(400, 'Formulaire multipart attendu');
  const fields: Record<string, string> = {};
  let bytes: Buffer | undefined;
  for await (const part of req.parts({ limits: { fileSize: maxBytes } })) {
    if (part.type === 'file') {
      if (part.fieldname !== fileField || bytes) {
        part.file.resume();
        continue;
      }
      bytes = await part.toBuffer();
      if (part.file.truncated) throw fail(413, tooBig);
    } else if (typeof part.value === 'string') fields[part.fieldname] = part.value;
  }
  if (!bytes || bytes.length === 0) throw fail(400, 'Aucun fichier');
  const type = imageType(bytes);
  if (!type) throw fail(400, 'Format non accepté (PNG, JPG, GIF ou WEBP)');
  return { fields, bytes, type };
}

/** Server settings, verification, deletion, bans, emojis, bots, webhooks, and what bots and webhooks post. */
export function serverSettingsRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const com = () => ctx.state.community;
  const toMembers = (serverId: string, event: GatewayEvent) => publish(memberIds(st(), serverId), event);
  const announce = (server: ServerRec) => toMembers(server.id, { type: 'SERVER_UPDATE', server_id: server.id, server: serverView(server) });
  const managed = (req: FastifyRequest, bit: number) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    requirePermission(st(), server.id, user.id, bit);
    return { user, server };
  };

  /** A channel id of this server of one of these kinds, or null. */
  const channelField = (server: ServerRec, v: unknown, voice: boolean, message: string): string | null => {
    if (v === null || v === '') return null;
    const ch = com().channels.get(String(v));
    if (!ch || ch.server_id !== server.id) throw fail(400, message);
    const isVoice = ch.type === 'voice' || ch.type === 'stage' || ch.type === 'video';
    if (voice ? !isVoice : !TEXT_LIKE.includes(ch.type) || ch.type === 'forum') throw fail(400, message);
    return ch.id;
  };

  function settingsOf(server: ServerRec, b: Body): Partial<ServerRec> {
    const next: Partial<ServerRec> = {};
    if (b.name !== undefined) next.name = nameField(b.name, 'Nom du serveur requis');
    if (b.description !== undefined) next.description = textField(b.description ?? '', 500, 'Description trop longue (500 caractères maximum)', false)!;
    if (b.welcome_message !== undefined) next.welcome_message = textField(b.welcome_message, 500, 'Message de bienvenue trop long (500 caractères maximum)', true);
    if (b.banner !== undefined) {
      const banner = textField(b.banner, 2048, 'Bannière invalide', true);
      if (banner !== null && !/^(https:\/\/|\/uploads\/)/.test(banner.trim())) throw fail(400, 'Bannière invalide (URL https ou image envoyée)');
      next.banner = banner?.trim() ?? null;
    }
    if (b.is_public !== undefined) {
      if (typeof b.is_public !== 'boolean') throw fail(400, 'Valeur « public » invalide');
      next.is_public = b.is_public;
    }
    if (b.server_category !== undefined) {
      if (b.server_category !== null && !(SERVER_CATEGORIES as readonly unknown[]).includes(b.server_category)) throw fail(400, 'Catégorie invalide');
      next.server_category = b.server_category as string | null;
    }
    if (b.system_channel_id !== undefined) next.system_channel_id = channelField(server, b.system_channel_id, false, 'Canal système invalide');
    if (b.rules_channel_id !== undefined) next.rules_channel_id = channelField(server, b.rules_channel_id, false, 'Canal des règles invalide');
    if (b.afk_channel_id !== undefined) next.afk_channel_id = channelField(server, b.afk_channel_id, true, 'Canal AFK invalide');
    if (b.afk_timeout !== undefined) {
      if (!(AFK_DELAYS as readonly unknown[]).includes(b.afk_timeout)) throw fail(400, 'Délai AFK invalide');
      next.afk_timeout = b.afk_timeout as number;
    }
    if (b.vanity_url !== undefined) {
      const v = b.vanity_url === null ? null : typeof b.vanity_url === 'string' ? b.vanity_url.trim() || null : undefined;
      if (v === undefined || (v !== null && !VANITY.test(v))) throw fail(400, 'Lien personnalisé invalide (a-z, 0-9 et -, 30 caractères maximum)');
      if (v !== null && v !== server.vanity_url) {
        const taken = com().invites.has(v) || [...com().servers.values()].some((s) => s.id !== server.id && s.vanity_url === v);
        if (taken) throw fail(409, 'Ce lien personnalisé est déjà pris');
      }
      next.vanity_url = v;
    }
    if (b.content_filter !== undefined) {
      if (!(CONTENT_FILTERS as readonly unknown[]).includes(b.content_filter)) throw fail(400, 'Filtre de contenu invalide');
      next.content_filter = b.content_filter as ServerRec['content_filter'];
    }
    return next;
  }

  app.patch('/servers/:id', async (req) => {
    const { user, server } = managed(req, PERM.MANAGE_SERVER);
    // Everything is checked before anything changes.
    const next = settingsOf(server, bodyOf(req));
    const changed = changedFields(server, next);
    Object.assign(server, next);
    if (Object.keys(changed).length) recordAudit(st(), server.id, user.id, 'SERVER_UPDATE', { target_name: server.name, details: changed });
    announce(server);
    return serverView(server);
  });

  app.patch('/servers/:id/verification', async (req) => {
    const { user, server } = managed(req, PERM.MANAGE_SERVER);
    const b = bodyOf(req);
    if (typeof b.verification_enabled !== 'boolean') throw fail(400, 'Valeur de vérification invalide');
    const rules = b.verification_rules === undefined ? server.verification_rules : textField(b.verification_rules, 2000, 'Règles trop longues (2000 caractères maximum)', true);
    const changed = changedFields(server, { verification_enabled: b.verification_enabled, verification_rules: rules });
    server.verification_enabled = b.verification_enabled;
    server.verification_rules = rules;
    if (Object.keys(changed).length) recordAudit(st(), server.id, user.id, 'SERVER_UPDATE', { target_name: server.name, details: changed });
    announce(server);
    return serverView(server);
  });

  for (const [path, key, max, tooBig] of [
    ['icon', 'icon', MAX_ICON_BYTES, 'Icône trop volumineuse (8 MB maximum)'],
    ['banner', 'banner', MAX_BANNER_BYTES, 'Bannière trop volumineuse (2 MB maximum)'],
  ] as const) {
    app.post(`/servers/:id/${path}`, async (req) => {
      const { user, server } = managed(req, PERM.MANAGE_SERVER);
      const { bytes, type } = await readMultipart(req, 'icon', max, tooBig);
      const up = storeUpload(st().uploads, bytes, type, null, { server: server.id });
      server[key] = `/uploads/${up.id}/${key}.${type.slice('image/'.length)}`;
      recordAudit(st(), server.id, user.id, 'SERVER_UPDATE', { target_name: server.name, details: { [key]: server[key]! } });
      announce(server);
      return { [key]: server[key] };
    });
  }

  app.delete('/servers/:id', async (req, reply) => {
    const user = currentUser(ctx, req);
    const server = serverForMember(st(), params(req).id!, user.id);
    if (server.owner_id !== user.id) throw fail(403, 'Seul le propriétaire peut supprimer le serveur');
    const members = memberIds(st(), server.id);
    com().servers.delete(server.id);
    for (const [id, ch] of com().channels) if (ch.server_id === server.id) com().channels.delete(id);
    for (const [id, r] of com().roles) if (r.server_id === server.id) com().roles.delete(id);
    for (const [code, inv] of com().invites) if (inv.server_id === server.id) com().invites.delete(code);
    for (const [id, w] of com().webhooks) if (w.server_id === server.id) com().webhooks.delete(id);
    for (const [id, b] of com().bots) if (b.server_id === server.id) com().bots.delete(id);
    com().members.delete(server.id);
    publish(members, { type: 'SERVER_DELETE', server_id: server.id });
    return reply.status(204).send();
  });

  // Bans: the client lists and lifts them; moderation makes them (and the control API, for tests).
  const banView = (b: BanRec) => {
    const u = st().users.byId.get(b.user_id);
    return { user_id: b.user_id, username: u?.username ?? '', discriminator: u?.discriminator ?? '0000', avatar: u?.avatar ?? null, reason: b.reason, banned_at: b.banned_at };
  };

  app.get('/servers/:id/bans', async (req) => {
    const { server } = managed(req, PERM.BAN_MEMBERS);
    return [...bansOf(st(), server.id).values()].map(banView);
  });

  /** BAN_MEMBERS, on a member ranked below the caller (or someone not in the server), never oneself or the owner. */
  app.put('/servers/:id/bans/:userId', async (req, reply) => {
    const { user, server } = managed(req, PERM.BAN_MEMBERS);
    const uid = params(req).userId!;
    if (!st().users.byId.has(uid)) throw fail(404, 'Utilisateur introuvable');
    if (uid === user.id) throw fail(400, 'Impossible de vous bannir vous-même');
    if (uid === server.owner_id) throw fail(403, 'Impossible de bannir le propriétaire');
    if (membersOf(st(), server.id).has(uid)) requireOutranks(st(), server.id, user.id, uid);
    if (isBanned(st(), server.id, uid)) throw fail(409, 'Ce membre est déjà banni');
    const raw = bodyOf(req).reason;
    if (raw !== undefined && raw !== null && typeof raw !== 'string') throw fail(400, 'Raison invalide');
    const reason = typeof raw === 'string' && raw.trim() ? raw.trim() : null;
    if (reason && reason.length > MAX_BAN_REASON) throw fail(400, `Raison trop longue (${MAX_BAN_REASON} caractères maximum)`);
    return reply.status(201).send(banView(banMember(st(), server.id, uid, reason, user.id)));
  });

  app.delete('/servers/:id/bans/:userId', async (req, reply) => {
    const { user, server } = managed(req, PERM.BAN_MEMBERS);
    const uid = params(req).userId!;
    if (!bansOf(st(), server.id).delete(uid)) throw fail(404, 'Ban introuvable');
    recordAudit(st(), server.id, user.id, 'MEMBER_UNBAN', { target_id: uid, target_name: st().users.byId.get(uid)?.username ?? null });
    toMembers(server.id, { type: 'MEMBER_UNBAN', server_id: server.id, user_id: uid });
    return reply.status(204).send();
  });

  app.post('/servers/:id/emojis', async (req, reply) => {
    const { server } = managed(req, PERM.MANAGE_EMOJIS);
    const { fields, bytes, type } = await readMultipart(req, 'file', MAX_EMOJI_BYTES, 'Emoji trop volumineux (256 KB maximum)');
    if (type !== 'image/png' && type !== 'image/gif') throw fail(400, 'Format non accepté (PNG ou GIF)');
    const name = (fields.name ?? '').trim();
    if (!/^[a-z0-9_]{2,32}$/.test(name)) throw fail(400, "Nom d'emoji invalide (2 à 32 caractères a-z, 0-9 et _)");
    const list = com().emojis.get(server.id) ?? [];
    if (list.some((e) => e.name === name)) throw fail(409, 'Un emoji porte déjà ce nom');
    if (list.length >= MAX_EMOJIS) throw fail(400, `Limite de ${MAX_EMOJIS} emojis atteinte`);
    const up = storeUpload(st().uploads, bytes, type, null, { server: server.id });
    const emoji = { id: up.id, name, url: `/uploads/${up.id}/${name}.${type.slice('image/'.length)}` };
    com().emojis.set(server.id, [...list, emoji]);
    toMembers(server.id, { type: 'EMOJI_CREATE', server_id: server.id, emoji });
    return reply.status(201).send(emoji);
  });

  app.delete('/servers/:id/emojis/:emojiId', async (req, reply) => {
    const { server } = managed(req, PERM.MANAGE_EMOJIS);
    const eid = params(req).emojiId!;
    const list = com().emojis.get(server.id) ?? [];
    if (!list.some((e) => e.id === eid)) throw fail(404, 'Emoji introuvable');
    com().emojis.set(server.id, list.filter((e) => e.id !== eid));
    toMembers(server.id, { type: 'EMOJI_DELETE', server_id: server.id, emoji_id: eid });
    return reply.status(204).send();
  });

  const botsOf = (serverId: string) => [...com().bots.values()].filter((b) => b.server_id === serverId);
  const botView = (botUserId: string, name: string) => {
    const u = st().users.byId.get(botUserId);
    return { bot_user_id: botUserId, name, username: u?.username ?? name, avatar: u?.avatar ?? null };
  };
  // A bot token names its bot, so the lookup needs no scan; the secret part is compared in constant time.
  const botToken = (botUserId: string) => {
    const { token, hash } = issueSecret();
    return { token: `${botUserId}.${token}`, hash };
  };

  app.get('/servers/:id/bots', async (req) => {
    const { server } = managed(req, PERM.MANAGE_BOTS);
    return botsOf(server.id).map((b) => botView(b.bot_user_id, b.name));
  });

  app.post('/servers/:id/bots', async (req, reply) => {
    const { server } = managed(req, PERM.MANAGE_BOTS);
    const name = nameField(bodyOf(req).name, 'Nom du bot requis', 32);
    const u = addBotAccount(st(), name);
    const { token, hash } = botToken(u.id);
    com().bots.set(u.id, { bot_user_id: u.id, server_id: server.id, name, token_hash: hash });
    com().members.get(server.id)?.set(u.id, { user_id: u.id, role_ids: [], joined_at: new Date().toISOString() });
    return reply.status(201).send({ ...botView(u.id, name), token });
  });

  const botOf = (serverId: string, botUserId: string) => {
    const bot = com().bots.get(botUserId);
    if (!bot || bot.server_id !== serverId) throw fail(404, 'Bot introuvable');
    return bot;
  };

  app.delete('/servers/:id/bots/:botUserId', async (req, reply) => {
    const { server } = managed(req, PERM.MANAGE_BOTS);
    const bot = botOf(server.id, params(req).botUserId!);
    com().bots.delete(bot.bot_user_id);
    com().members.get(server.id)?.delete(bot.bot_user_id);
    return reply.status(204).send();
  });

  app.post('/servers/:id/bots/:botUserId/token', async (req) => {
    const { server } = managed(req, PERM.MANAGE_BOTS);
    const bot = botOf(server.id, params(req).botUserId!);
    const { token, hash } = botToken(bot.bot_user_id);
    bot.token_hash = hash;
    return { token };
  });

  const webhookView = (w: { id: string; name: string; channel_id: string; avatar: string | null; token_preview: string }) => ({
    id: w.id,
    name: w.name,
    channel_id: w.channel_id,
    avatar: w.avatar,
    token_preview: w.token_preview,
  });

  app.get('/servers/:id/webhooks', async (req) => {
    const { server } = managed(req, PERM.MANAGE_WEBHOOKS);
    return [...com().webhooks.values()].filter((w) => w.server_id === server.id).map(webhookView);
  });

  app.post('/servers/:id/webhooks', async (req, reply) => {
    const { user, server } = managed(req, PERM.MANAGE_WEBHOOKS);
    const b = bodyOf(req);
    const name = nameField(b.name, 'Nom du webhook requis', 80);
    if (name.length < 2) throw fail(400, 'Nom du webhook trop court (2 caractères minimum)');
    const ch = com().channels.get(String(b.channel_id ?? ''));
    if (!ch || ch.server_id !== server.id || !canSeeChannel(st(), user.id, ch.id) || !TEXT_LIKE.includes(ch.type) || ch.type === 'forum') throw fail(400, 'Canal invalide');
    const { token, hash } = issueSecret();
    const rec = { id: st().ids.next(), server_id: server.id, channel_id: ch.id, name, avatar: null, token_hash: hash, token_preview: `${token.slice(0, 4)}…` };
    com().webhooks.set(rec.id, rec);
    return reply.status(201).send({ id: rec.id, name, token });
  });

  app.delete('/servers/:id/webhooks/:webhookId', async (req, reply) => {
    const { server } = managed(req, PERM.MANAGE_WEBHOOKS);
    const w = com().webhooks.get(params(req).webhookId!);
    if (!w || w.server_id !== server.id) throw fail(404, 'Webhook introuvable');
    com().webhooks.delete(w.id);
    return reply.status(204).send();
  });

  const contentOf = (b: Body) => {
    const content = b.content;
    if (typeof content !== 'string' || !content.trim()) throw fail(400, 'Message vide');
    if (content.length > MAX_MESSAGE) throw fail(400, `Message trop long (${MAX_MESSAGE} caractères maximum)`);
    return content;
  };

  // Outside callers: the token is the credential, and every refusal looks the same.
  app.post('/webhook/:id/:token', async (req, reply) => {
    const { id, token } = params(req) as { id: string; token: string };
    const w = com().webhooks.get(id);
    if (!w || !secretMatches(token, w.token_hash)) throw fail(401, 'Webhook inconnu');
    const ch = com().channels.get(w.channel_id);
    if (!ch) throw fail(404, 'Canal introuvable');
    const content = contentOf(bodyOf(req));
    // the webhook's own account, kept on its record from its first post
    const authorId = w.author_id && st().users.byId.has(w.author_id) ? w.author_id : (w.author_id = addBotAccount(st(), w.name).id);
    const { view } = postMessage(st(), ch, authorId, { content });
    return reply.status(201).send(view);
  });

  app.post('/bot/messages', async (req, reply) => {
    const auth = req.headers.authorization ?? '';
    const m = /^Bot (\S+)\.(\S+)$/.exec(auth);
    const bot = m ? com().bots.get(m[1]!) : undefined;
    if (!m || !bot || !secretMatches(m[2]!, bot.token_hash)) throw fail(401, 'Token de bot invalide');
    const b = bodyOf(req);
    const ch = com().channels.get(String(b.channel_id ?? ''));
    if (!ch || ch.server_id !== bot.server_id) throw fail(404, 'Canal introuvable');
    if (!canIn(st(), ch, bot.bot_user_id, PERM.SEND_MESSAGES)) throw fail(403, 'Permission refusée');
    const { view } = postMessage(st(), ch, bot.bot_user_id, { content: contentOf(b) });
    return reply.status(201).send(view);
  });
}
