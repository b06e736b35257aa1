import { format, isSameDay, subDays } from 'date-fns';
import { fr } from 'date-fns/locale/fr';

export interface UserSettings {
  link_preview: boolean;
  message_grouping_minutes: number;
  time_format: string;
  date_format: string;
  show_timestamps: string;
  explicit_content_filter: string;
}

export const SETTINGS_DEFAULTS: UserSettings = {
  link_preview: true,
  message_grouping_minutes: 5,
  time_format: '24h',
  date_format: 'DD/MM/YYYY',
  show_timestamps: 'hover',
  explicit_content_filter: 'none',
};

export function withDefaults(raw: unknown): UserSettings {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const pick = <K extends keyof UserSettings>(k: K): UserSettings[K] =>
    (r[k] !== undefined && r[k] !== null && typeof r[k] === typeof SETTINGS_DEFAULTS[k] ? r[k] : SETTINGS_DEFAULTS[k]) as UserSettings[K];
  return {
    link_preview: pick('link_preview'),
    message_grouping_minutes: pick('message_grouping_minutes'),
    time_format: pick('time_format'),
    date_format: pick('date_format'),
    show_timestamps: pick('show_timestamps'),
    explicit_content_filter: pick('explicit_content_filter'),
  };
}

type Fmt = Pick<UserSettings, 'time_format' | 'date_format'>;

const timePattern = (s: Fmt) => (s.time_format === '12h' ? 'hh:mm a' : 'HH:mm');
function datePattern(s: Fmt): string {
  if (s.date_format === 'MM/DD/YYYY') return 'MM/dd/yyyy';
  if (s.date_format === 'YYYY-MM-DD') return 'yyyy-MM-dd';
  return 'dd/MM/yyyy';
}
function shortDatePattern(s: Fmt): string {
  if (s.date_format === 'MM/DD/YYYY') return 'MM/dd';
  if (s.date_format === 'YYYY-MM-DD') return 'yyyy-MM-dd';
  return 'dd/MM';
}

const fmt = (d: Date, p: string) => format(d, p, { locale: fr });

export const shortTime = (d: Date, s: Fmt) => fmt(d, timePattern(s));
export const dateOnly = (d: Date, s: Fmt) => fmt(d, datePattern(s));
export const shortDate = (d: Date, s: Fmt) => `${fmt(d, shortDatePattern(s))} ${shortTime(d, s)}`;

export function fullTime(d: Date, s: Fmt, now = new Date()): string {
  if (isSameDay(d, now)) return `Aujourd'hui à ${shortTime(d, s)}`;
  if (isSameDay(d, subDays(now, 1))) return `Hier à ${shortTime(d, s)}`;
  return `${dateOnly(d, s)} ${shortTime(d, s)}`;
}

export function dayLabel(d: Date, now = new Date()): string {
  if (isSameDay(d, now)) return "Aujourd'hui";
  if (isSameDay(d, subDays(now, 1))) return 'Hier';
  return fmt(d, 'EEEE d MMMM yyyy').replace(/(^|\s)(\p{L})/gu, (_m, sp: string, c: string) => sp + c.toUpperCase());
}
