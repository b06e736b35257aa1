import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { cardPosition, formatCard, formatTime, type CalendarEvent } from './eventModel';

interface Props {
  event: CalendarEvent;
  chip: HTMLElement;
  onClose: () => void;
}

/** The small card under a calendar chip. */
export function EventChipCard({ event, chip, onClose }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const card = ref.current;
    if (!card) return;
    const r = chip.getBoundingClientRect();
    setPlace(
      cardPosition(
        { left: r.left, top: r.top, width: r.width, height: r.height },
        { width: card.offsetWidth, height: card.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [chip, event]);

  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      const target = e.target as Element | null;
      // A chip's own click toggles or switches the card.
      if (ref.current?.contains(target) || target?.closest?.('[data-event-chip]')) return;
      onClose();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [onClose]);

  return createPortal(
    <div
      ref={ref}
      role="dialog"
      aria-label={event.title}
      className="qn-calendar-card"
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: 'hidden' }}
    >
      <button type="button" className="qn-calendar-card-close" aria-label="Fermer" onClick={onClose}>
        <X size={14} aria-hidden="true" />
      </button>
      <h4>{event.title}</h4>
      {event.start && (
        <p>
          {formatCard(event.start)}
          {event.end && ` → ${formatTime(event.end)}`}
        </p>
      )}
      {event.location && <p>{`📍 ${event.location}`}</p>}
      {event.description && <p className="qn-calendar-card-description">{event.description}</p>}
    </div>,
    document.body,
  );
}
