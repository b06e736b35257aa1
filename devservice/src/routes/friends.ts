import type { FastifyInstance } from 'fastify';
import { fail } from '../domain/errors.js';
import { publish } from '../domain/events.js';
import {
  acceptInvitation,
  acceptRequest,
  block,
  blockedBy,
  callsOf,
  cancelRequest,
  createInvitation,
  declineRequest,
  friendshipBetween,
  friendshipsOf,
  liveInvitation,
  otherParty,
  removeFriend,
  requestFriendship,
  suggestions,
  unblock,
  type FriendshipRec,
} from '../domain/friends.js';
import type { User } from '../domain/users.js';
import { visibleStatus } from '../gateway.js';
import { currentUser } from '../http/authenticate.js';
import type { Ctx } from '../http/context.js';
import { bodyOf, params, query } from '../http/request.js';

const SUGGESTION_LIMIT = 20;
const BULK_LIMIT = 50;

/** Presence as others see it: offline without an open gateway connection, invisible shown as offline. */
export function liveStatus(ctx: Ctx, user: User): string {
  return visibleStatus(user, (ctx.gateway?.connections.get(user.id)?.size ?? 0) > 0);
}

const card = (u: User) => ({ id: u.id, username: u.username, discriminator: u.discriminator, avatar: u.avatar });

