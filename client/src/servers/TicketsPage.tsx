import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeft, Plus } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { usePageTitle } from '../shared/usePageTitle';
import { ticketKeys } from './tickets/ticketKeys';
import { categoryLabel, ticketColumns, type Ticket } from './tickets/ticketModel';
import { ticketsApi } from './tickets/ticketsApi';
import { TicketColumn } from './tickets/TicketColumn';
import { TicketForm } from './tickets/TicketForm';
import { CategoryForm } from './tickets/CategoryForm';
import './tickets/tickets.css';

export default function TicketsPage() {
  const { serverId } = useParams();
  usePageTitle('Tickets');
  if (!serverId) return null;
  return <Tickets serverId={serverId} />;
}

function Tickets({ serverId }: { serverId: string }) {
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  useDrawerOpener(narrow);
  const queryClient = useQueryClient();
  const meId = useAuthStore((s) => s.user?.id);
  const [category, setCategory] = useState<string | null>(null);
  const [form, setForm] = useState<'ticket' | 'category' | null>(null);
  const tickets = useQuery({ queryKey: ticketKeys.tickets(serverId), queryFn: () => ticketsApi.tickets(serverId) });
  const { data: categories = [] } = useQuery({ queryKey: ticketKeys.categories(serverId), queryFn: () => ticketsApi.categories(serverId) });
  const status = useMutation({
    mutationFn: ({ ticket, value }: { ticket: Ticket; value: string }) => ticketsApi.setStatus(serverId, ticket.id, value),
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: ticketKeys.tickets(serverId) }),
    onError: () => toast.error('Erreur lors de la mise à jour'),
  });
  const toggleForm = (which: 'ticket' | 'category') => setForm((f) => (f === which ? null : which));

  return (
    <main className="qn-tickets" aria-label="Tickets">
      <header className="qn-tickets-top">
        <button
          type="button"
          className="qn-tickets-icon"
          aria-label="Retour"
          onClick={() => (narrow ? useDrawerStore.getState().setDrawerOpen(true) : navigate(`/servers/${serverId}`))}
        >
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <h1>Tickets</h1>
        {categories.length > 0 && (
          <div className="qn-tickets-filters" role="group" aria-label="Filtrer par catégorie">
            <button type="button" aria-pressed={category === null} onClick={() => setCategory(null)}>
              Tous
            </button>
            {categories.map((c) => (
              <button key={String(c.id)} type="button" aria-pressed={category === String(c.id)} onClick={() => setCategory((cur) => (cur === String(c.id) ? null : String(c.id)))}>
                {categoryLabel(c)}
              </button>
            ))}
          </div>
        )}
        <span className="qn-tickets-spacer" />
        <button type="button" title="Ajouter une catégorie (nécessite la permission Gérer le serveur)" aria-expanded={form === 'category'} onClick={() => toggleForm('category')}>
          + Catégorie
        </button>
        <button type="button" className="qn-tickets-primary" aria-expanded={form === 'ticket'} onClick={() => toggleForm('ticket')}>
          <Plus size={14} aria-hidden="true" /> Nouveau ticket
        </button>
      </header>
      {form === 'category' && <CategoryForm serverId={serverId} onClose={() => setForm(null)} />}
      {form === 'ticket' && <TicketForm serverId={serverId} categories={categories} onClose={() => setForm(null)} />}
      {tickets.isPending ? (
        <p>Chargement...</p>
      ) : tickets.isError ? (
        <p className="qn-tickets-empty">Impossible de charger les tickets.</p>
      ) : (
        <div className="qn-tickets-board">
          {ticketColumns(tickets.data, category).map((col) => (
            <TicketColumn key={col.status} label={col.label} icon={col.icon} tickets={col.tickets} meId={meId} onStatus={(ticket, value) => status.mutate({ ticket, value })} />
          ))}
        </div>
      )}
    </main>
  );
}
