import type { QueryClient } from '@tanstack/react-query';
import { recordField, textField as str } from '../core/gateway/fields';
import type { GatewayHandler } from '../core/gateway/gateway';
import { useMessageStore, type Attachment } from '../messaging';
import { toChannelMessage, type DirectMessage } from './dmModel';
import { conversationKeys } from './queryKeys';

export interface DmPageEnv {
  dmId: string;
  meId: string;
  queryClient: QueryClient;
  /** a reader of one message, as the event gave it */
  onReader: (messageId: string, reader: { user_id?: string; username?: string; avatar?: unknown }) => void;
  onTyping: (userId: string, name: string) => void;
}

const reader = (m: Record<string, unknown>) => ({ user_id: str(m.user_id), username: str(m.username), avatar: m.avatar });

/** The open conversation's live events; others' conversations only reach the list's global handlers. */
export function dmPageHandlers(env: DmPageEnv): Record<string, GatewayHandler> {
  const { dmId, meId } = env;
  const store = () => useMessageStore.getState();
  const mine = (id: unknown) => str(id) === dmId;
  return {
    DM_MESSAGE: (m) => {
      const message = recordField(m.message);
      if (!mine(m.dm_id) || !message || m.pending_attachments === true || !str(message.id)) return;
      store().addMessage(toChannelMessage(dmId, message as unknown as DirectMessage, true));
    },
    DM_MESSAGE_UPDATE: (m) => {
      const id = str(m.message_id);
      if (!mine(m.dm_id) || !id) return;
      store().updateMessage(dmId, id, { content: str(m.content) ?? '', edited_at: str(m.edited_at) ?? null });
    },
    DM_MESSAGE_DELETE: (m) => {
      const id = str(m.message_id);
      if (mine(m.dm_id) && id) store().deleteMessage(dmId, id);
    },
    DM_REACTION_TOGGLE: (m) => {
      const id = str(m.message_id);
      const emoji = str(m.emoji);
      const uid = str(m.user_id) ?? '';
      if (!mine(m.dm_id) || !id || !emoji) return;
      if (m.added === true) store().addReaction(dmId, id, emoji, uid, uid === meId);
      else store().removeReaction(dmId, id, emoji, uid, uid === meId);
    },
    DM_ATTACHMENT_ADDED: (m) => {
      const id = str(m.message_id);
      if (!mine(m.dm_id) || !id) return;
      const loaded = store().messagesByChannel[dmId]?.some((x) => x.id === id);
      // It came announced with files still to follow: fetch it whole now.
      if (!loaded) void env.queryClient.invalidateQueries({ queryKey: conversationKeys.dmHistory(dmId) });
      else if (Array.isArray(m.attachments)) store().mergeAttachments(dmId, id, m.attachments as Attachment[]);
    },
    DM_READ_RECEIPT: (m) => {
      const id = str(m.message_id);
      if (mine(m.conversation_id) && id) env.onReader(id, reader(m));
    },
    DM_READ: (m) => {
      if (!mine(m.dm_id)) return;
      const newest = store().messagesByChannel[dmId]?.at(-1);
      if (newest) env.onReader(newest.id, reader(m));
    },
    TYPING: (m) => {
      const uid = str(m.user_id);
      if (!mine(m.conversation_id) || !uid || uid === meId) return;
      env.onTyping(uid, str(m.username) || 'Utilisateur');
    },
  };
}
