export const MAX_LENGTH = 4000;
export const COUNTER_FROM = 3200;
export const WARN_ABOVE = 3600;
export const MAX_FILE_BYTES = 52_428_800;
export const SHRINK_FROM_BYTES = 1_572_864;
export const SHRINK_MAX_SIDE = 2048;
export const SHRINK_QUALITY = 0.85;
export const SAVING_NOTICE_ABOVE = 500_000;
export const TYPING_SPACING_MS = 3000;
export const VOICE_MAX_SECONDS = 120;

export interface Counter {
  text: string;
  level: 'normal' | 'warn' | 'over';
}

/** Shown above 3200 characters of the untrimmed text. */
export function counter(length: number): Counter | null {
  if (length <= COUNTER_FROM) return null;
  if (length > MAX_LENGTH) {
    const n = length - MAX_LENGTH;
    return { text: `${n} caractère${n >= 2 ? 's' : ''} en trop`, level: 'over' };
  }
  const n = MAX_LENGTH - length;
  return { text: `${n} restant${n >= 2 ? 's' : ''}`, level: length > WARN_ABOVE ? 'warn' : 'normal' };
}

export const tooLongText = (n: number) => `Message trop long : ${n}/${MAX_LENGTH} caractères`;

export function formatSize(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} Mo`;
  if (bytes >= 1024) return `${Math.round(bytes / 1024)} Ko`;
  return `${bytes} o`;
}

export function refusalText(names: readonly string[]): string {
  return `${names.join(', ')} ${names.length > 1 ? 'dépassent' : 'dépasse'} la limite de 50 Mo`;
}

export const minutesSeconds = (seconds: number) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;

export const EXPIRY_CHOICES: ReadonlyArray<{ label: string; seconds: number | null }> = [
  { label: 'Aucune expiration', seconds: null },
  { label: '5 minutes', seconds: 300 },
  { label: '1 heure', seconds: 3600 },
  { label: '24 heures', seconds: 86_400 },
  { label: '7 jours', seconds: 604_800 },
];

export const VIDEO_LIFETIMES: ReadonlyArray<{ label: string; hours: number | null }> = [
  { label: 'Ne pas expirer', hours: null },
  { label: '1 heure', hours: 1 },
  { label: '24 heures', hours: 24 },
  { label: '7 jours', hours: 168 },
  { label: '30 jours', hours: 720 },
];
