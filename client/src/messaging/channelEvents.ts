import type { QueryClient } from '@tanstack/react-query';
import type { ToastApi } from '../core/gateway/dispatch';
import type { GatewayHandler, GatewayMessage } from '../core/gateway/gateway';
import { recordField, textField } from '../core/gateway/fields';
import { fetchPage } from './messageApi';
import { useMessageStore, type Attachment, type Message } from './messageStore';
import { messageKeys } from './queryKeys';

export const CHANNEL_TYPING_MS = 5000;

export interface ChannelEventsEnv {
  serverId: string;
  channelId: string;
  meId: string;
  queryClient: QueryClient;
  /** the end of the user's timeout on this server, null once lifted */
  setTimeoutEnd: (end: string | null) => void;
  /** one timer per typing user; the caller clears them when the channel goes away */
  typingTimers: Map<string, ReturnType<typeof setTimeout>>;
  toast: Pick<ToastApi, 'success'>;
}

/** The live events of one shown channel; events of any other channel are ignored. */
export function channelHandlers(env: ChannelEventsEnv): Record<string, GatewayHandler> {
  const { serverId, channelId, meId, typingTimers } = env;
  const store = () => useMessageStore.getState();
  // Handlers of this channel's messages get the message id; events without one are dropped.
  const onMessage =
    (fn: (messageId: string, m: GatewayMessage) => void): GatewayHandler =>
    (m) => {
      const id = textField(m.message_id);
      if (textField(m.channel_id) === channelId && id) fn(id, m);
    };
  const onReaction = (fn: (messageId: string, emoji: string, userId: string) => void) =>
    onMessage((id, m) => {
      const emoji = textField(m.emoji);
      const uid = textField(m.user_id);
      if (emoji && uid) fn(id, emoji, uid);
    });
  const onServer = (fn: (m: GatewayMessage) => void): GatewayHandler => (m) => {
    if (textField(m.server_id) === serverId) fn(m);
  };

  return {
    MESSAGE_CREATE: (m) => {
      const msg = recordField(m.message);
      if (msg && textField(msg.channel_id) === channelId && m.pending_attachments !== true) {
        store().addMessage({ ...(msg as Message), channel_id: channelId });
      }
    },
    MESSAGE_UPDATE: onMessage((id, m) =>
      store().updateMessage(channelId, id, { content: typeof m.content === 'string' ? m.content : null, edited_at: textField(m.edited_at) ?? null }),
    ),
    MESSAGE_DELETE: onMessage((id) => store().deleteMessage(channelId, id)),
    REACTION_ADD: onReaction((id, emoji, uid) => store().addReaction(channelId, id, emoji, uid, uid === meId)),
    REACTION_REMOVE: onReaction((id, emoji, uid) => store().removeReaction(channelId, id, emoji, uid, uid === meId)),
    TYPING_START: (m) => {
      const uid = textField(m.user_id);
      if (textField(m.channel_id) !== channelId || !uid || uid === meId) return;
      store().setTyping(channelId, uid, textField(m.username) ?? 'Utilisateur');
      const old = typingTimers.get(uid);
      if (old) clearTimeout(old);
      typingTimers.set(
        uid,
        setTimeout(() => {
          typingTimers.delete(uid);
          store().clearTyping(channelId, uid);
        }, CHANNEL_TYPING_MS),
      );
    },
    MESSAGE_ATTACHMENT_ADDED: onMessage((id, m) => {
      if (store().messagesByChannel[channelId]?.some((x) => x.id === id)) {
        store().mergeAttachments(channelId, id, Array.isArray(m.attachments) ? (m.attachments as Attachment[]) : []);
      } else void env.queryClient.invalidateQueries({ queryKey: messageKeys.channelMessages(serverId, channelId) });
    }),
    MESSAGE_PIN_UPDATE: onMessage((id, m) => {
      store().updateMessage(channelId, id, { pinned: m.pinned === true });
      void env.queryClient.invalidateQueries({ queryKey: messageKeys.pinned(channelId) });
    }),
    USER_TIMEOUT: onServer((m) => env.setTimeoutEnd(textField(m.expires_at) ?? null)),
    USER_TIMEOUT_LIFTED: onServer(() => env.setTimeoutEnd(null)),
    CHANNEL_PURGE: (m) => {
      if (textField(m.channel_id) !== channelId) return;
      store().clearChannel(channelId);
      env.toast.success(`${Number(m.deleted) || 0} messages supprimés`);
      // A purge with a date or a limit leaves older messages: show the newest page of what is left
      // (a load begun before the purge could bring the deleted ones back, so it is dropped first).
      const queryKey = messageKeys.messages(serverId, channelId, null);
      void env.queryClient
        .cancelQueries({ queryKey })
        .then(() => env.queryClient.fetchQuery({ queryKey, queryFn: () => fetchPage(serverId, channelId, null), staleTime: 0 }))
        .then((page) => store().addMessages(channelId, page))
        .catch(() => {});
    },
  };
}
