/** The user's recent standard emojis, most recent first; read by the emoji picker and the quick reactions. */
export const RECENT_EMOJIS_KEY = 'qn_recent_emojis';
export const MAX_RECENT_EMOJIS = 18;

/** The stored list; anything unreadable counts as empty. */
export function readRecentEmojis(storage: Pick<Storage, 'getItem'> = localStorage): string[] {
  try {
    const raw: unknown = JSON.parse(storage.getItem(RECENT_EMOJIS_KEY) ?? '[]');
    if (!Array.isArray(raw)) return [];
    return [...new Set(raw.filter((e): e is string => typeof e === 'string' && e !== ''))].slice(0, MAX_RECENT_EMOJIS);
  } catch {
    return [];
  }
}

/** The list after choosing `emoji`: at the front, once, at most 18. */
export const withRecent = (list: readonly string[], emoji: string) => [emoji, ...list.filter((e) => e !== emoji)].slice(0, MAX_RECENT_EMOJIS);

/** Records a chosen standard emoji; a custom ":name:" is not recorded. */
export function recordRecentEmoji(emoji: string, storage: Pick<Storage, 'getItem' | 'setItem'> = localStorage): string[] {
  const current = readRecentEmojis(storage);
  if (/^:[^:\s]+:$/.test(emoji)) return current;
  const next = withRecent(current, emoji);
  try {
    storage.setItem(RECENT_EMOJIS_KEY, JSON.stringify(next));
  } catch {
    // a full or refused storage only loses the recent list
  }
  return next;
}
