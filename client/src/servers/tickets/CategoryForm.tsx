import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { ticketKeys } from './ticketKeys';
import { categoryBody } from './ticketModel';
import { ticketsApi } from './ticketsApi';

export function CategoryForm({ serverId, onClose }: { serverId: string; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [emoji, setEmoji] = useState('');
  const [name, setName] = useState('');
  const create = useMutation({
    mutationFn: () => ticketsApi.createCategory(serverId, categoryBody(name, emoji)),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: ticketKeys.categories(serverId) });
      onClose();
      toast.success('Catégorie créée');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur lors de la création')),
  });
  const send = () => name.trim() && !create.isPending && create.mutate();
  return (
    <div className="qn-tickets-form" role="group" aria-label="Nouvelle catégorie">
      <input type="text" className="qn-tickets-emoji" aria-label="Emoji" placeholder="🎫" maxLength={8} value={emoji} onChange={(e) => setEmoji(e.target.value)} />
      <input
        type="text"
        aria-label="Nom de la catégorie"
        placeholder="Nom de la catégorie..."
        maxLength={100}
        value={name}
        autoFocus
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => e.key === 'Enter' && send()}
      />
      <button type="button" className="qn-tickets-primary" disabled={!name.trim() || create.isPending} onClick={send}>
        Ajouter
      </button>
    </div>
  );
}
