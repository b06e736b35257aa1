import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { eventKeys } from './eventKeys';
import { DAY_HEADINGS, chipColor, dayChips, dayStart, eventsByDay, monthCells, monthHeading, monthKey, monthOf, shiftMonth, type CalendarEvent } from './eventModel';
import { eventsApi } from './eventsApi';
import { EventChipCard } from './EventChipCard';

interface Props {
  serverId: string;
  /** opens the creation form with this local start */
  onCreateOn: (start: string) => void;
}

export function EventCalendar({ serverId, onCreateOn }: Props) {
  const [month, setMonth] = useState(() => monthOf(new Date()));
  const [open, setOpen] = useState<{ event: CalendarEvent; chip: HTMLElement } | null>(null);
  const key = monthKey(month);
  const { data = [] } = useQuery({
    queryKey: eventKeys.month(serverId, key),
    queryFn: () => eventsApi.month(serverId, key),
    staleTime: 60_000,
  });
  const byDay = eventsByDay(data, month);
  const today = new Date();
  const isToday = (day: number) => today.getFullYear() === month.year && today.getMonth() === month.month && today.getDate() === day;
  const heading = monthHeading(month);

  const move = (delta: number) => {
    setOpen(null);
    setMonth((m) => shiftMonth(m, delta));
  };

  return (
    <div className="qn-calendar">
      <div className="qn-calendar-head">
        <button type="button" aria-label="Mois précédent" onClick={() => move(-1)}>
          <ChevronLeft size={16} aria-hidden="true" />
        </button>
        <h3 aria-live="polite">{heading}</h3>
        <button type="button" aria-label="Mois suivant" onClick={() => move(1)}>
          <ChevronRight size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="qn-calendar-grid" role="grid" aria-label={heading}>
        <div role="row" className="qn-calendar-row">
          {DAY_HEADINGS.map((d) => (
            <span key={d} role="columnheader" className="qn-calendar-dayname">
              {d}
            </span>
          ))}
        </div>
        {weeks(monthCells(month)).map((week, w) => (
          <div role="row" className="qn-calendar-row" key={w}>
            {week.map((day, i) => {
              if (day === null) return <span key={i} role="gridcell" className="qn-calendar-cell is-outside" />;
              const events = byDay.get(day) ?? [];
              const { shown, more } = dayChips(events);
              const number = (
                <span className={`qn-calendar-number${isToday(day) ? ' is-today' : ''}`} aria-current={isToday(day) ? 'date' : undefined}>
                  {day}
                </span>
              );
              if (events.length === 0)
                return (
                  <span key={i} role="gridcell" className="qn-calendar-cell">
                    <button type="button" className="qn-calendar-empty" aria-label={`Créer un événement le ${day} ${heading}`} onClick={() => onCreateOn(dayStart(month, day))}>
                      {number}
                    </button>
                  </span>
                );
              return (
                <span key={i} role="gridcell" className="qn-calendar-cell">
                  {number}
                  {shown.map((e) => (
                    <button
                      key={e.id}
                      type="button"
                      data-event-chip=""
                      className={`qn-calendar-chip is-${chipColor(e.id)}`}
                      aria-expanded={open?.event.id === e.id}
                      onClick={(ev) => {
                        const chip = ev.currentTarget;
                        setOpen((o) => (o?.event.id === e.id ? null : { event: e, chip }));
                      }}
                    >
                      {e.title}
                    </button>
                  ))}
                  {more && <span className="qn-calendar-more">{more}</span>}
                </span>
              );
            })}
          </div>
        ))}
      </div>
      {open && <EventChipCard event={open.event} chip={open.chip} onClose={() => setOpen(null)} />}
    </div>
  );
}

function weeks<T>(cells: T[]): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < cells.length; i += 7) out.push(cells.slice(i, i + 7));
  return out;
}
