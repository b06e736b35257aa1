import { createElement } from 'react';
import type { QueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useAuthStore } from '../session/authStore';
import { onSignOut } from '../session/signOutReset';
import { notificationHooks } from '../notifications/notificationHooks';
import { useUnreadStore } from '../notifications/unreadStore';
import { recordField as obj, textField as str } from './fields';
import { useGatewayStore, type GatewayHandler } from './gateway';
import { activityOf, isPresenceStatus, usePresenceStore } from './presenceStore';
import { featureHandlerTables, featureResyncKeys, featureStops } from './registry';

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

// ---- resynchronisation

export function resynchronise(queryClient: QueryClient) {
  for (const queryKey of featureResyncKeys()) {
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

/** The core's own handlers that read nothing but the signed-in user; features register theirs. */
export function globalHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  return {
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
    USER_TIMEOUT: (m) => env.toast.error(timeoutText(m.expires_at, m.reason), { duration: 8000 }),
    USER_TIMEOUT_LIFTED: () => env.toast.success('Votre timeout a été levé', { duration: 4000 }),
  };
}

/** Handlers whose effect depends on the focus mode; registered again when it changes. */
export function focusHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const direct = (kind: 'dm' | 'group', idField: 'dm_id' | 'group_id', route: (id: string) => string): GatewayHandler => (m) => {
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

/** The core's and every registered feature's handlers for a signed-in user; the returned function removes them. */
export function registerSignedInHandlers(env: DispatchEnv): () => void {
  const offs = [globalHandlers(env), ...featureHandlerTables(env)].map(registerHandlers);
  return () => {
    offs.forEach((off) => off());
    featureStops();
  };
}

onSignOut(() => {
  useGatewayStore.getState().disconnect();
  usePresenceStore.getState().reset();
  useUnreadStore.getState().clear();
});
