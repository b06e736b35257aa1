import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ticketKeys } from './ticketKeys';
import { PRIORITIES, categoryLabel, ticketBody, type TicketCategory, type TicketPriority } from './ticketModel';
import { ticketsApi } from './ticketsApi';

export function TicketForm({ serverId, categories, onClose }: { serverId: string; categories: TicketCategory[]; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [title, setTitle] = useState('');
  const [priority, setPriority] = useState<TicketPriority>('medium');
  const [categoryId, setCategoryId] = useState('');
  const create = useMutation({
    mutationFn: () => ticketsApi.create(serverId, ticketBody(title, priority, categories.find((c) => String(c.id) === categoryId))),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: ticketKeys.tickets(serverId) });
      setTitle('');
      onClose();
      toast.success('Ticket créé');
    },
    onError: () => toast.error('Erreur lors de la création'),
  });
  const send = () => title.trim() && !create.isPending && create.mutate();
  return (
    <div className="qn-tickets-form" role="group" aria-label="Nouveau ticket">
      <input
        type="text"
        aria-label="Titre du ticket"
        placeholder="Titre du ticket..."
        value={title}
        autoFocus
        onChange={(e) => setTitle(e.target.value)}
        onKeyDown={(e) => e.key === 'Enter' && send()}
      />
      <select aria-label="Priorité" value={priority} onChange={(e) => setPriority(e.target.value as TicketPriority)}>
        {PRIORITIES.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      {categories.length > 0 && (
        <select aria-label="Catégorie" value={categoryId} onChange={(e) => setCategoryId(e.target.value)}>
          <option value="">Catégorie</option>
          {categories.map((c) => (
            <option key={String(c.id)} value={String(c.id)}>
              {categoryLabel(c)}
            </option>
          ))}
        </select>
      )}
      <button type="button" className="qn-tickets-primary" disabled={!title.trim() || create.isPending} onClick={send}>
        Créer
      </button>
    </div>
  );
}
