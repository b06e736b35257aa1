import { createElement } from 'react';
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { conversationKeys } from '../../conversations/queryKeys';
import { messageKeys } from '../../messaging/queryKeys';
import { serverKeys } from '../../servers/queryKeys';
import { callKeys } from '../../voice/queryKeys';
import { useDirectCallStore } from '../../voice/directCallStore';
import { useAuthStore } from '../session/authStore';
import { useGatewayStore, type GatewayHandler, type GatewayMessage } from './gateway';
import { useMessageStore } from '../../messaging/messageStore';
import { notificationHooks } from '../notifications/notificationHooks';
import { activityOf, isPresenceStatus, usePresenceStore } from './presenceStore';
import { onSignOut } from '../session/signOutReset';
import { useUnreadStore } from '../notifications/unreadStore';

export interface ToastApi {
  plain: (text: string, opts?: { icon?: string; duration?: number }) => void;
  success: (text: string, opts?: { icon?: string; duration?: number }) => void;
  error: (text: string, opts?: { duration?: number }) => void;
  /** a toast the user can click; the click runs `onClick` and closes it */
  action: (text: string, onClick: () => void, opts: { duration: number; style?: { maxWidth: number } }) => void;
}

export const hotToast: ToastApi = {
  plain: (text, opts) => void toast(text, opts),
  success: (text, opts) => void toast.success(text, opts),
  error: (text, opts) => void toast.error(text, opts),
  action: (text, onClick, opts) =>
    void toast(
      (t) =>
        createElement(
          'button',
          {
            type: 'button',
            className: 'qn-toast-action',
            onClick: () => {
              toast.dismiss(t.id);
              onClick();
            },
          },
          text,
        ),
      opts,
    ),
};

export interface DispatchEnv {
  meId: string;
  focusMode: boolean;
  queryClient: QueryClient;
  navigate: (path: string) => void;
  /** the current location's path name */
  path: () => string;
  hasFocus: () => boolean;
  toast: ToastApi;
}

const str = (v: unknown): string | undefined => (typeof v === 'string' && v !== '' ? v : typeof v === 'number' ? String(v) : undefined);
const obj = (v: unknown): Record<string, unknown> | undefined => (v && typeof v === 'object' ? (v as Record<string, unknown>) : undefined);

// ---- typing

export const TYPING_TTL_MS = 5_000;
const typingTimers = new Map<string, ReturnType<typeof setTimeout>>();

export function handleTyping(id: string | undefined, userId: string | undefined, name: string | undefined, meId: string) {
  if (!id || !userId || userId === meId) return;
  useMessageStore.getState().setTyping(id, userId, name || 'Utilisateur');
  const key = `${id}\u0000${userId}`;
  const old = typingTimers.get(key);
  if (old) clearTimeout(old);
  typingTimers.set(
    key,
    setTimeout(() => {
      typingTimers.delete(key);
      useMessageStore.getState().clearTyping(id, userId);
    }, TYPING_TTL_MS),
  );
}

export function clearTypingTimers() {
  for (const t of typingTimers.values()) clearTimeout(t);
  typingTimers.clear();
}

// ---- resynchronisation

export function resynchronise(queryClient: QueryClient) {
  for (const queryKey of [messageKeys.allMessages(), conversationKeys.allDmMessages(), conversationKeys.dms(), messageKeys.userMentions(), serverKeys.allServers()]) {
    void queryClient.invalidateQueries({ queryKey });
  }
  void useUnreadStore.getState().fetchAll();
}

export const VISIBLE_RESYNC_AFTER_MS = 60_000;

/** After the page was hidden from `hiddenAt` to `now`: is a resynchronisation due? */
export function resyncOnVisible(hiddenAt: number | null, now: number, socketOpen: boolean): boolean {
  return hiddenAt !== null && socketOpen && now - hiddenAt > VISIBLE_RESYNC_AFTER_MS;
}

// ---- table A

function timeoutText(expiresAt: unknown, reason: unknown): string {
  const at = typeof expiresAt === 'string' || typeof expiresAt === 'number' ? new Date(expiresAt) : null;
  const until = at && !Number.isNaN(at.getTime()) ? ` jusqu'à ${at.toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' })}` : '';
  const why = typeof reason === 'string' && reason ? ` — ${reason}` : '';
  return `Vous avez été mis en sourdine${until}${why}`;
}

