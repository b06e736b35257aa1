import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useDraftsStore } from './draftsStore';

export interface ReplyTarget {
  id: string;
  author_username: string;
  content: string;
}

/** A file handed to `onSend`, with its lifetime in hours (null: kept). */
export interface OutgoingFile {
  file: File;
  ttlHours: number | null;
}

export interface MessageInputProps {
  channelId: string;
  /** empty in a direct conversation */
  serverId: string;
  placeholder?: string;
  onSend: (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined, expirySeconds: number | null) => void;
  onEdit?: (messageId: string, text: string) => void;
  replyTo: ReplyTarget | null;
  onCancelReply: () => void;
  sending: boolean;
}

export const MAX_LENGTH = 4000;

export function MessageInput({ channelId, placeholder, onSend, replyTo, onCancelReply, sending }: MessageInputProps) {
  const [text, setText] = useState(() => useDraftsStore.getState().drafts[channelId] ?? '');
  const areaRef = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    setText(useDraftsStore.getState().drafts[channelId] ?? '');
  }, [channelId]);

  const change = (value: string) => {
    setText(value);
    useDraftsStore.getState().setDraft(channelId, value);
  };

  const send = () => {
    if (sending) return;
    const trimmed = text.trim();
    if (!trimmed || trimmed.length > MAX_LENGTH) return;
    onSend(trimmed, replyTo?.id, undefined, null);
    setText('');
    useDraftsStore.getState().clearDraft(channelId);
    if (replyTo) onCancelReply();
    areaRef.current?.focus();
  };

  const keyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      send();
    }
  };

  const label = placeholder ?? 'Envoyer un message';
  return (
    <div className="qn-composer">
      <textarea
        ref={areaRef}
        data-message-input=""
        aria-label={label}
        placeholder={placeholder ?? 'Envoyer un message...'}
        value={text}
        rows={1}
        onChange={(e) => change(e.target.value)}
        onKeyDown={keyDown}
      />
      <button type="button" aria-label="Envoyer le message" disabled={sending || !text.trim() || text.length > MAX_LENGTH} onClick={send}>
        Envoyer
      </button>
    </div>
  );
}
export default MessageInput;
