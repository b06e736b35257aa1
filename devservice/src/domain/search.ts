// Message search: case- and accent-insensitive substring matching, newest first.

export const MIN_QUERY = 2;
export const MAX_QUERY = 200;
export const MAX_RESULTS = 50;

/** Lower case without diacritics, so "Éte" finds "ete" and "ÉTÉ"; compared, never shown. */
export function fold(text: string): string {
  return text.normalize('NFD').replace(/\p{M}+/gu, '').toLowerCase();
}

/** The trimmed query, or the reason it is refused. */
export function checkQuery(raw: unknown): { q: string } | { error: string } {
  const q = typeof raw === 'string' ? raw.trim() : '';
  if ([...q].length < MIN_QUERY) return { error: 'Requête trop courte' };
  if ([...q].length > MAX_QUERY) return { error: 'Requête trop longue' };
  return { q };
}

/** The messages whose text contains the query, newest first, at most `MAX_RESULTS`. */
export function searchTexts<T>(messages: readonly T[], q: string, textOf: (m: T) => string | null, createdAt: (m: T) => string): T[] {
  const needle = fold(q);
  return messages
    .filter((m) => fold(textOf(m) ?? '').includes(needle))
    .sort((a, b) => createdAt(b).localeCompare(createdAt(a)))
    .slice(0, MAX_RESULTS);
}
