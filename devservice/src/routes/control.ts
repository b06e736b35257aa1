import { generateKeyPairSync } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { addMessage } from '../domain/chat.js';
import { addChannel, addMember, addRole, addServer } from '../domain/community.js';
import { demoState } from '../domain/demo.js';
import { addDmMessage, dmBetween, openDm } from '../domain/dms.js';
import { publishKey, tamperE2eMessage } from '../domain/e2e.js';
import { addGroupMessage, MAX_MEMBERS, type GroupRec } from '../domain/groups.js';
import { fail } from '../domain/errors.js';
import { sha256 } from '../domain/ids.js';
import { publish } from '../domain/events.js';
import { logCall } from '../domain/friends.js';
import { openSession } from '../domain/sessions.js';
import { addUser, findUserByEmail, publicSelf } from '../domain/users.js';
import { banMember } from '../domain/serverAdmin.js';
import { voiceSnapshot } from '../domain/voice.js';
import type { Ctx } from '../http/context.js';
import { str } from '../http/request.js';
import { takeOutOfGroup } from './groups.js';
import { pollFeed } from './feeds.js';
import { recordAudit } from '../domain/moderation.js';
import { addServerEvent } from '../domain/serverEvents.js';

const JSON_TYPE = /^application\/json\s*(;|$)/i;

/** localhost, 127.0.0.0/8 and ::1, with or without a port: what a page of another site cannot be reached under by DNS rebinding. */
export function loopbackHost(host: string | undefined): boolean {
  const name = (host ?? '').toLowerCase().replace(/^\[(.*)\](:\d+)?$/, '$1').replace(/^([^:]*)(:\d+)?$/, '$1');
  return name === 'localhost' || name === '::1' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(name);
}

/**
 * Test-only control API; mounted only when the service runs with its control flag. It answers only under a
 * loopback name, so a site whose name is made to point at this machine (DNS rebinding) cannot reach it as its
 * own origin. Every call but a read must be JSON: a page of another site can send a form, plain text or nothing
 * without asking first, but not JSON, which needs a CORS preflight that only the allowed origins pass.
 */
export async function controlRoutes(root: FastifyInstance, ctx: Ctx) {
  await root.register(async (app) => {
    app.addHook('onRequest', async (req, reply) => {
      if (!loopbackHost(req.headers.host)) return reply.status(403).send({ error: 'Hôte non autorisé' });
      if (req.method === 'GET' || req.method === 'HEAD' || req.method === 'OPTIONS') return;
      if (!JSON_TYPE.test(req.headers['content-type'] ?? '')) {
        return reply.status(415).send({ error: 'Le corps doit être du JSON (Content-Type: application/json)' });
      }
    });
    routes(app, ctx);
  });
}

