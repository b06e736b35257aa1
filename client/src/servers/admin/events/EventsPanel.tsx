import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Plus } from 'lucide-react';
import { errorText } from '../../../core/session/client';
import { useAuthStore } from '../../../core/session/authStore';
import { eventKeys, type EventFilter } from './eventKeys';
import { EMPTY_FORM, formOf, type EventForm as FormValues, type ServerEvent } from './eventModel';
import { eventsApi } from './eventsApi';
import { EventCard } from './EventCard';
import { EventForm } from './EventForm';
import { EventCalendar } from './EventCalendar';
import './events.css';

const FILTERS: [EventFilter, string][] = [
  ['upcoming', 'À venir'],
  ['past', 'Passés'],
  ['all', 'Tous'],
];

type Editing = { event: ServerEvent | null; initial: FormValues } | null;

/** The server's events: list and calendar, shared by the settings dialog and the admin panel. */
export function EventsPanel({ serverId }: { serverId: string }) {
  const queryClient = useQueryClient();
  const meId = useAuthStore((s) => s.user?.id);
  const [view, setView] = useState<'list' | 'calendar'>('list');
  const [filter, setFilter] = useState<EventFilter>('upcoming');
  const [editing, setEditing] = useState<Editing>(null);

  const events = useQuery({
    queryKey: eventKeys.list(serverId, filter),
    queryFn: () => eventsApi.list(serverId, filter),
    refetchInterval: 60_000,
  });
  const refresh = () => {
    void queryClient.invalidateQueries({ queryKey: eventKeys.serverEvents(serverId) });
    // The calendar reads the same events through its own key.
    void queryClient.invalidateQueries({ queryKey: eventKeys.calendar(serverId) });
  };

  const attend = useMutation({
    mutationFn: (e: ServerEvent) => eventsApi.attend(e.id, e.user_rsvp === 'going' ? 'not_going' : 'going'),
    onSuccess: refresh,
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const remove = useMutation({
    mutationFn: (id: string) => eventsApi.remove(serverId, id),
    onSuccess: () => {
      refresh();
      toast.success('Événement supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur suppression')),
  });

  const openCreate = (start = '') => setEditing({ event: null, initial: { ...EMPTY_FORM, start } });

  return (
    <div className="qn-events">
      <h2>Événements</h2>
      <p>Planifiez et gérez les événements du serveur.</p>
      <div className="qn-events-bar">
        <div className="qn-events-switch" role="group" aria-label="Affichage">
          <button type="button" aria-pressed={view === 'list'} onClick={() => setView('list')}>
            Liste
          </button>
          <button type="button" aria-pressed={view === 'calendar'} onClick={() => setView('calendar')}>
            Calendrier
          </button>
        </div>
        {!editing && (
          <button type="button" className="qn-events-primary" onClick={() => openCreate()}>
            <Plus size={14} aria-hidden="true" /> Créer
          </button>
        )}
      </div>
      {editing && (
        <EventForm
          key={editing.event?.id ?? 'new'}
          serverId={serverId}
          event={editing.event}
          initial={editing.initial}
          onDone={() => {
            setEditing(null);
            refresh();
          }}
          onCancel={() => setEditing(null)}
        />
      )}
      {view === 'calendar' ? (
        <EventCalendar serverId={serverId} onCreateOn={openCreate} />
      ) : (
        <>
          <div className="qn-events-filters" role="group" aria-label="Filtrer les événements">
            {FILTERS.map(([key, label]) => (
              <button key={key} type="button" aria-pressed={filter === key} onClick={() => setFilter(key)}>
                {label}
              </button>
            ))}
          </div>
          {events.isPending ? (
            <p>Chargement...</p>
          ) : events.isError ? (
            <p className="qn-events-empty">{errorText(events.error, 'Impossible de charger les événements.')}</p>
          ) : events.data.length === 0 ? (
            <p className="qn-events-empty">Aucun événement dans cette catégorie.</p>
          ) : (
            <ul className="qn-events-list">
              {events.data.map((e) => (
                <EventCard
                  key={e.id}
                  event={e}
                  mine={meId != null && String(meId) === e.creator_id}
                  attending={attend.isPending && attend.variables?.id === e.id}
                  onAttend={() => attend.mutate(e)}
                  onEdit={() => setEditing({ event: e, initial: formOf(e) })}
                  onDelete={() => remove.mutate(e.id)}
                />
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}
