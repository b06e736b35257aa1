import type { FastifyInstance } from 'fastify';
import { serverForMember, membersOf } from '../domain/community.js';
import { fail } from '../domain/errors.js';
import { relationship } from '../domain/friends.js';
import { publicProfile, publicSelf } from '../domain/users.js';
import { publishPresence } from '../gateway.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';

const SEARCH_LIMIT = 10;
const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;
const oneOf = (...values: string[]) => (v: unknown) => typeof v === 'string' && values.includes(v);
const isBool = (v: unknown) => typeof v === 'boolean';
const intIn = (lo: number, hi: number) => (v: unknown) => Number.isInteger(v) && (v as number) >= lo && (v as number) <= hi;
const colorOrNull = (v: unknown) => v === null || (typeof v === 'string' && HEX_COLOR.test(v));
const timeOfDay = (v: unknown) => typeof v === 'string' && /^([01]\d|2[0-3]):[0-5]\d$/.test(v);

/** Known settings fields and what each accepts; anything else is refused. */
const SETTINGS_FIELDS: Record<string, (v: unknown) => boolean> = {
  font_family: (v) => typeof v === 'string' && v.length <= 200,
  font_size_px: intIn(10, 24),
  font_color: colorOrNull,
  accent_color: colorOrNull,
  bg_color: colorOrNull,
  interface_density: oneOf('ultra-compact', 'compact', 'normal', 'comfortable'),
  message_display: oneOf('normal', 'compact', 'ultra-compact'),
  avatar_shape: oneOf('round', 'rounded', 'square'),
  sidebar_width_px: intIn(280, 400),
  code_theme: oneOf('dracula', 'monokai', 'github-dark', 'nord', 'one-dark-pro', 'solarized-dark', 'tomorrow-night', 'vscode-dark'),
  glassmorphism: isBool,
  show_role_colors: isBool,
  emoji_style: oneOf('native', 'twemoji'),
  time_format: oneOf('24h', '12h'),
  date_format: oneOf('DD/MM/YYYY', 'MM/DD/YYYY', 'YYYY-MM-DD'),
  show_timestamps: oneOf('always', 'hover', 'never'),
  gif_autoplay: oneOf('always', 'hover', 'never'),
  message_grouping_minutes: intIn(1, 30),
  link_preview: isBool,
  quiet_hours_enabled: isBool,
  quiet_hours_start: timeOfDay,
  quiet_hours_end: timeOfDay,
  show_online: isBool,
  dm_from_all: isBool,
  activity_visibility: oneOf('everyone', 'friends', 'nobody'),
  friend_request_from: oneOf('everyone', 'friends_of_friends', 'nobody'),
  explicit_content_filter: oneOf('none', 'members_without_roles', 'all'),
  language: oneOf('fr', 'en', 'es', 'de', 'pt', 'ja', 'ko', 'zh'),
  reduce_motion: isBool,
  high_contrast: isBool,
  streamer_mode: isBool,
};

/** The signed-in user (`/users/me`, `/user/…`) and other users. */
export function userRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;

  // PATCH /users/me, the avatar and the banner: routes/profile.ts
  app.get('/users/me', async (req) => publicSelf(currentUser(ctx, req)));

  app.patch('/user/status', async (req) => {
    const user = currentUser(ctx, req);
    const b = bodyOf(req);
    const text = b.custom_status;
    const emoji = b.custom_status_emoji;
    if (text !== undefined && text !== null && (typeof text !== 'string' || [...text].length > 128)) throw fail(400, 'Statut personnalisé invalide');
    if (emoji !== undefined && emoji !== null && (typeof emoji !== 'string' || [...emoji].length > 2)) throw fail(400, 'Emoji invalide');
    if (text !== undefined) user.custom_status = text ? (text as string) : null;
    if (emoji !== undefined) user.custom_status_emoji = emoji ? (emoji as string) : null;
    if (ctx.gateway) {
      publishPresence(st(), ctx.gateway, user, { custom_status: user.custom_status, custom_status_emoji: user.custom_status_emoji });
    }
    return publicSelf(user);
  });

  app.get('/user/settings', async (req) => {
    const user = currentUser(ctx, req);
    return st().users.settings.get(user.id) ?? {};
  });

  app.put('/user/settings', async (req) => {
    const user = currentUser(ctx, req);
    const body = req.body;
    if (!body || typeof body !== 'object' || Array.isArray(body)) throw fail(400, 'Paramètres invalides');
    const changes = body as Record<string, unknown>;
    for (const [key, value] of Object.entries(changes)) {
      const check = SETTINGS_FIELDS[key];
      if (!check) throw fail(400, `Paramètre inconnu : ${key}`);
      if (!check(value)) throw fail(400, `Valeur invalide pour ${key}`);
    }
    const merged = { ...(st().users.settings.get(user.id) ?? {}), ...changes };
    st().users.settings.set(user.id, merged);
    return merged;
  });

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
      .map((id) => st().users.byId.get(id))
      .filter((u) => u !== undefined && u.username.toLowerCase().includes(q))
      .sort((a, b) => Number(!a!.username.toLowerCase().startsWith(q)) - Number(!b!.username.toLowerCase().startsWith(q)) || a!.username.localeCompare(b!.username));
    return hits.slice(0, SEARCH_LIMIT).map((u) => ({ id: u!.id, username: u!.username, avatar: u!.avatar, discriminator: u!.discriminator }));
  });

  app.get('/users/:uid', async (req) => {
    currentUser(ctx, req);
    const u = st().users.byId.get(params(req).uid ?? '');
    if (!u) throw fail(404, 'Utilisateur introuvable');
    return publicProfile(u);
  });

  app.get('/users/:uid/profile', async (req) => {
    const user = currentUser(ctx, req);
    const uid = params(req).uid ?? '';
    if (!st().users.byId.has(uid)) throw fail(404, 'Utilisateur introuvable');
    return { user_id: uid, relationship: relationship(st(), user.id, uid) };
  });
}