/** Friendships, requests, blocks, invitation links, suggestions and the call log of the signed-in user. */
export function friendRoutes(app: FastifyInstance, ctx: Ctx) {
  const st = () => ctx.state;
  const userOr404 = (id: unknown): User => {
    const u = typeof id === 'string' || typeof id === 'number' ? st().users.byId.get(String(id)) : undefined;
    if (!u) throw fail(404, 'Utilisateur introuvable');
    return u;
  };

  const entry = (f: FriendshipRec, userId: string) => {
    const other = st().users.byId.get(otherParty(f, userId));
    if (!other) return null;
    return {
      id: f.id,
      friend_id: other.id,
      username: other.username,
      discriminator: other.discriminator,
      avatar: other.avatar,
      status: f.status,
      direction: f.requester_id === userId ? 'sent' : 'received',
      user_status: liveStatus(ctx, other),
      custom_status: other.custom_status,
      created_at: f.created_at,
    };
  };
  const entries = (userId: string, filter: string | undefined) => {
    if (filter !== undefined && !['all', 'accepted', 'pending'].includes(filter)) throw fail(400, 'Filtre invalide');
    return friendshipsOf(st(), userId)
      .filter((f) => !filter || filter === 'all' || f.status === filter)
      .map((f) => entry(f, userId))
      .filter((e) => e !== null);
  };

  /** Tells each side what changed; a request that met one coming the other way is an acceptance. */
  const announceRequest = (from: User, outcome: { friendship: FriendshipRec; accepted: boolean }) => {
    const f = outcome.friendship;
    if (outcome.accepted) publish([f.requester_id], { type: 'FRIEND_ACCEPTED', friendship_id: f.id, user_id: from.id, username: from.username, from_username: from.username });
    else publish([f.receiver_id], { type: 'FRIEND_REQUEST', friendship_id: f.id, user_id: from.id, username: from.username, from_username: from.username });
  };
  const announceRemoved = (f: FriendshipRec, actor: User) =>
    publish([f.requester_id, f.receiver_id], { type: 'FRIEND_REMOVED', friendship_id: f.id, user_id: actor.id, friend_id: otherParty(f, actor.id) });

  // with `q`: the friends whose name contains it, as people to pick (the user's id as `id`)
  app.get('/friends', async (req) => {
    const user = currentUser(ctx, req);
    const q = query(req).q;
    if (q === undefined) return entries(user.id, query(req).filter);
    const needle = q.trim().toLowerCase();
    return entries(user.id, 'accepted')
      .filter((e) => e.username.toLowerCase().includes(needle))
      .map((e) => ({ id: e.friend_id, user_id: e.friend_id, username: e.username, discriminator: e.discriminator, avatar: e.avatar, status: e.user_status }));
  });
  app.get('/friends/v2', async (req) => ({ friends: entries(currentUser(ctx, req).id, query(req).filter) }));

  app.post('/friends', async (req, reply) => {
    const user = currentUser(ctx, req);
    const other = userOr404(bodyOf(req).user_id);
    const outcome = requestFriendship(st(), user.id, other.id);
    announceRequest(user, outcome);
    return reply.status(201).send({ id: outcome.friendship.id, relationship: outcome.accepted ? 'friend' : 'pending_sent' });
  });

  app.post('/friends/by-name', async (req, reply) => {
    const user = currentUser(ctx, req);
    const raw = bodyOf(req).name;
    const m = typeof raw === 'string' ? /^\s*(.+)#(\d{4})\s*$/.exec(raw) : null;
    if (!m) throw fail(400, 'Tag invalide (nom#0000)');
    const name = m[1]!.trim().toLowerCase();
    const other = [...st().users.byId.values()].find((u) => u.username.toLowerCase() === name && u.discriminator === m[2]);
    if (!other) throw fail(404, 'Utilisateur introuvable');
    const outcome = requestFriendship(st(), user.id, other.id);
    announceRequest(user, outcome);
    return reply.status(201).send({ id: outcome.friendship.id, relationship: outcome.accepted ? 'friend' : 'pending_sent' });
  });

  app.post('/friends/:id/accept', async (req) => {
    const user = currentUser(ctx, req);
    const f = acceptRequest(st(), params(req).id!, user.id);
    publish([f.requester_id], { type: 'FRIEND_ACCEPTED', friendship_id: f.id, user_id: user.id, username: user.username, from_username: user.username });
    return { ok: true };
  });

  app.post('/friends/:id/decline', async (req) => {
    const user = currentUser(ctx, req);
    announceRemoved(declineRequest(st(), params(req).id!, user.id), user);
    return { ok: true };
  });

  app.delete('/friends/:id/cancel', async (req) => {
    const user = currentUser(ctx, req);
    announceRemoved(cancelRequest(st(), params(req).id!, user.id), user);
    return { ok: true };
  });

  app.delete('/friends/:friendId', async (req) => {
    const user = currentUser(ctx, req);
    announceRemoved(removeFriend(st(), user.id, params(req).friendId!), user);
    return { ok: true };
  });

  app.get('/friends/blocked', async (req) => {
    const user = currentUser(ctx, req);
    return blockedBy(st(), user.id)
      .map((id) => st().users.byId.get(id))
      .filter((u) => u !== undefined)
      .map(card);
  });

  app.post('/friends/block/:friendId', async (req) => {
    const user = currentUser(ctx, req);
    const other = userOr404(params(req).friendId);
    const ended = block(st(), user.id, other.id);
    if (ended) announceRemoved(ended, user);
    return { ok: true };
  });

  // The blocked entry's id is the blocked user's id.
  app.delete('/friends/block/:id', async (req) => {
    const user = currentUser(ctx, req);
    unblock(st(), user.id, params(req).id!);
    return { ok: true };
  });

  app.get('/friends/suggestions', async (req) => {
    const user = currentUser(ctx, req);
    const serversOf = (id: string) => {
      const out = new Set<string>();
      for (const [sid, members] of st().community.members) if (members.has(id) && st().community.servers.has(sid)) out.add(sid);
      return out;
    };
    return suggestions(st(), user.id, serversOf)
      .slice(0, SUGGESTION_LIMIT)
      .map((s) => ({ ...card(s.user), mutual_friends: s.mutual_friends, mutual_servers: s.mutual_servers }));
  });

  app.get('/friends/calls', async (req) => {
    const user = currentUser(ctx, req);
    return callsOf(st(), user.id).map((c) => {
      const other = st().users.byId.get(c.caller_id === user.id ? c.callee_id : c.caller_id);
      return {
        id: c.id,
        dm_id: c.dm_id,
        other_user: { id: other?.id ?? null, username: other?.username ?? 'Utilisateur', avatar: other?.avatar ?? null },
        status: c.status,
        duration_s: c.duration_s,
        direction: c.caller_id === user.id ? 'outgoing' : 'incoming',
        call_type: c.call_type,
        started_at: c.started_at,
      };
    });
  });

  app.post('/friends/invite', async (req, reply) => {
    const user = currentUser(ctx, req);
    const inv = createInvitation(st(), user.id);
    const url = `${req.protocol}://${req.host}/friend-invite/${inv.code}`;
    return reply.status(201).send({ url, code: inv.code, expires_at: new Date(inv.expires_at).toISOString() });
  });

  app.post('/friends/invite-bulk', async (req) => {
    const user = currentUser(ctx, req);
    const body = bodyOf(req);
    const list = (v: unknown, what: string): string[] => {
      if (v === undefined || v === null) return [];
      if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) throw fail(400, `Liste ${what} invalide`);
      return v as string[];
    };
    const usernames = list(body.usernames, 'de pseudos');
    // E-mail addresses are accepted but not sent anywhere: the service sends no mail.
    const emails = list(body.emails, 'd’e-mails');
    if (usernames.length > BULK_LIMIT || emails.length > BULK_LIMIT) throw fail(400, `${BULK_LIMIT} contacts maximum par import`);
    let sent = 0;
    let already_friends = 0;
    const not_found: string[] = [];
    for (const raw of usernames) {
      const name = raw.trim();
      const tag = /^(.+)#(\d{4})$/.exec(name);
      const wanted = (tag ? tag[1]! : name).toLowerCase();
      const other = [...st().users.byId.values()].find((u) => u.username.toLowerCase() === wanted && (!tag || u.discriminator === tag[2]));
      if (!other || other.id === user.id) {
        not_found.push(name);
        continue;
      }
      const existing = friendshipBetween(st(), user.id, other.id);
      if (existing?.status === 'accepted') {
        already_friends += 1;
        continue;
      }
      if (existing?.requester_id === user.id) {
        sent += 1;
        continue;
      }
      try {
        announceRequest(user, requestFriendship(st(), user.id, other.id));
        sent += 1;
      } catch {
        // blocked either way: answered as unknown, so a block is not revealed
        not_found.push(name);
      }
    }
    return { sent, already_friends, not_found };
  });

  app.get('/friend-invite/:code', async (req) => {
    const inv = liveInvitation(st(), params(req).code ?? '');
    const inviter = st().users.byId.get(inv.user_id);
    if (!inviter) throw fail(404, 'Invitation invalide ou expirée');
    return { user: { ...card(inviter), status: liveStatus(ctx, inviter) }, expires_at: new Date(inv.expires_at).toISOString() };
  });

  app.post('/friend-invite/:code/accept', async (req) => {
    const user = currentUser(ctx, req);
    const { friendship, inviter } = acceptInvitation(st(), params(req).code ?? '', user.id);
    publish([inviter.id], { type: 'FRIEND_ACCEPTED', friendship_id: friendship.id, user_id: user.id, username: user.username, from_username: user.username });
    return { ok: true, user: card(inviter) };
  });
}
