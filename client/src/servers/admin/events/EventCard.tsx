import { useState } from 'react';
import { Check, Pencil, Trash2 } from 'lucide-react';
import { STATE_LABELS, dateBlock, eventState, formatLong, participantsLabel, type ServerEvent } from './eventModel';

interface Props {
  event: ServerEvent;
  mine: boolean;
  attending: boolean;
  onAttend: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function EventCard({ event, mine, attending, onAttend, onEdit, onDelete }: Props) {
  const [confirming, setConfirming] = useState(false);
  const state = eventState(event, Date.now());
  const block = dateBlock(event.start_time);
  const going = event.user_rsvp === 'going';
  return (
    <li className="qn-event-card" aria-label={event.name}>
      <div className="qn-event-date" aria-hidden="true">
        <span>{block.month}</span>
        <strong>{block.day}</strong>
      </div>
      <div className="qn-event-main">
        <h3>
          {event.name} <span className={`qn-event-state is-${state}`}>{STATE_LABELS[state]}</span>
        </h3>
        {event.description && <p className="qn-event-description">{event.description}</p>}
        <p className="qn-event-when">
          <time dateTime={event.start_time}>{formatLong(event.start_time)}</time>
          {event.end_time && (
            <>
              {' → '}
              <time dateTime={event.end_time}>{formatLong(event.end_time)}</time>
            </>
          )}
        </p>
        <p className="qn-event-count">{participantsLabel(event.attendee_count)}</p>
      </div>
      <div className="qn-event-actions">
        <button type="button" className={going ? 'qn-events-going' : 'qn-events-primary'} aria-pressed={going} disabled={attending} onClick={onAttend}>
          {going ? (
            <>
              <Check size={14} aria-hidden="true" /> Inscrit
            </>
          ) : (
            'Participer'
          )}
        </button>
        {mine && (
          <>
            <button type="button" onClick={onEdit}>
              <Pencil size={14} aria-hidden="true" /> Modifier
            </button>
            {confirming ? (
              <span className="qn-event-confirm">
                <button
                  type="button"
                  className="qn-events-danger"
                  aria-label="Confirmer la suppression"
                  onClick={() => {
                    setConfirming(false);
                    onDelete();
                  }}
                >
                  ✓
                </button>
                <button type="button" aria-label="Annuler la suppression" onClick={() => setConfirming(false)}>
                  ✕
                </button>
              </span>
            ) : (
              <button type="button" onClick={() => setConfirming(true)}>
                <Trash2 size={14} aria-hidden="true" /> Supprimer
              </button>
            )}
          </>
        )}
      </div>
    </li>
  );
}
