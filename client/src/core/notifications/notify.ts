// What the user is told about a message they are not looking at: sounds, toasts, system
// notifications, or a queue shown when the window gets the focus back.
import type { QueryClient } from '@tanstack/react-query';
import type { ToastApi } from '../gateway/dispatch';
import { textField } from '../gateway/fields';
import { mentionsUser, simplifyNotificationText } from './notificationText';
import { useNotificationMuteStore } from './notificationMuteStore';
import { notificationHooks, notificationSources } from './notificationHooks';
import { playCue, type Cue } from './sounds';

export interface Outcome {
  sound?: Cue;
  invalidateMentions?: boolean;
  toast?: { text: string; duration: number; maxWidth: number; path: string | null };
  /** `path` is null when there is nowhere to go (a message without a server): shown, clicks do nothing more */
  system?: { title: string; body: string; path: string | null };
  queue?: Pending;
}

export interface Pending {
  title: string;
  body: string;
  path: string;
}

export interface Situation {
  me: { id: string; username: string };
  focusMode: boolean;
  hasFocus: boolean;
  permitted: boolean;
  path: string;
}

const str = (v: unknown) => textField(v) ?? '';
const cut = (s: string, n: number) => [...s].slice(0, n).join('');

export function channelMessageOutcome(
  message: Record<string, unknown>,
  serverId: string | undefined,
  s: Situation,
  muted: { channel: boolean; server: boolean },
): Outcome {
  if (str(message.author_id) === s.me.id || s.focusMode || muted.channel || muted.server) return {};
  const raw = str(message.content);
  const t = simplifyNotificationText(raw);
  const mention = mentionsUser(raw, s.me.username);
  const reply = !!message.reply_to && str(message.reply_to_username) === s.me.username;
  const broadcast = raw.includes('@everyone') || raw.includes('@here');
  if (!mention && !reply && !broadcast) return s.hasFocus ? {} : { sound: 'message' };

  const channelId = str(message.channel_id);
  const path = serverId ? `/servers/${serverId}/channels/${channelId}?highlight=${str(message.id)}` : null;
  const author = str(message.author_username);
  const out: Outcome = { invalidateMentions: true, sound: 'mention' };
  if (s.hasFocus) {
    if (s.path === `/servers/${serverId}/channels/${channelId}`) return out;
    const mark = reply && !mention && !broadcast ? '↩️' : '🔔';
    out.toast = { text: `${mark} ${author || "Quelqu'un"}: ${cut(t, 60)}`, duration: 5000, maxWidth: 360, path };
  } else if (s.permitted) {
    out.system = { title: author || "Quelqu'un", body: cut(t, 80), path };
  } else if (serverId && path) {
    out.queue = { title: author || 'Mention', body: '🔔 ' + cut(t, 60), path };
  }
  return out;
}

export function directMessageOutcome(
  kind: 'dm' | 'group',
  conversationId: string,
  message: Record<string, unknown>,
  s: Situation,
  conversationMuted: boolean,
): Outcome {
  const raw = str(message.content);
  const mention = kind === 'group' && !s.focusMode && (mentionsUser(raw, s.me.username) || raw.includes('@everyone'));
  if (conversationMuted) return {};
  const out: Outcome = {};
  if (!s.focusMode) out.sound = mention ? 'mention' : 'message';
  const path = kind === 'dm' ? `/dms/${conversationId}` : `/dms/groups/${conversationId}`;
  const sender = str(message.sender_username) || str(message.author_username) || (kind === 'dm' ? 'Message privé' : 'Groupe');
  const simplified = simplifyNotificationText(raw);
  if (s.hasFocus) {
    const text = raw ? cut(kind === 'dm' ? raw : simplified, 60) : '📎 Pièce jointe';
    out.toast = { text: `${sender}: ${text}`, duration: kind === 'group' && mention ? 7000 : 4000, maxWidth: 320, path };
  } else {
    const body = raw ? cut(simplified, 100) : '📎 Pièce jointe';
    if (s.permitted) out.system = { title: sender, body, path };
    else out.queue = { title: sender, body: cut(body, 60), path };
  }
  return out;
}

