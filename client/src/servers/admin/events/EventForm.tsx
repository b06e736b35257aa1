import { useState, type FormEvent } from 'react';
import { useMutation } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../../core/session/client';
import { eventBody, type EventForm as FormValues, type ServerEvent } from './eventModel';
import { eventsApi } from './eventsApi';

interface Props {
  serverId: string;
  /** the event being edited; null creates one */
  event: ServerEvent | null;
  initial: FormValues;
  onDone: () => void;
  onCancel: () => void;
}

export function EventForm({ serverId, event, initial, onDone, onCancel }: Props) {
  const [form, setForm] = useState<FormValues>(initial);
  const set = (key: keyof FormValues) => (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value }));
  const title = event ? "Modifier l'événement" : 'Créer un événement';

  const save = useMutation({
    mutationFn: (body: Record<string, unknown>) => (event ? eventsApi.update(serverId, event.id, body) : eventsApi.create(serverId, body)),
    onSuccess: () => {
      toast.success(event ? 'Événement mis à jour' : 'Événement créé');
      onDone();
    },
    // The form stays open with what was typed.
    onError: (e) => toast.error(errorText(e, event ? 'Erreur mise à jour' : 'Erreur création')),
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    const checked = eventBody(form, event ? 'update' : 'create');
    if ('error' in checked) {
      toast.error(checked.error);
      return;
    }
    save.mutate(checked.body);
  };

  return (
    // noValidate: the required-fields toast is ours, not the browser's bubble.
    <form className="qn-event-form" aria-label={title} noValidate onSubmit={submit}>
      <h3>{title}</h3>
      <label>
        <span>Titre *</span>
        <input type="text" maxLength={100} placeholder="Nom de l'événement" value={form.name} onChange={set('name')} />
      </label>
      <label>
        <span>Description</span>
        <textarea maxLength={1000} rows={3} placeholder="Décrivez l'événement..." value={form.description} onChange={set('description')} />
      </label>
      <div className="qn-event-form-times">
        <label>
          <span>Début *</span>
          <input type="datetime-local" value={form.start} onChange={set('start')} />
        </label>
        <label>
          <span>Fin</span>
          <input type="datetime-local" min={form.start || undefined} value={form.end} onChange={set('end')} />
        </label>
      </div>
      <div className="qn-event-form-buttons">
        <button type="button" onClick={onCancel}>
          Annuler
        </button>
        <button type="submit" className="qn-events-primary" disabled={save.isPending}>
          {save.isPending ? 'Enregistrement...' : event ? 'Sauvegarder' : 'Créer'}
        </button>
      </div>
    </form>
  );
}