function channelInPath(path: string): string | undefined {
  const m = /\/channels\/([^/?#]+)/.exec(path);
  return m ? decodeURIComponent(m[1]!) : undefined;
}

/** Handlers that read nothing but the signed-in user; registered once per user. */
export function globalHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const qc = env.queryClient;
  const invalidate = (...keys: QueryKey[]) => keys.forEach((queryKey) => void qc.invalidateQueries({ queryKey }));
  const remove = (...keys: QueryKey[]) => keys.forEach((queryKey) => qc.removeQueries({ queryKey }));
  const bySid = (fn: (sid: string, m: GatewayMessage) => void): GatewayHandler => (m) => {
    const sid = str(m.server_id);
    if (sid) fn(sid, m);
  };
  const excluded = (text: string, withBans: boolean) =>
    bySid((sid) => {
      invalidate(serverKeys.members(sid));
      env.toast.error(text, { duration: 6000 });
      invalidate(serverKeys.servers());
      remove(serverKeys.server(sid), serverKeys.members(sid));
      if (withBans) remove(serverKeys.bans(sid));
      env.navigate('/');
    });
  const serverOnly = bySid((sid) => invalidate(serverKeys.server(sid)));

  const h: Record<string, GatewayHandler> = {
    PRESENCE_INIT: (m) => {
      if (!Array.isArray(m.users)) return;
      const presence = usePresenceStore.getState();
      for (const raw of m.users) {
        const e = obj(raw);
        const uid = e && str(e.user_id);
        if (!e || !uid) continue;
        if (isPresenceStatus(e.status)) presence.setStatus(uid, e.status);
        presence.setActivity(uid, activityOf(e));
      }
    },
    PRESENCE_UPDATE: (m) => {
      const uid = str(m.user_id);
      if (!uid) return;
      const presence = usePresenceStore.getState();
      if (isPresenceStatus(m.status)) presence.setStatus(uid, m.status);
      presence.setActivity(uid, activityOf(m));
      if (uid === env.meId) {
        const patch: Record<string, unknown> = {};
        if ('custom_status' in m) patch.custom_status = m.custom_status;
        if ('custom_status_emoji' in m) patch.custom_status_emoji = m.custom_status_emoji;
        if (Object.keys(patch).length) useAuthStore.getState().updateMe(patch);
      }
    },
    TYPING_START: (m) => handleTyping(str(m.channel_id), str(m.user_id), str(m.username), env.meId),
    TYPING: (m) => handleTyping(str(m.conversation_id), str(m.user_id), str(m.username), env.meId),
    FRIEND_REQUEST: (m) => {
      invalidate(conversationKeys.friends());
      env.toast.plain(`👋 Nouvelle demande d'ami de ${str(m.from_username) ?? "quelqu'un"}`, { icon: '🤝', duration: 5000 });
    },
    FRIEND_ACCEPTED: (m) => {
      invalidate(conversationKeys.friends());
      env.toast.success(`${str(m.from_username) ?? "Quelqu'un"} a accepté ta demande d'ami !`);
    },
    FRIEND_REMOVED: () => invalidate(conversationKeys.friends()),
    GROUP_DM_CREATE: (m) => {
      invalidate(conversationKeys.dms());
      const name = str(obj(m.group)?.name);
      if (name) env.toast.plain(`Groupe créé : ${name}`, { icon: '👥', duration: 5000 });
    },
    DM_CALL_INCOMING: (m) => {
      const from = str(m.from);
      const dmId = str(m.dm_id);
      if (!from || !dmId) return;
      useDirectCallStore.getState().setIncomingCall({ from, from_username: str(m.from_username) ?? '', dm_id: dmId, call_type: str(m.call_type) ?? 'audio' });
      notificationHooks.ring?.();
    },
    DM_CALL_ENDED: () => {
      const call = useDirectCallStore.getState().incomingCall;
      if (call) {
        env.toast.action(`📵 Appel manqué de ${call.from_username}`, () => env.navigate(`/dms/${encodeURIComponent(call.dm_id)}`), { duration: 8000 });
      }
      useDirectCallStore.getState().clearIncomingCall();
      invalidate(callKeys.callHistory());
    },
    DM_CALL_DECLINED: () => {
      useDirectCallStore.getState().clearIncomingCall();
      invalidate(callKeys.callHistory());
    },
    DM_CALL_ERROR: (m) => {
      if (m.reason === 'offline') env.toast.plain('Votre contact est hors ligne', { icon: '📵', duration: 4000 });
      else if (m.reason === 'rate_limited') env.toast.plain("Trop d'appels rapprochés — réessaie dans une minute", { icon: '⏳', duration: 5000 });
    },
    CHANNEL_UPDATE: serverOnly,
    CHANNEL_CREATE: serverOnly,
    CHANNEL_DELETE: serverOnly,
    CHANNEL_ARCHIVE_UPDATE: serverOnly,
    CHANNELS_REORDER: serverOnly,
    SERVER_UPDATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.servers())),
    EMOJI_CREATE: bySid((sid) => invalidate(serverKeys.emojis(sid), messageKeys.customEmojis(sid))),
    EMOJI_DELETE: bySid((sid) => invalidate(serverKeys.emojis(sid), messageKeys.customEmojis(sid))),
    CATEGORY_CREATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.categories(sid))),
    CATEGORY_DELETE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.categories(sid))),
    CHANNEL_PERMISSION_UPDATE: (m) => {
      const sid = str(m.server_id);
      const cid = str(m.channel_id);
      if (sid) invalidate(serverKeys.server(sid));
      if (cid) invalidate(serverKeys.channelPermissions(cid));
    },
    MEMBER_JOIN: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_LEAVE: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_REMOVE: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_UNBAN: bySid((sid) => invalidate(serverKeys.bans(sid), serverKeys.members(sid))),
    MEMBER_KICKED: excluded('Vous avez été expulsé du serveur', false),
    MEMBER_BANNED: excluded('Vous avez été banni du serveur', true),
    SERVER_DELETE: bySid((sid) => {
      invalidate(serverKeys.servers());
      remove(serverKeys.server(sid));
      env.navigate('/');
    }),
    MEMBER_TIMEOUT: bySid((sid, m) => {
      const uid = str(m.user_id);
      if (uid && uid !== env.meId) invalidate(serverKeys.members(sid));
    }),
    MEMBER_TIMEOUT_LIFTED: bySid((sid) => invalidate(serverKeys.members(sid))),
    ROLE_CREATE: serverOnly,
    ROLE_UPDATE: serverOnly,
    ROLE_DELETE: serverOnly,
    MEMBER_ROLE_UPDATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.members(sid), serverKeys.membersDetailed(sid))),
    MEMBER_TAG_ASSIGN: bySid((sid) => invalidate(serverKeys.membersDetailed(sid))),
    MEMBER_TAG_REMOVE: bySid((sid) => invalidate(serverKeys.membersDetailed(sid))),
    SERVER_TAG_CREATE: bySid((sid) => invalidate(serverKeys.tags(sid))),
    SERVER_TAG_DELETE: bySid((sid) => invalidate(serverKeys.tags(sid))),
    USER_UPDATE: (m) => {
      const user = obj(m.user);
      const uid = user && str(user.id);
      if (!user || !uid) return;
      const avatar = typeof user.avatar === 'string' ? user.avatar : null;
      useMessageStore.getState().updateUserInMessages(uid, typeof user.username === 'string' ? user.username : undefined, avatar);
      invalidate(serverKeys.allMembers());
    },
    USER_TIMEOUT: (m) => env.toast.error(timeoutText(m.expires_at, m.reason), { duration: 8000 }),
    USER_TIMEOUT_LIFTED: () => env.toast.success('Votre timeout a été levé', { duration: 4000 }),
    SERVER_BOOST: (m) => env.toast.success(`${str(m.username) ?? 'Un membre'} a boosté le serveur !`, { icon: '🚀', duration: 5000 }),
    REMINDER: (m) => env.toast.plain(str(m.content) ?? 'Rappel !', { icon: '⏰', duration: 10_000 }),
  };
  return h;
}

