import type { FastifyInstance } from 'fastify';
import type { WebSocket } from 'ws';
import { canSeeChannel } from './domain/access.js';
import { usersAround } from './domain/account.js';
import { relayTyping } from './domain/chat.js';
import { relayDmRead, relayDmTyping } from './domain/dms.js';
import { onDelivery, publish, type GatewayEvent } from './domain/events.js';
import { deliverPending } from './domain/reminders.js';
import { relayGroupTyping } from './domain/groups.js';
import { takeTicket } from './domain/sessions.js';
import { relayThreadTyping } from './domain/threads.js';
import type { State } from './domain/state.js';
import type { User } from './domain/users.js';
import { callFrame, callsClosed, type CallEnv } from './domain/calls.js';
import { voiceClosed, voiceFrame, voiceGreeting, type VoiceLink } from './domain/voice.js';
import { roomClosed, roomFrame } from './domain/voiceRoom.js';

interface Connection {
  socket: WebSocket;
  userId: string;
  /** the session whose ticket opened it; its end closes the connection */
  sessionId: string;
  channels: Set<string>;
  /** order of opening, over the service's life */
  serial: number;
}

/** May this user follow live events of this channel? */
export type ChannelAccess = (state: State, userId: string, channelId: string) => boolean;

export interface Gateway {
  connections: Map<string, Set<Connection>>;
  /** while set, new connections are refused with this HTTP status */
  refuseStatus: number | null;
  channelAccess: ChannelAccess;
  /** a client's TYPING_START */
  onTyping: (userId: string, channelId: string) => void;
  /** closes the connections of one user (or all) with this close code; returns how many */
  drop: (userId: string | undefined, code: number, reason?: string) => number;
  /** closes the connections opened by these sessions; returns how many */
  dropSessions: (sessionIds: Iterable<string>, code: number, reason?: string) => number;
  counts: () => Record<string, number>;
  /** each user's most recently opened connection still open: its serial and followed channels */
  latest: () => Record<string, { serial: number; channels: string[] }>;
  reset: () => void;
}

const MAX_FRAME = 64 * 1024;
let serials = 0;

const idOf = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');

export function visibleStatus(user: User, online: boolean): string {
  if (!online || user.status === 'invisible') return 'offline';
  return user.status;
}

function presenceOf(user: User, online: boolean) {
  return {
    user_id: user.id,
    status: visibleStatus(user, online),
    activity_type: null,
    activity_name: null,
    activity_detail: null,
  };
}

/** Whose presence a user follows, and who follows theirs: those who share a server, a conversation or a friendship with them. */
const presenceAudience = (state: State, userId: string): string[] => usersAround(state, userId);

export function publishPresence(state: State, gw: Gateway, user: User, extra: Record<string, unknown> = {}) {
  const online = (gw.connections.get(user.id)?.size ?? 0) > 0;
  const others = presenceAudience(state, user.id).filter((id) => id !== user.id);
  publish(others, { type: 'PRESENCE_UPDATE', ...presenceOf(user, online), ...extra });
  // The owner sees the true status, invisible included.
  publish([user.id], { type: 'PRESENCE_UPDATE', ...presenceOf(user, true), status: online ? user.status : 'offline', ...extra });
}

