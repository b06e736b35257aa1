export const PURGE_DEFAULT = 100;
export const PURGE_MAX = 1000;

/** The count field as a whole number from 1 to 1000, or null. */
export function purgeLimit(text: string): number | null {
  const n = Number(text.trim());
  return text.trim() && Number.isInteger(n) && n >= 1 && n <= PURGE_MAX ? n : null;
}

/**
 * The purge request: `before` is the local date-time field sent as ISO 8601 UTC, left out when empty;
 * null when the date cannot be read.
 */
export function purgeBody(before: string, limit: number): { before?: string; limit: number } | null {
  if (!before.trim()) return { limit };
  const t = new Date(before);
  return Number.isNaN(t.getTime()) ? null : { before: t.toISOString(), limit };
}
