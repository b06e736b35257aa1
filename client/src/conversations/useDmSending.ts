import { useCallback } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { useAuthStore } from '../core/session/authStore';
import { errorText } from '../core/session/client';
import { uploadAttachments, useDraftsStore, useMessageStore, type OutgoingFile } from '../messaging';
import { dmCalls } from './conversationApi';
import { toChannelMessage } from './dmModel';
import { conversationKeys } from './queryKeys';

/** The conversation's message calls; the view follows events, so each answers only with a toast. */
export function useDmSending(dmId: string) {
  const qc = useQueryClient();

  const onSend = useCallback(
    async (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined) => {
      let created;
      try {
        created = await dmCalls.send(dmId, { content: text, reply_to: replyToId ?? null, has_attachments: !!files?.length });
      } catch {
        toast.error('Envoi impossible');
        if (text) useDraftsStore.getState().setDraft(dmId, text);
        return;
      }
      if (!created?.id) return;
      const me = useAuthStore.getState().user;
      useMessageStore.getState().addMessage({
        ...toChannelMessage(dmId, created, true),
        ...(me ? { author_id: me.id, author_username: me.username, author_avatar: me.avatar ?? null } : {}),
      });
      if (!files?.length) return;
      // The message stays without its files when the upload fails.
      await uploadAttachments(dmCalls.attachmentsPath(dmId, String(created.id)), files).catch(() => {});
    },
    [dmId],
  );

  const onEdit = useCallback(
    (id: string, text: string) => void dmCalls.edit(dmId, id, text).catch(() => toast.error('Impossible de modifier ce message')),
    [dmId],
  );
  const onDelete = useCallback((id: string) => void dmCalls.remove(dmId, id).catch(() => toast.error('Impossible de supprimer ce message')), [dmId]);
  const onReact = useCallback(
    (id: string, emoji: string) => void dmCalls.react(dmId, id, emoji).catch(() => toast.error("Impossible d'ajouter la réaction")),
    [dmId],
  );
  const onPin = useCallback(
    (id: string, pinned: boolean) =>
      void (pinned ? dmCalls.unpin(dmId, id) : dmCalls.pin(dmId, id)).then(
        () => {
          toast.success(pinned ? 'Message désépinglé' : 'Message épinglé');
          void qc.invalidateQueries({ queryKey: conversationKeys.dmPins(dmId) });
        },
        (err) => toast.error(errorText(err, 'Erreur')),
      ),
    [dmId, qc],
  );

  return { onSend, onEdit, onDelete, onReact, onPin };
}
