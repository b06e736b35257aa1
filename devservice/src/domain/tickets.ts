// Support tickets of a server and their categories.
import { can } from './access.js';
import type { Community } from './community.js';
import { fail } from './errors.js';
import { PERM } from './permissions.js';

export const TICKET_PRIORITIES = ['low', 'medium', 'high', 'urgent'] as const;
export const TICKET_STATUSES = ['open', 'in_progress', 'resolved', 'closed'] as const;
export type TicketPriority = (typeof TICKET_PRIORITIES)[number];
export type TicketStatus = (typeof TICKET_STATUSES)[number];

export interface TicketRec {
  id: string;
  server_id: string;
  title: string;
  priority: TicketPriority;
  status: TicketStatus;
  category_id: string | null;
  creator_id: string;
  created_at: string;
  updated_at: string;
}

export interface TicketCategoryRec {
  id: string;
  server_id: string;
  name: string;
  emoji: string | null;
  created_at: string;
}

export interface Tickets {
  byId: Map<string, TicketRec>;
  categories: Map<string, TicketCategoryRec>;
}

export const createTickets = (): Tickets => ({ byId: new Map(), categories: new Map() });

export const MAX_TICKET_TITLE = 200;
export const MAX_CATEGORY_NAME = 100;
export const MAX_CATEGORY_EMOJI = 8;

export function ticketTitle(v: unknown): string {
  if (typeof v !== 'string' || !v.trim()) throw fail(400, 'Titre du ticket requis');
  if (v.trim().length > MAX_TICKET_TITLE) throw fail(400, `Titre trop long (${MAX_TICKET_TITLE} caractères maximum)`);
  return v.trim();
}

export function ticketPriority(v: unknown): TicketPriority {
  if (v === undefined || v === null || v === '') return 'medium';
  if (!(TICKET_PRIORITIES as readonly unknown[]).includes(v)) throw fail(400, 'Priorité invalide');
  return v as TicketPriority;
}

/** A ticket is seen by its author and by those who manage the server, nobody else. */
export const seesTicket = (state: { community: Community }, t: TicketRec, userId: string) =>
  t.creator_id === userId || can(state, t.server_id, userId, PERM.MANAGE_SERVER);

/** Only the creator moves a ticket, and a closed one stays closed. */
export function changeStatus(t: TicketRec, userId: string, status: unknown, now = Date.now()): void {
  if (t.creator_id !== userId) throw fail(403, 'Seul l’auteur du ticket peut changer son statut');
  if (!(TICKET_STATUSES as readonly unknown[]).includes(status)) throw fail(400, 'Statut invalide');
  if (t.status === 'closed' && status !== 'closed') throw fail(400, 'Ce ticket est fermé');
  t.status = status as TicketStatus;
  t.updated_at = new Date(now).toISOString();
}

/** A category's name (at most 100) and optional emoji (at most 8 UTF-16 units, as the form field counts them). */
export function categoryFields(b: Record<string, unknown>): { name: string; emoji: string | null } {
  if (typeof b.name !== 'string' || !b.name.trim()) throw fail(400, 'Nom de la catégorie requis');
  const name = b.name.trim();
  if (name.length > MAX_CATEGORY_NAME) throw fail(400, `Nom trop long (${MAX_CATEGORY_NAME} caractères maximum)`);
  let emoji: string | null = null;
  if (b.emoji !== undefined && b.emoji !== null && b.emoji !== '') {
    if (typeof b.emoji !== 'string') throw fail(400, 'Emoji invalide');
    emoji = b.emoji.trim() || null;
    if (emoji && emoji.length > MAX_CATEGORY_EMOJI) throw fail(400, `Emoji trop long (${MAX_CATEGORY_EMOJI} caractères maximum)`);
  }
  return { name, emoji };
}
