import type { TimestampFormat } from './inline';

const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? 's' : ''}`;

/** "à l'instant", "il y a 5 minutes", "dans 2 jours"… */
export function relativeFr(thenMs: number, nowMs: number): string {
  const delta = nowMs - thenMs;
  const s = Math.floor(Math.abs(delta) / 1000);
  const m = Math.floor(s / 60);
  const h = Math.floor(m / 60);
  const d = Math.floor(h / 24);
  if (s < 60) return "à l'instant";
  const phrase = m < 60 ? plural(m, 'minute') : h < 24 ? plural(h, 'heure') : plural(d, 'jour');
  return delta >= 0 ? `il y a ${phrase}` : `dans ${phrase}`;
}

const dateShort = new Intl.DateTimeFormat('fr-FR', { dateStyle: 'short' });
const timeShort = new Intl.DateTimeFormat('fr-FR', { timeStyle: 'short' });
const dateTime = new Intl.DateTimeFormat('fr-FR', {
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});
const full = new Intl.DateTimeFormat('fr-FR', { dateStyle: 'full', timeStyle: 'medium' });

export function formatTimestamp(seconds: number, format: TimestampFormat, nowMs: number) {
  const ms = seconds * 1000;
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return null;
  const text =
    format === 'R' || format === 'r'
      ? relativeFr(ms, nowMs)
      : format === 'd' || format === 'D'
        ? dateShort.format(date)
        : format === 't' || format === 'T'
          ? timeShort.format(date)
          : dateTime.format(date);
  return { text, title: full.format(date) };
}