/** The gateway at /ws; `state` is read at each use, since a reset replaces it. */
export function gatewayRoutes(app: FastifyInstance, state: () => State): Gateway {
  const gw: Gateway = {
    connections: new Map(),
    refuseStatus: null,
    channelAccess: canSeeChannel,
    // the composer announces typing in a direct or group conversation with its id as the channel id
    onTyping: (userId, channelId) => {
      if (!relayDmTyping(state(), userId, channelId) && !relayGroupTyping(state(), userId, channelId)) relayTyping(state(), userId, channelId);
    },
    drop(userId, code, reason = '') {
      let n = 0;
      for (const [uid, set] of gw.connections) {
        if (userId && uid !== userId) continue;
        for (const c of set) {
          c.socket.close(code, reason);
          n += 1;
        }
      }
      return n;
    },
    dropSessions(sessionIds, code, reason = '') {
      const ended = new Set(sessionIds);
      let n = 0;
      for (const set of gw.connections.values()) {
        for (const c of set) {
          if (!ended.has(c.sessionId)) continue;
          c.socket.close(code, reason);
          n += 1;
        }
      }
      return n;
    },
    counts() {
      const out: Record<string, number> = {};
      for (const [uid, set] of gw.connections) if (set.size) out[uid] = set.size;
      return out;
    },
    latest() {
      const out: Record<string, { serial: number; channels: string[] }> = {};
      for (const [uid, set] of gw.connections) {
        for (const c of set) if (!out[uid] || c.serial > out[uid].serial) out[uid] = { serial: c.serial, channels: [...c.channels] };
      }
      return out;
    },
    reset() {
      gw.refuseStatus = null;
      gw.drop(undefined, 1012, 'reset');
    },
  };

  const callEnv: CallEnv = { online: (id) => (gw.connections.get(id)?.size ?? 0) > 0, now: () => Date.now() };
  const send = (c: Connection, event: GatewayEvent) => {
    if (c.socket.readyState === c.socket.OPEN) c.socket.send(JSON.stringify(event));
  };

  const stop = onDelivery((d) => {
    if (d.to === 'users') {
      for (const id of d.userIds) for (const c of gw.connections.get(id) ?? []) send(c, d.event);
    } else {
      // Access is checked again at each event: a member removed from the server (kick, leave, ban) or a
      // deleted channel ends the subscription on connections that are already open.
      for (const set of gw.connections.values()) {
        for (const c of set) {
          if (!c.channels.has(d.channelId)) continue;
          if (gw.channelAccess(state(), c.userId, d.channelId)) send(c, d.event);
          else c.channels.delete(d.channelId);
        }
      }
    }
  });
  app.addHook('onClose', async () => {
    stop();
    gw.drop(undefined, 1001, 'shutdown');
  });

  app.get(
    '/ws',
    {
      websocket: true,
      preValidation: async (req, reply) => {
        if (gw.refuseStatus) return reply.status(gw.refuseStatus).send({ error: 'Service indisponible' });
        const ticket = (req.query as Record<string, unknown>).ticket;
        const grant = typeof ticket === 'string' ? takeTicket(state().sessions, ticket) : undefined;
        if (!grant || !state().users.byId.has(grant.user_id)) return reply.status(401).send({ error: 'Ticket invalide' });
        Object.assign(req, { qnUserId: grant.user_id, qnSessionId: grant.session_id });
      },
    },
    (socket, req) => {
      const { qnUserId: userId, qnSessionId: sessionId } = req as unknown as { qnUserId: string; qnSessionId: string };
      const conn: Connection = { socket, userId, sessionId, channels: new Set(), serial: ++serials };
      let set = gw.connections.get(userId);
      if (!set) gw.connections.set(userId, (set = new Set()));
      const first = set.size === 0;
      set.add(conn);

      const s = state();
      send(conn, {
        type: 'PRESENCE_INIT',
        users: presenceAudience(s, userId)
          .flatMap((id) => s.users.byId.get(id) ?? [])
          .map((u) => (u.id === userId ? { ...presenceOf(u, true), status: u.status } : presenceOf(u, (gw.connections.get(u.id)?.size ?? 0) > 0))),
      });
      const me = s.users.byId.get(userId);
      if (first && me) publishPresence(s, gw, me);
      deliverPending(s.extras, userId);
      const voiceLink: VoiceLink = { serial: conn.serial, userId, send: (e) => send(conn, e) };
      voiceGreeting(s, voiceLink);

      socket.on('message', (data, isBinary) => {
        if (isBinary) return;
        const text = data.toString();
        if (text.length > MAX_FRAME) return;
        let msg: Record<string, unknown>;
        try {
          msg = JSON.parse(text);
        } catch {
          return;
        }
        if (!msg || typeof msg !== 'object') return;
        if (msg.type === 'HEARTBEAT') send(conn, { type: 'HEARTBEAT_ACK' });
        else if (typeof msg.type === 'string' && msg.type.startsWith('VOICE_') && voiceFrame(state(), voiceLink, msg)) return;
        else if (callFrame(state(), voiceLink, msg, callEnv) || roomFrame(state(), voiceLink, msg)) return;
        else if (msg.type === 'SUBSCRIBE_CHANNEL') {
          const channelId = idOf(msg.channel_id);
          if (channelId && gw.channelAccess(state(), userId, channelId)) conn.channels.add(channelId);
        } else if (msg.type === 'TYPING_START') {
          const channelId = idOf(msg.channel_id) || idOf(msg.conversation_id);
          if (channelId) gw.onTyping(userId, channelId);
        } else if (msg.type === 'THREAD_TYPING') {
          const threadId = idOf(msg.thread_id);
          if (threadId) relayThreadTyping(state(), userId, threadId);
        } else if (msg.type === 'TYPING') {
          const dmId = idOf(msg.conversation_id);
          if (dmId && !relayDmTyping(state(), userId, dmId)) relayGroupTyping(state(), userId, dmId);
        } else if (msg.type === 'DM_READ') {
          const dmId = idOf(msg.conversation_id);
          const messageId = idOf(msg.message_id);
          if (dmId && messageId) relayDmRead(state(), userId, dmId, messageId);
        }
      });
      socket.on('close', () => {
        voiceClosed(state(), voiceLink);
        const current = gw.connections.get(userId);
        current?.delete(conn);
        roomClosed(state(), voiceLink);
        callsClosed(state(), voiceLink, callEnv);
        if (current && current.size === 0) {
          gw.connections.delete(userId);
          const user = state().users.byId.get(userId);
          if (user) publishPresence(state(), gw, user);
        }
      });
    },
  );

  return gw;
}
