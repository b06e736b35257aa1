import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAuthStore } from '../../core/session/authStore';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useMessageStore } from '../messageStore';
import type { PendingAttachment } from './attachments';
import { TYPING_SPACING_MS, tooLongText } from './limits';
import type { MessageInputProps, ReplyTarget } from './MessageInput';
import { lastOwnMessage, planSend } from './sending';

/** Tells the channel the user is typing, at most once per spacing: one timer per composer. */
export function useTypingNotice(channelId: string) {
  const blocked = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (blocked.current && clearTimeout(blocked.current)), []);
  return () => {
    if (blocked.current) return;
    useGatewayStore.getState().send({ type: 'TYPING_START', channel_id: channelId });
    blocked.current = setTimeout(() => {
      blocked.current = null;
    }, TYPING_SPACING_MS);
  };
}

interface Options extends Pick<MessageInputProps, 'channelId' | 'sending' | 'onSend' | 'onEdit'> {
  text: string;
  attachments: PendingAttachment[];
  expiry: number | null;
  replyTo: ReplyTarget | null;
  withGiphy: boolean;
  /** `/giphy <query>`: opens the GIF picker */
  onGiphy?: (query: string) => void;
  /** empties the composer once a message went */
  afterSend: () => void;
  /** empties the text and its draft */
  clearText: () => void;
}

/** Sending the text (a message, a built-in command or an edit), and the edit mode of the user's last message. */
export function useSending({ channelId, text, sending, onSend, onEdit, attachments, expiry, replyTo, withGiphy, onGiphy, afterSend, clearText }: Options) {
  const [editingId, setEditingId] = useState<string | null>(null);
  const userId = useAuthStore((s) => s.user?.id);

  const leaveEdit = () => {
    setEditingId(null);
    clearText();
  };

  const send = () => {
    const plan = planSend({ text, sending, editingId, hasFiles: attachments.length > 0, withGiphy });
    switch (plan.kind) {
      case 'blocked':
      case 'nothing':
        return;
      case 'giphy':
        onGiphy?.(plan.query);
        afterSend();
        return;
      case 'tooLong':
        toast.error(tooLongText(plan.length));
        return;
      case 'edit':
        onEdit?.(plan.messageId, plan.text);
        leaveEdit();
        return;
      case 'endEdit':
        leaveEdit();
        return;
      case 'command':
        onSend(plan.text, replyTo?.id, undefined, null);
        afterSend();
        return;
      case 'send': {
        const files = attachments.length ? attachments.map(({ file, ttlHours }) => ({ file, ttlHours })) : undefined;
        onSend(plan.text, replyTo?.id, files, expiry);
        afterSend();
      }
    }
  };

  /** A built-in command chosen in the popup goes at once, with the reply target only. */
  const sendInstant = (commandText: string) => {
    if (sending) return;
    onSend(commandText, replyTo?.id, undefined, null);
    afterSend();
  };

  /** Up in an empty composer: edits the user's last message here; its text, or null when there is none. */
  const editLast = (): string | null => {
    if (text !== '' || editingId !== null || !onEdit || !userId) return null;
    const mine = lastOwnMessage(useMessageStore.getState().messagesByChannel[channelId] ?? [], userId);
    if (!mine) return null;
    setEditingId(mine.id);
    return mine.content ?? '';
  };

  return { editingId, setEditingId, leaveEdit, send, sendInstant, editLast };
}