/** The toast that replaces the queued notifications when the window gets the focus back. */
export function flushToast(entries: Pending[]): { text: string; maxWidth: number; path: string } | null {
  if (entries.length === 0) return null;
  const last = entries[entries.length - 1]!;
  if (entries.length === 1) {
    const prefix = last.body.startsWith('🔔') ? '' : '💬 ';
    return { text: `${prefix}${last.title}: ${last.body}`, maxWidth: 320, path: last.path };
  }
  const names = [...new Set(entries.map((e) => e.title))];
  const who = names.length <= 2 ? names.join(' & ') : `${names.slice(0, 2).join(', ')} et ${names.length - 2} autre(s)`;
  return { text: `💬 ${entries.length} messages de ${who}`, maxWidth: 360, path: last.path };
}

export function showSystemNotification(title: string, body: string | undefined, onClick: () => void): void {
  try {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted' || document.hasFocus()) return;
    const n = new Notification(title, {
      body: body ? simplifyNotificationText(body) : undefined,
      icon: '/icon.svg',
      badge: '/icon.svg',
    } as NotificationOptions);
    n.onclick = () => {
      try {
        window.focus();
        onClick();
        n.close?.();
      } catch {
        // swallowed like every notification error
      }
    };
  } catch {
    // Notifications that cannot be created are skipped.
  }
}

export interface NotifyEnv {
  me: () => { id: string; username: string } | null;
  queryClient: QueryClient;
  navigate: (path: string) => void;
  path: () => string;
  hasFocus: () => boolean;
  toast: ToastApi;
}

const pending: Pending[] = [];

function apply(out: Outcome, env: NotifyEnv) {
  if (out.sound) playCue(out.sound);
  if (out.invalidateMentions) notificationSources.mentionsChanged?.(env.queryClient);
  if (out.toast) {
    const { path } = out.toast;
    env.toast.action(out.toast.text, () => path && env.navigate(path), {
      duration: out.toast.duration,
      style: { maxWidth: out.toast.maxWidth },
    });
  }
  if (out.system) {
    const { path } = out.system;
    showSystemNotification(out.system.title, out.system.body, () => path && env.navigate(path));
  }
  if (out.queue) pending.push(out.queue);
}

function situation(env: NotifyEnv, focusMode: boolean): Situation | null {
  const me = env.me();
  if (!me) return null;
  const permitted = typeof Notification !== 'undefined' && Notification.permission === 'granted';
  return { me, focusMode, hasFocus: env.hasFocus(), permitted, path: env.path() };
}


/** Installs the notification effects of the global handlers; returns the uninstaller. */
export function installNotifications(env: NotifyEnv): () => void {
  const mutes = () => useNotificationMuteStore.getState();
  notificationHooks.channelMessage = (message, serverId, focusMode) => {
    const s = situation(env, focusMode);
    if (!s) return;
    const channelId = str(message.channel_id);
    apply(
      channelMessageOutcome(message, serverId, s, {
        channel: mutes().isMuted(channelId),
        server: !!serverId && mutes().isServerMuted(serverId),
      }),
      env,
    );
  };
  notificationHooks.directMessage = (kind, id, message, focusMode) => {
    const s = situation(env, focusMode);
    if (!s) return;
    const decide = (muted: boolean) => apply(directMessageOutcome(kind, id, message, s, muted), env);
    const muted = notificationSources.conversationMuted?.(env.queryClient, id) ?? false;
    if (typeof muted === 'boolean') decide(muted);
    else void muted.then(decide, () => decide(false));
  };
  notificationHooks.voiceSound = (kind) => playCue(kind);
  notificationHooks.ring = () => playCue('ring');

  const onFocus = () => {
    const t = flushToast(pending.splice(0));
    if (t) env.toast.action(t.text, () => env.navigate(t.path), { duration: 6000, style: { maxWidth: t.maxWidth } });
  };
  window.addEventListener('focus', onFocus);
  return () => {
    window.removeEventListener('focus', onFocus);
    delete notificationHooks.channelMessage;
    delete notificationHooks.directMessage;
    delete notificationHooks.voiceSound;
    delete notificationHooks.ring;
    pending.length = 0;
  };
}
