import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { conversationCalls } from '../conversationApi';
import { friendCalls } from './friendsApi';
import { friendKeys } from './friendKeys';

type Key = readonly unknown[];

/** One friendship operation: its toasts and the lists it refreshes. Lists change only by refetching. */
function useOperation<A>(run: (arg: A) => Promise<unknown>, fail: string | ((err: unknown) => string), keys: Key[], success?: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: async () => {
      if (success) toast.success(success);
      await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
    },
    onError: (err) => void toast.error(typeof fail === 'string' ? fail : fail(err)),
  });
}

export function useFriendActions() {
  const navigate = useNavigate();
  const friends = friendKeys.friends();
  return {
    requestByTag: useOperation((tag: string) => friendCalls.requestByTag(tag), (e) => errorText(e, 'Utilisateur introuvable'), [friends, friendKeys.suggestions()], 'Demande envoyée !'),
    accept: useOperation((id: string) => friendCalls.accept(id), "Erreur lors de l'acceptation", [friends]),
    decline: useOperation((id: string) => friendCalls.decline(id), 'Erreur lors du refus', [friends]),
    cancel: useOperation((id: string) => friendCalls.cancel(id), "Erreur lors de l'annulation", [friends], 'Demande annulée'),
    remove: useOperation((friendId: string) => friendCalls.remove(friendId), 'Erreur lors de la suppression', [friends], 'Ami supprimé'),
    block: useOperation((friendId: string) => friendCalls.block(friendId), 'Erreur lors du blocage', [friends, friendKeys.blocked()], 'Utilisateur bloqué'),
    unblock: useOperation((id: string) => friendCalls.unblock(id), 'Erreur lors du déblocage', [friendKeys.blocked()]),
    openDm: (userId: string) =>
      conversationCalls.openDm(userId).then(
        (dmId) => navigate(`/dms/${dmId}`),
        () => toast.error("Impossible d'ouvrir le DM"),
      ),
  };
}