function routes(app: FastifyInstance, ctx: Ctx) {
  app.post('/__test/reset', async () => {
    ctx.state = demoState();
    ctx.gateway?.reset();
    return { ok: true };
  });

  app.post('/__test/seed/users', async (req) => {
    const users = (req.body as { users?: unknown })?.users;
    if (!Array.isArray(users)) throw fail(400, 'users attendu');
    return {
      users: users.map((u) => {
        const username = str(u, 'username');
        const email = str(u, 'email');
        const password = str(u, 'password');
        if (!username || !email || !password) throw fail(400, 'username, email et password requis');
        return publicSelf(addUser(ctx.state, { username, email, password, totp_secret: str(u, 'totp_secret') ?? null }));
      }),
    };
  });

  /** A sign-in of a user from a given agent and address, without password or second factor; answers its tokens. */
  app.post('/__test/seed/sessions', async (req) => {
    const userId = str(req.body, 'user_id') ?? '';
    if (!ctx.state.users.byId.has(userId)) throw fail(400, 'user_id connu requis');
    return openSession(ctx.state.sessions, userId, ctx.options.accessTtl, { device: str(req.body, 'device') ?? null, ip: str(req.body, 'ip') ?? null });
  });

  app.post('/__test/verification', async (req) => {
    const email = str(req.body, 'email') ?? '';
    const code = str(req.body, 'code') ?? '';
    const user = findUserByEmail(ctx.state.users, email);
    if (!user || !/^\d{4}$/.test(code)) throw fail(400, 'email connu et code à 4 chiffres requis');
    user.email_verified = false;
    ctx.state.codes.verifications.set(user.email, { code, user_id: user.id });
    return { ok: true };
  });

  /** Ends every access token now (or those of one user); refresh tokens stay valid. */
  app.post('/__test/expire-tokens', async (req) => {
    const userId = str(req.body, 'user_id');
    let expired = 0;
    for (const t of ctx.state.sessions.accessTokens.values()) {
      if (!userId || t.user_id === userId) {
        t.expires_at = 0;
        expired += 1;
      }
    }
    return { expired };
  });

  app.post('/__test/faults', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const path = str(b, 'path');
    if (!path || !path.startsWith('/')) throw fail(400, 'path requis');
    const status = typeof b.status === 'number' ? b.status : 0;
    const delay = typeof b.delay_ms === 'number' ? b.delay_ms : 0;
    if (!status && !delay) throw fail(400, 'status ou delay_ms requis');
    ctx.state.testing.faults.push({
      method: (str(b, 'method') ?? '*').toUpperCase(),
      path,
      status,
      error: str(b, 'error'),
      delay_ms: delay,
      remaining: typeof b.times === 'number' ? b.times : Infinity,
    });
    return { ok: true };
  });

  app.delete('/__test/faults', async () => {
    ctx.state.testing.faults = [];
    return { ok: true };
  });

  /** Alters one character of a stored encrypted message, as a service tampering with it would. */
  app.post('/__test/e2e/tamper', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const at = typeof b.at === 'number' && Number.isInteger(b.at) ? b.at : undefined;
    if (typeof b.message_id !== 'string' || !tamperE2eMessage(ctx.state, b.message_id, at)) throw fail(404, 'Message chiffré introuvable');
    return { ok: true };
  });

  app.post('/__test/bans', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const serverId = str(b, 'server_id');
    const userId = str(b, 'user_id');
    if (!serverId || !userId || !ctx.state.users.byId.has(userId)) throw fail(400, 'server_id et user_id attendus');
    return banMember(ctx.state, serverId, userId, str(b, 'reason') ?? null, str(b, 'by'));
  });

  /** What the five-minute poll would do for one feed: post a demo item and mark the feed checked. */
  app.post('/__test/feeds/poll', async (req) => {
    const id = str(req.body, 'feed_id') ?? String((req.body as { feed_id?: unknown })?.feed_id ?? '');
    const feed = ctx.state.feeds.byId.get(id);
    if (!feed) throw fail(404, 'Flux introuvable');
    return { message: pollFeed(ctx.state, feed), last_checked_at: feed.last_checked_at };
  });

  app.get('/__test/requests', async () => ({ requests: ctx.state.testing.requests }));

  /** Adds entries to the call log, as ended or refused calls would; the conversation is the pair's, if any. */
  app.post('/__test/seed/calls', async (req) => {
    const calls = (req.body as { calls?: unknown })?.calls;
    if (!Array.isArray(calls) || calls.length === 0) throw fail(400, 'calls attendu');
    const state = ctx.state;
    const checked = calls.map((c) => {
      const caller_id = str(c, 'caller_id') ?? '';
      const callee_id = str(c, 'callee_id') ?? '';
      if (!state.users.byId.has(caller_id) || !state.users.byId.has(callee_id) || caller_id === callee_id) throw fail(400, 'caller_id et callee_id : deux utilisateurs connus');
      const d = (c as Record<string, unknown>).duration_s;
      if (d !== undefined && d !== null && (typeof d !== 'number' || !Number.isInteger(d) || d < 0)) throw fail(400, 'duration_s invalide');
      const started = str(c, 'started_at') ?? new Date().toISOString();
      if (Number.isNaN(Date.parse(started))) throw fail(400, 'started_at invalide');
      const type = str(c, 'call_type') ?? 'voice';
      if (type !== 'voice' && type !== 'video') throw fail(400, 'call_type invalide');
      return {
        dm_id: dmBetween(state, caller_id, callee_id)?.id ?? null,
        caller_id,
        callee_id,
        status: str(c, 'status') ?? 'ended',
        duration_s: (d as number | null | undefined) ?? null,
        call_type: type as 'voice' | 'video',
        started_at: new Date(started).toISOString(),
      };
    });
    return { calls: checked.map((c) => logCall(state, c)) };
  });

  /** Takes a member out of a group, as a removal by someone else would (the service offers no such operation). */
  app.post('/__test/groups/:id/remove', async (req) => {
    const group = ctx.state.groups.byId.get((req.params as { id: string }).id);
    if (!group) throw fail(404, 'Groupe introuvable');
    takeOutOfGroup(ctx.state, group, str(req.body, 'user_id') ?? '', 'GROUP_DM_MEMBER_REMOVE');
    return { ok: true };
  });

  /** Sends any event, as the service would, to one user's (or several users') connections. */
  app.post('/__test/gateway/push', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const ids = Array.isArray(b.user_ids) ? b.user_ids : [b.user_id];
    const event = b.event as Record<string, unknown> | undefined;
    if (!ids.length || !ids.every((id) => typeof id === 'string' && id)) throw fail(400, 'user_id requis');
    if (!event || typeof event !== 'object' || typeof event.type !== 'string') throw fail(400, 'event avec type requis');
    publish(ids as string[], event as { type: string });
    return { ok: true };
  });

  /** Closes open gateway connections (of one user, or all) with a close code. */
  app.post('/__test/gateway/drop', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const code = typeof b.code === 'number' ? b.code : 1012;
    if (code !== 1000 && (code < 3000 || code > 4999) && code !== 1001 && code !== 1011 && code !== 1012 && code !== 1013) {
      throw fail(400, 'code de fermeture invalide');
    }
    return { dropped: ctx.gateway?.drop(str(b, 'user_id'), code, str(b, 'reason')) ?? 0 };
  });

  /** While `status` is set (e.g. 503), new gateway connections are refused; null accepts them again. */
  app.post('/__test/gateway/refuse', async (req) => {
    const status = (req.body as Record<string, unknown> | undefined)?.status;
    if (status !== null && (typeof status !== 'number' || status < 400 || status > 599)) throw fail(400, 'status 4xx/5xx ou null');
    if (ctx.gateway) ctx.gateway.refuseStatus = status;
    return { ok: true };
  });

  /** Voice channels with their participants and flags. */
  app.get('/__test/voice', async () => ({ channels: voiceSnapshot(ctx.state) }));

  app.get('/__test/gateway', async () => ({ connections: ctx.gateway?.counts() ?? {}, latest: ctx.gateway?.latest() ?? {} }));

  /**
   * Puts each given text into every user-written field the client shows: a user (author of a message
   * with the text, answered by bob with attachments and a reaction under an emoji of that name, and
   * alice's partner in a direct conversation, with a published key), a channel of server 1, a group of
   * alice's, and a server of alice's with a channel, and a group, holding a batch of these messages.
   */
  app.post('/__test/seed/xss', async (req) => {
    const b = (req.body ?? {}) as Record<string, unknown>;
    const texts = b.payloads;
    const size = typeof b.batch === 'number' && Number.isInteger(b.batch) && b.batch > 0 ? b.batch : 16;
    if (!Array.isArray(texts) || !texts.length || !texts.every((t) => typeof t === 'string' && t)) throw fail(400, 'payloads attendu');
    const state = ctx.state;
    const password_hash = state.users.byId.get('1')?.password_hash;
    const emojis = state.community.emojis;
    const cafe = emojis.get('1')?.find((e) => e.name === 'cafe')?.url ?? '';
    const start = Date.now() - texts.length * 3 * 1000;
    /** The text in the admin views of its batch server: event, ticket and its category, feed, report, audit entry. */
    const adminRecords = (serverId: string, channelId: string, author: string, messageId: string, t: string, i: number) => {
      const event = addServerEvent(state, { server_id: serverId, creator_id: '1', name: t, description: t, start_time: new Date(Date.now() + (i + 1) * 3_600_000).toISOString(), location: t });
      const category = { id: state.ids.next(), server_id: serverId, name: t, emoji: null, created_at: at() };
      state.tickets.categories.set(category.id, category);
      const ticket = { id: state.ids.next(), server_id: serverId, title: t, priority: 'medium' as const, status: 'open' as const, category_id: category.id, creator_id: author, created_at: at(), updated_at: at() };
      state.tickets.byId.set(ticket.id, ticket);
      const feed = { id: state.ids.next(), server_id: serverId, channel_id: channelId, name: t, feed_url: `https://example.org/${encodeURIComponent(t.replace(/[\uD800-\uDFFF]/gu, '\uFFFD'))}`, feed_type: 'rss' as const, enabled: true, last_checked_at: null, created_by: '1', created_at: at(), polls: 0 };
      state.feeds.byId.set(feed.id, feed);
      const report = { id: String(state.extras.reports.length + 1), reporter_id: author, message_id: messageId, server_id: serverId, channel_id: channelId, author_id: author, reason: t, comment: t, created_at: at(), status: 'pending' as const };
      state.extras.reports.push(report);
      const audit = recordAudit(state, serverId, author, 'ROLE_CREATE', { target_name: t, details: { name: t } });
      return { event: event.id, ticket: ticket.id, ticket_category: category.id, feed: feed.id, report: report.id, audit: audit.id };
    };
    let clock = 0;
    const at = () => new Date(start + ++clock * 1000).toISOString();
    const users = (texts as string[]).map((t, i) => {
      const u = addUser(state, { username: t, email: `xss${i}@quillnest.test`, password: 'x', password_hash });
      addMember(state, '1', u.id);
      return u.id;
    });
    const channels = (texts as string[]).map((t) => addChannel(state, { server_id: '1', name: t, type: 'text', topic: t }).id);
    const addGroup = (name: string, member_ids: string[]) => {
      const group: GroupRec = { id: state.ids.next(), name, owner_id: '1', member_ids, created_at: at() };
      state.groups.byId.set(group.id, group);
      return group;
    };
    // Alice's conversation list: each user as a partner who can be written to encrypted, each text as a group.
    const dms = (texts as string[]).map((t, i) => {
      const user = users[i]!;
      const { dm } = openDm(state, '1', user);
      addDmMessage(state, { dm_id: dm.id, sender_id: user, content: t, created_at: at() });
      publishKey(state, user, JSON.stringify(generateKeyPairSync('ec', { namedCurve: 'P-256' }).publicKey.export({ format: 'jwk' })));
      return dm.id;
    });
    const groups = (texts as string[]).map((t, i) => {
      const group = addGroup(t, ['1', '2', users[i]!]);
      addGroupMessage(state, { group_id: group.id, sender_id: users[i]!, content: t, created_at: at() });
      return group.id;
    });
    const batches = [];
    for (let from = 0; from < texts.length; from += size) {
      const batch = (texts as string[]).slice(from, from + size);
      const server = addServer(state, { name: batch[0]!, owner_id: '1' });
      addMember(state, server.id, '2');
      const channel = addChannel(state, { server_id: server.id, name: batch[0]!, type: 'text', topic: batch.join(' ') });
      emojis.set(server.id, batch.map((t, k) => ({ id: `xss-${from + k}`, name: t, url: cafe })));
      // the authors past the group's size limit are members who left
      const group = addGroup(batch[0]!, ['1', '2', ...users.slice(from, from + size).slice(0, MAX_MEMBERS - 2)]);
      const rows = batch.map((t, k) => {
        const author = users[from + k]!;
        const common = { channel_id: channel.id, server_id: server.id };
        const content = addMessage(state, { ...common, author_id: author, content: t, created_at: at() });
        const markup = addMessage(state, {
          ...common,
          author_id: author,
          content: `[${t}](https://example.org/lien)\n[lien](https://example.org/${t})\n\`\`\`${t}\nx\n\`\`\``,
          created_at: at(),
        });
        const reply = addMessage(state, {
          ...common,
          author_id: '2',
          content: 'réponse',
          reply_to: content.id,
          created_at: at(),
          attachments: [
            { id: state.ids.next(), url: cafe, filename: t, content_type: 'image/svg+xml', size: 100, expires_at: null },
            { id: state.ids.next(), url: cafe, filename: t, content_type: 'application/octet-stream', size: 100, expires_at: null },
          ],
          reactions: new Map([[t, new Set(['1'])]]),
        });
        const groupMessage = addGroupMessage(state, { group_id: group.id, sender_id: author, content: t, created_at: at() });
        return {
          index: from + k,
          content: content.id,
          markup: markup.id,
          reply: reply.id,
          group_message: groupMessage.id,
          ...adminRecords(server.id, channel.id, author, content.id, t, from + k),
        };
      });
      // The settings dialog's lists: a role, a webhook and a bot named after each text.
      batch.forEach((t, k) => {
        addRole(state, { server_id: server.id, name: t, permissions: 0, position: k + 1, is_everyone: false });
        const token_hash = sha256(`xss-${from + k}`);
        state.community.webhooks.set(`xss-w${from + k}`, { id: `xss-w${from + k}`, server_id: server.id, channel_id: channel.id, name: t, avatar: null, token_hash, token_preview: 'xss…' });
        const bot = addUser(state, { username: t, email: `xss-bot${from + k}@bots.invalid`, password: 'x', password_hash });
        state.community.bots.set(bot.id, { bot_user_id: bot.id, server_id: server.id, name: t, token_hash });
      });
      batches.push({ server_id: server.id, channel_id: channel.id, group_id: group.id, rows });
    }
    return { users, channels, dms, groups, batches };
  });
}
