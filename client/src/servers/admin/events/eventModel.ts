export interface ServerEvent {
  id: string;
  name: string;
  description?: string | null;
  start_time: string;
  end_time?: string | null;
  creator_id: string;
  user_rsvp?: string | null;
  attendee_count: number;
}

export interface CalendarEvent {
  id: string;
  title: string;
  description: string | null;
  start: string;
  end: string | null;
  location: string | null;
  channel_id: string | null;
}

export type EventState = 'upcoming' | 'live' | 'ended';

export const STATE_LABELS: Record<EventState, string> = { upcoming: 'À venir', live: 'En cours', ended: 'Terminé' };

/** An event without an end is over as soon as it has started. */
export function eventState(e: { start_time: string; end_time?: string | null }, now: number): EventState {
  if (Date.parse(e.start_time) > now) return 'upcoming';
  if (e.end_time && now < Date.parse(e.end_time)) return 'live';
  return 'ended';
}

export const participantsLabel = (n: number) => `${n} participant${n === 1 ? '' : 's'}`;

const longDate = new Intl.DateTimeFormat('fr-FR', { weekday: 'short', day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' });
const cardDate = new Intl.DateTimeFormat('fr-FR', { weekday: 'short', day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
const timeOnly = new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit' });
const shortMonth = new Intl.DateTimeFormat('fr-FR', { month: 'short' });
const monthTitle = new Intl.DateTimeFormat('fr-FR', { month: 'long', year: 'numeric' });

export const formatLong = (iso: string) => longDate.format(new Date(iso));
export const formatCard = (iso: string) => cardDate.format(new Date(iso));
export const formatTime = (iso: string) => timeOnly.format(new Date(iso));
export const dateBlock = (iso: string) => {
  const d = new Date(iso);
  return { month: shortMonth.format(d), day: d.getDate() };
};

// ---- the form

export interface EventForm {
  name: string;
  description: string;
  /** local date-time field text, YYYY-MM-DDTHH:MM */
  start: string;
  end: string;
}

export const EMPTY_FORM: EventForm = { name: '', description: '', start: '', end: '' };

const pad = (n: number) => String(n).padStart(2, '0');

/** A stored instant as the local date-time field shows it. */
export function toLocalInput(iso: string | null | undefined): string {
  if (!iso) return '';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The field's local text as ISO 8601 UTC; null when it is empty or unreadable. */
export function fromLocalInput(text: string): string | null {
  if (!text) return null;
  // A date-time without zone is read as local time.
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? null : d.toISOString();
}

export const formOf = (e: ServerEvent): EventForm => ({
  name: e.name,
  description: e.description ?? '',
  start: toLocalInput(e.start_time),
  end: toLocalInput(e.end_time),
});

export const REQUIRED_TEXT = 'Titre et date de début requis';
export const END_BEFORE_START_TEXT = 'La fin ne peut pas précéder le début';

/**
 * The request body, or the text to toast instead. A creation omits empty optional fields; an update
 * sends a cleared description as "" and a cleared end as null, so clearing a field really clears it.
 */
export function eventBody(form: EventForm, mode: 'create' | 'update'): { body: Record<string, unknown> } | { error: string } {
  const name = form.name.trim();
  const start = fromLocalInput(form.start);
  if (!name || !start) return { error: REQUIRED_TEXT };
  const end = fromLocalInput(form.end);
  if (end && Date.parse(end) < Date.parse(start)) return { error: END_BEFORE_START_TEXT };
  const description = form.description.trim();
  const body: Record<string, unknown> = { name, start_time: start };
  if (mode === 'update') {
    body.description = description;
    body.end_time = end;
  } else {
    if (description) body.description = description;
    if (end) body.end_time = end;
  }
  return { body };
}

// ---- the calendar

export interface Month {
  year: number;
  /** 0 to 11 */
  month: number;
}

export const monthOf = (d: Date): Month => ({ year: d.getFullYear(), month: d.getMonth() });

export function shiftMonth(m: Month, delta: number): Month {
  const index = m.year * 12 + m.month + delta;
  return { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 };
}

export const monthKey = (m: Month) => `${m.year}-${pad(m.month + 1)}`;
export const monthHeading = (m: Month) => monthTitle.format(new Date(m.year, m.month, 1));

export const DAY_HEADINGS = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'];

/** The month's cells, Monday first: null outside the month, else the day number. */
export function monthCells(m: Month): (number | null)[] {
  const offset = (new Date(m.year, m.month, 1).getDay() + 6) % 7;
  const days = new Date(m.year, m.month + 1, 0).getDate();
  const count = Math.ceil((offset + days) / 7) * 7;
  return Array.from({ length: count }, (_, i) => (i >= offset && i < offset + days ? i - offset + 1 : null));
}

const text = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : typeof v === 'number' ? String(v) : null);

/** The month endpoint's entries under either naming. */
export function normaliseCalendarEvent(raw: Record<string, unknown>): CalendarEvent {
  return {
    id: String(raw.id),
    title: text(raw.name) ?? text(raw.title) ?? '',
    description: text(raw.description),
    start: text(raw.starts_at) ?? text(raw.start_time) ?? '',
    end: text(raw.ends_at) ?? text(raw.end_time),
    location: text(raw.location),
    channel_id: text(raw.channel_id),
  };
}

/** Events by the local calendar day of their start (day number within the shown month). */
export function eventsByDay(events: CalendarEvent[], m: Month): Map<number, CalendarEvent[]> {
  const out = new Map<number, CalendarEvent[]>();
  for (const e of events) {
    const d = new Date(e.start);
    if (Number.isNaN(d.getTime()) || d.getFullYear() !== m.year || d.getMonth() !== m.month) continue;
    const list = out.get(d.getDate()) ?? [];
    list.push(e);
    out.set(d.getDate(), list);
  }
  return out;
}

export const CHIPS_PER_DAY = 3;

export function dayChips<T>(events: T[]): { shown: T[]; more: string | null } {
  const rest = events.length - CHIPS_PER_DAY;
  return { shown: events.slice(0, CHIPS_PER_DAY), more: rest > 0 ? `+${rest} autres` : null };
}

export const CHIP_COLORS = ['indigo', 'emerald', 'violet', 'amber', 'rose', 'sky'] as const;

export function chipColor(id: string): (typeof CHIP_COLORS)[number] {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return CHIP_COLORS[h % CHIP_COLORS.length]!;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GAP = 4;
const MARGIN = 8;

/** Where a chip's card goes: 4 px below it, kept 8 px inside the window, above the chip when it would overflow. */
export function cardPosition(chip: Box, card: { width: number; height: number }, view: { width: number; height: number }): { left: number; top: number } {
  const left = Math.max(MARGIN, Math.min(chip.left, view.width - MARGIN - card.width));
  const below = chip.top + chip.height + GAP;
  const top = below + card.height > view.height ? Math.max(MARGIN, chip.top - GAP - card.height) : below;
  return { left, top };
}

/** The creation form's start for a day of the shown month: 00:00 local time. */
export const dayStart = (m: Month, day: number) => `${m.year}-${pad(m.month + 1)}-${pad(day)}T00:00`;
