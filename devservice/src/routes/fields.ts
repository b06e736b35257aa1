import { fail } from '../domain/errors.js';

/** A trimmed, non-empty name of at most `max` characters. */
export function nameField(v: unknown, missing: string, max = 100): string {
  if (typeof v !== 'string' || !v.trim()) throw fail(400, missing);
  const name = v.trim();
  if (name.length > max) throw fail(400, `Nom trop long (${max} caractères maximum)`);
  return name;
}

/** An optional integer within bounds; null and absence read as undefined. */
export function intOr(v: unknown, lo: number, hi: number, message: string): number | undefined {
  if (v === undefined || v === null) return undefined;
  if (!Number.isInteger(v) || (v as number) < lo || (v as number) > hi) throw fail(400, message);
  return v as number;
}
