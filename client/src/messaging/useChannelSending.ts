import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../core/session/client';
import { useDraftsStore } from './draftsStore';
import { messageCalls } from './messageApi';
import { uploadAttachments } from './upload';
import type { OutgoingFile } from './composer/MessageInput';

const status = (err: unknown) => (err as { response?: { status?: number } })?.response?.status;
const answer = (err: unknown) => (err as { response?: { data?: Record<string, unknown> } })?.response?.data ?? {};

/** The upload routine toasts its own failure; the send path only restores the draft then. */
function isUpload(err: unknown): boolean {
  const url = (err as { config?: { url?: string } })?.config?.url ?? '';
  return url.endsWith('/attachments');
}

/** The seconds left before the next message may go; one interval at a time, cleared on unmount. */
function useSlowMode() {
  const [slowLeft, setSlowLeft] = useState(0);
  const slowTimer = useRef<ReturnType<typeof setInterval> | null>(null);
  useEffect(() => () => void (slowTimer.current && clearInterval(slowTimer.current)), []);
  const startSlow = (seconds: number) => {
    if (slowTimer.current) clearInterval(slowTimer.current);
    setSlowLeft(seconds);
    slowTimer.current = setInterval(() => {
      setSlowLeft((n) => {
        if (n <= 1) {
          if (slowTimer.current) clearInterval(slowTimer.current);
          slowTimer.current = null;
          return 0;
        }
        return n - 1;
      });
    }, 1000);
  };
  return { slowLeft, startSlow };
}

/** The channel's message calls, each answering with a toast; a refused send puts the text back as the draft. */
export function useChannelSending(serverId: string, channelId: string, slowmodeDelay: number) {
  const { slowLeft, startSlow } = useSlowMode();

  const onSend = async (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined, expirySeconds: number | null) => {
    try {
      const created = await messageCalls.send(serverId, channelId, {
        content: text || null,
        ...(replyToId ? { reply_to: replyToId } : {}),
        ...(expirySeconds ? { expires_at_seconds: expirySeconds } : {}),
        has_attachments: !!files?.length,
      });
      if (files?.length && created?.id) {
        await uploadAttachments(messageCalls.attachmentsPath(serverId, channelId, created.id), files);
      }
    } catch (err) {
      if (text) useDraftsStore.getState().setDraft(channelId, text);
      if (status(err) === 429) {
        const data = answer(err);
        const wait = Number(data.retry_after) > 0 ? Math.ceil(Number(data.retry_after)) : slowmodeDelay > 0 ? slowmodeDelay : 30;
        startSlow(wait);
        toast.error(`Mode lent — attendez ${wait}s avant d'envoyer`);
      } else if (!isUpload(err)) {
        const data = answer(err);
        toast.error(errorText(err, typeof data.message === 'string' ? data.message : "Échec de l'envoi"));
      }
    }
  };

  const onEdit = useCallback(
    (id: string, text: string) => void messageCalls.edit(serverId, channelId, id, text).catch(() => toast.error('Modification impossible')),
    [serverId, channelId],
  );
  const onDelete = useCallback(
    (id: string) =>
      void messageCalls.remove(serverId, channelId, id).then(
        () => toast.success('Message supprimé'),
        () => toast.error('Suppression impossible'),
      ),
    [serverId, channelId],
  );
  const onPin = useCallback(
    (id: string, pinned: boolean) =>
      void (pinned ? messageCalls.unpin(serverId, channelId, id) : messageCalls.pin(serverId, channelId, id)).then(
        () => toast.success(pinned ? 'Message désépinglé' : 'Message épinglé'),
        () => toast.error(pinned ? 'Désépinglage impossible' : 'Épinglage impossible'),
      ),
    [serverId, channelId],
  );
  const onReact = useCallback(
    (id: string, emoji: string) => void messageCalls.react(serverId, channelId, id, emoji).catch((err) => toast.error(errorText(err, 'Erreur'))),
    [serverId, channelId],
  );

  return { slowLeft, onSend, onEdit, onDelete, onPin, onReact };
}
