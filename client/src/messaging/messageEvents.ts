import type { DispatchEnv } from '../core/gateway/dispatch';
import { recordField, textField as str } from '../core/gateway/fields';
import type { GatewayHandler } from '../core/gateway/gateway';
import { useMessageStore } from './messageStore';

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

/** Events every page of messages follows: typing, renamed authors, reminders. */
export function messageHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  return {
    TYPING_START: (m) => handleTyping(str(m.channel_id), str(m.user_id), str(m.username), env.meId),
    TYPING: (m) => handleTyping(str(m.conversation_id), str(m.user_id), str(m.username), env.meId),
    USER_UPDATE: (m) => {
      const user = recordField(m.user);
      const uid = user && str(user.id);
      if (!user || !uid) return;
      const avatar = typeof user.avatar === 'string' ? user.avatar : null;
      useMessageStore.getState().updateUserInMessages(uid, typeof user.username === 'string' ? user.username : undefined, avatar);
    },
    REMINDER: (m) => env.toast.plain(str(m.content) ?? 'Rappel !', { icon: '⏰', duration: 10_000 }),
  };
}
