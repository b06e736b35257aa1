import { STATUSES, canChangeStatus, type Ticket } from './ticketModel';

interface Props {
  label: string;
  icon: string;
  tickets: Ticket[];
  meId: string | undefined;
  onStatus: (ticket: Ticket, status: string) => void;
}

export function TicketColumn({ label, icon, tickets, meId, onStatus }: Props) {
  return (
    <section className="qn-tickets-column" aria-label={label}>
      <h2>
        <span aria-hidden="true">{icon}</span> {label} <span className="qn-tickets-count">{tickets.length}</span>
      </h2>
      {tickets.length === 0 ? (
        <p className="qn-tickets-empty">Aucun ticket</p>
      ) : (
        <ul>
          {tickets.map((t) => (
            <li key={t.id} className="qn-ticket" aria-label={t.title}>
              <span className="qn-ticket-title">{t.title}</span>
              <span className={`qn-ticket-priority is-${t.priority}`}>{t.priority}</span>
              {canChangeStatus(t, meId) && (
                <select aria-label={`Statut de ${t.title}`} value={t.status} onChange={(e) => onStatus(t, e.target.value)}>
                  {STATUSES.map((s) => (
                    <option key={s.status} value={s.status}>
                      {s.label}
                    </option>
                  ))}
                </select>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
