import type { FastifyInstance } from 'fastify';
import { accountExport, accountStats, deleteAccount } from '../domain/account.js';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import { tryPassword } from '../domain/codes.js';
import type { ConnectedAccount } from '../domain/userPrefs.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { clearSessionCookies } from '../http/cookies.js';
import { bodyOf, params } from '../http/request.js';
import { SESSION_ENDED_CLOSE } from './security.js';

export const KEYBINDING_ACTIONS = [
  'toggle_mute',
  'toggle_deafen',
  'push_to_talk',
  'toggle_screen_share',
  'focus_chat',
  'search',
  'next_unread',
  'prev_unread',
  'close_modal',
  'toggle_emoji',
  'upload_file',
  'toggle_sidebar',
  'reply',
  'edit_last',
  'mark_all_read',
  'open_settings',
  'hand_raise',
  'toggle_camera',
];
const MAX_COMBO = 64;

export const PLATFORMS = ['github', 'twitter', 'steam', 'spotify', 'youtube', 'twitch', 'linkedin', 'reddit', 'instagram', 'tiktok'];
const MAX_PLATFORM_NAME = 100;
const MAX_URL = 2048;

/** Only web addresses are kept: the client makes a link of it, and any other scheme (javascript:) could run. */
function profileUrl(v: unknown): string | null {
  if (v === undefined || v === null || (typeof v === 'string' && !v.trim())) return null;
  const bad = () => fail(400, 'URL du profil invalide (http ou https uniquement)');
  if (typeof v !== 'string' || v.trim().length > MAX_URL) throw bad();
  let url: URL;
  try {
    url = new URL(v.trim());
  } catch {
    throw bad();
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw bad();
  return url.href;
}

/** Key bindings, e-mail preferences, connected accounts, statistics, the data export and the account's deletion. */
export function accountRoutes(app: FastifyInstance, ctx: Ctx) {
  const acc = () => ctx.state.account;

  app.get('/user/keybindings', async (req) => {
    const user = currentUser(ctx, req);
    return [...(acc().keybindings.get(user.id) ?? [])].map(([action, key_combo]) => ({ action, key_combo }));
  });

  app.post('/user/keybindings', async (req) => {
    const user = currentUser(ctx, req);
    const { action, key_combo } = bodyOf(req);
    if (typeof action !== 'string' || !KEYBINDING_ACTIONS.includes(action)) throw fail(400, 'Action inconnue');
    if (typeof key_combo !== 'string' || !key_combo.trim() || key_combo.length > MAX_COMBO) throw fail(400, 'Combinaison de touches invalide');
    let mine = acc().keybindings.get(user.id);
    if (!mine) acc().keybindings.set(user.id, (mine = new Map()));
    mine.set(action, key_combo.trim());
    return { action, key_combo: key_combo.trim() };
  });

  app.delete('/user/keybindings/:action', async (req, reply) => {
    const user = currentUser(ctx, req);
    acc().keybindings.get(user.id)?.delete(params(req).action ?? '');
    return reply.status(204).send();
  });

  app.get('/user/email-prefs', async (req) => acc().emailPrefs.get(currentUser(ctx, req).id) ?? { dm_unread_notify: false });

  app.put('/user/email-prefs', async (req) => {
    const user = currentUser(ctx, req);
    const { dm_unread_notify } = bodyOf(req);
    if (typeof dm_unread_notify !== 'boolean') throw fail(400, 'Préférences email invalides');
    const prefs = { dm_unread_notify };
    acc().emailPrefs.set(user.id, prefs);
    return prefs;
  });

  app.get('/user/connected-accounts', async (req) => {
    const user = currentUser(ctx, req);
    return [...(acc().connected.get(user.id)?.values() ?? [])];
  });

  app.post('/user/connected-accounts', async (req, reply) => {
    const user = currentUser(ctx, req);
    const b = bodyOf(req);
    if (typeof b.platform !== 'string' || !PLATFORMS.includes(b.platform)) throw fail(400, 'Plateforme inconnue');
    const name = typeof b.platform_username === 'string' ? b.platform_username.trim() : '';
    if (!name) throw fail(400, "Nom d'utilisateur requis");
    if ([...name].length > MAX_PLATFORM_NAME) throw fail(400, `Nom d'utilisateur trop long (${MAX_PLATFORM_NAME} caractères maximum)`);
    const record: ConnectedAccount = { platform: b.platform, platform_username: name, platform_url: profileUrl(b.platform_url), verified: false, created_at: new Date().toISOString() };
    let mine = acc().connected.get(user.id);
    if (!mine) acc().connected.set(user.id, (mine = new Map()));
    mine.set(record.platform, record);
    return reply.status(201).send(record);
  });

  app.delete('/user/connected-accounts/:platform', async (req, reply) => {
    const user = currentUser(ctx, req);
    if (!acc().connected.get(user.id)?.delete(params(req).platform ?? '')) throw fail(404, 'Compte non connecté');
    return reply.status(204).send();
  });

  app.get('/users/me/stats', async (req) => accountStats(ctx.state, currentUser(ctx, req)));

  app.get('/users/me/data-export', async (req, reply) => {
    const user = currentUser(ctx, req);
    return reply
      .header('content-type', 'application/json; charset=utf-8')
      .header('content-disposition', 'attachment; filename="quillnest-mes-donnees.json"')
      .header('cache-control', 'no-store')
      .send(JSON.stringify(accountExport(ctx.state, user), null, 2));
  });

  app.delete('/users/me', async (req, reply) => {
    const user = currentUser(ctx, req);
    const { password } = bodyOf(req);
    // 400 rather than 401: a 401 would make the client renew its session and try again
    if (!tryPassword(ctx.state.codes, user, password)) throw fail(400, 'Mot de passe incorrect');
    const serverIds = [...ctx.state.community.members].filter(([, m]) => m.has(user.id)).map(([id]) => id);
    const { groups } = deleteAccount(ctx.state, user);
    for (const sid of serverIds) publish(ctx.state.community.members.get(sid)?.keys() ?? [], { type: 'MEMBER_LEAVE', server_id: sid, user_id: user.id });
    for (const gid of groups) publish(ctx.state.groups.byId.get(gid)?.member_ids ?? [], { type: 'GROUP_DM_MEMBER_LEAVE', group_id: gid, user_id: user.id });
    ctx.gateway?.drop(user.id, SESSION_ENDED_CLOSE, 'account_deleted');
    clearSessionCookies(reply);
    return reply.status(204).send();
  });
}
