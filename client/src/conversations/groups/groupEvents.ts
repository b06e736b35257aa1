import type { QueryClient } from '@tanstack/react-query';
import { recordField, textField as str } from '../../core/gateway/fields';
import type { GatewayHandler } from '../../core/gateway/gateway';
import type { Attachment } from '../../messaging';
import { conversationKeys } from '../queryKeys';
import { withReactionEvent, type GroupMessage } from './groupModel';

type Update = (change: (list: GroupMessage[]) => GroupMessage[]) => void;

export interface GroupPageEnv {
  groupId: string;
  meId: string;
  queryClient: QueryClient;
  /** changes the page's own list */
  update: Update;
  /** a member's name, from the group's member list */
  nameOf: (userId: string) => string | null;
  onTyping: (userId: string, name: string) => void;
  /** I am no longer a member */
  onGone: () => void;
  /** the list holds this message */
  has: (messageId: string) => boolean;
}

const isMessage = (v: unknown): v is GroupMessage => !!v && typeof v === 'object' && typeof (v as { id?: unknown }).id === 'string';

/** The open group's handlers: every group event for this group only, `TYPING` for its conversation id. */
export function groupPageHandlers(env: GroupPageEnv): Record<string, GatewayHandler> {
  const { groupId, meId, queryClient, update } = env;
  const mine = (m: Record<string, unknown>) => str(m.group_id) === groupId;
  const invalidate = (key: readonly unknown[]) => void queryClient.invalidateQueries({ queryKey: key });
  const membership: GatewayHandler = (m) => {
    if (!mine(m)) return;
    if (str(m.user_id) === meId) env.onGone();
    else invalidate(conversationKeys.group(groupId));
  };
  return {
    GROUP_DM_MESSAGE: (m) => {
      if (!mine(m) || m.pending_attachments === true || !isMessage(m.message)) return;
      const msg = m.message;
      update((list) => (list.some((x) => x.id === msg.id) ? list : [...list, msg]));
    },
    GROUP_DM_MESSAGE_DELETE: (m) => {
      const id = str(m.message_id);
      if (mine(m) && id) update((list) => list.filter((x) => x.id !== id));
    },
    GROUP_DM_MESSAGE_EDIT: (m) => {
      const id = str(m.message_id);
      if (!mine(m) || !id) return;
      // the time of the change is ours: the event may carry none
      const at = new Date().toISOString();
      const content = typeof m.content === 'string' ? m.content : null;
      update((list) => list.map((x) => (x.id === id ? { ...x, content, edited_at: at } : x)));
    },
    GROUP_DM_REACTION_TOGGLE: (m) => {
      const id = str(m.message_id);
      const emoji = str(m.emoji);
      const uid = str(m.user_id);
      if (!mine(m) || !id || !emoji || !uid) return;
      const added = m.added === true;
      const name = env.nameOf(uid);
      update((list) => list.map((x) => (x.id === id ? withReactionEvent(x, emoji, added, uid === meId, name) : x)));
    },
    GROUP_DM_MEMBER_LEAVE: membership,
    GROUP_DM_MEMBER_REMOVE: membership,
    GROUP_DM_MEMBER_ADD: (m) => {
      if (mine(m)) invalidate(conversationKeys.group(groupId));
    },
    GROUP_DM_RENAME: (m) => {
      if (mine(m)) invalidate(conversationKeys.group(groupId));
    },
    GROUP_DM_ATTACHMENT_ADDED: (m) => {
      const id = str(m.message_id);
      if (!mine(m) || !id) return;
      const files = Array.isArray(m.attachments) ? (m.attachments.filter((a) => recordField(a)) as Attachment[]) : [];
      // announced with pending files, the message itself is not in the list yet: the refreshed latest page brings it
      if (!env.has(id)) return invalidate(conversationKeys.groupHistory(groupId));
      update((list) => list.map((x) => (x.id === id ? { ...x, attachments: [...(x.attachments ?? []), ...files] } : x)));
    },
    GROUP_DM_PIN_TOGGLE: (m) => {
      if (mine(m)) invalidate(conversationKeys.groupPins(groupId));
    },
    TYPING: (m) => {
      const uid = str(m.user_id);
      if (str(m.conversation_id) !== groupId || !uid || uid === meId) return;
      env.onTyping(uid, str(m.username) ?? env.nameOf(uid) ?? 'Quelqu’un');
    },
  };
}
