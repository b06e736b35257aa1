import { format, formatDistanceToNow } from 'date-fns';
import { fr } from 'date-fns/locale/fr';

const toDate = (value: unknown): Date | null => {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
};

/** "il y a 5 minutes"; empty when the service sent no usable time. */
export function relativeTime(value: unknown): string {
  const d = toDate(value);
  return d ? formatDistanceToNow(d, { locale: fr, addSuffix: true }) : '';
}

export function dayMonthYear(value: unknown): string {
  const d = toDate(value);
  return d ? format(d, 'dd/MM/yyyy') : '';
}

/** Today as YYYY-MM-DD in local time, the highest birthday allowed. */
export function todayIso(now = new Date()): string {
  return format(now, 'yyyy-MM-dd');
}