/** Handlers whose effect depends on the focus mode; registered again when it changes. */
export function focusHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const qc = env.queryClient;
  const direct = (kind: 'dm' | 'group', idField: 'dm_id' | 'group_id', route: (id: string) => string): GatewayHandler => (m) => {
    void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
    const id = str(m[idField]);
    const message = obj(m.message);
    if (!id || !message) return;
    if (str(message.sender_id) === env.meId) return;
    if (env.path() === route(id) && env.hasFocus()) return;
    useUnreadStore.getState().increment(id);
    notificationHooks.directMessage?.(kind, id, message, env.focusMode);
  };
  return {
    MESSAGE_CREATE: (m) => {
      const message = obj(m.message);
      if (!message) return;
      const cid = str(message.channel_id);
      const sid = str(m.server_id);
      if (cid && str(message.author_id) !== env.meId && channelInPath(env.path()) !== cid) {
        useUnreadStore.getState().increment(cid, sid);
      }
      notificationHooks.channelMessage?.(message, sid, env.focusMode);
    },
    DM_MESSAGE: direct('dm', 'dm_id', (id) => `/dms/${id}`),
    GROUP_DM_MESSAGE: direct('group', 'group_id', (id) => `/dms/groups/${id}`),
    VOICE_USER_JOINED: () => {
      if (!env.focusMode) notificationHooks.voiceSound?.('join');
    },
    VOICE_USER_LEFT: () => {
      if (!env.focusMode) notificationHooks.voiceSound?.('leave');
    },
  };
}

export function registerHandlers(handlers: Record<string, GatewayHandler>): () => void {
  const on = useGatewayStore.getState().on;
  const offs = Object.entries(handlers).map(([type, fn]) => on(type, fn));
  return () => offs.forEach((off) => off());
}

onSignOut(() => {
  useGatewayStore.getState().disconnect();
  clearTypingTimers();
  useMessageStore.getState().reset();
  usePresenceStore.getState().reset();
  useUnreadStore.getState().clear();
});
