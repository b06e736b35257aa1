export type TicketStatus = 'open' | 'in_progress' | 'resolved' | 'closed';
export type TicketPriority = 'low' | 'medium' | 'high' | 'urgent';

export interface Ticket {
  id: string;
  title: string;
  priority: string;
  status: string;
  category_id: string | number | null;
  creator_id: string | number;
}

export interface TicketCategory {
  /** as the service gave it, sent back unchanged */
  id: string | number;
  name: string;
  emoji?: string | null;
}

export const PRIORITIES: [TicketPriority, string][] = [
  ['low', 'Faible'],
  ['medium', 'Moyen'],
  ['high', 'Élevé'],
  ['urgent', 'Urgent'],
];

export const STATUSES: { status: TicketStatus; label: string; icon: string }[] = [
  { status: 'open', label: 'Ouvert', icon: '📬' },
  { status: 'in_progress', label: 'En cours', icon: '🔧' },
  { status: 'resolved', label: 'Résolu', icon: '✅' },
  { status: 'closed', label: 'Fermé', icon: '🔒' },
];

/** Only the creator moves a ticket, and a closed ticket stays closed. */
export const canChangeStatus = (t: Ticket, meId: string | null | undefined) => meId != null && String(t.creator_id) === String(meId) && t.status !== 'closed';

export const categoryLabel = (c: TicketCategory) => (c.emoji ? `${c.emoji} ${c.name}` : c.name);

/** The four columns in order, each with its tickets after the category filter (null: every category). */
export function ticketColumns(tickets: Ticket[], category: string | null) {
  const shown = category === null ? tickets : tickets.filter((t) => t.category_id != null && String(t.category_id) === category);
  return STATUSES.map((s) => ({ ...s, tickets: shown.filter((t) => t.status === s.status) }));
}

export function ticketBody(title: string, priority: TicketPriority, category: TicketCategory | undefined): Record<string, unknown> {
  const body: Record<string, unknown> = { title: title.trim(), priority };
  if (category) body.category_id = category.id;
  return body;
}

export function categoryBody(name: string, emoji: string): Record<string, unknown> {
  const body: Record<string, unknown> = { name: name.trim() };
  if (emoji.trim()) body.emoji = emoji.trim();
  return body;
}
