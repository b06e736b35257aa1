import { simplifyNotificationText } from '../../core/notifications/notificationText';

export interface Segment {
  text: string;
  mark: boolean;
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * The excerpt of a result: the content simplified, cut where the query occurs, compared without case and taken
 * literally. The pattern runs on the text itself: indexes found in a lower-cased copy drift where lower-casing
 * changes a length ("İ" becomes two code units).
 */
export function markedExcerpt(content: string | null | undefined, query: string): Segment[] {
  const text = simplifyNotificationText(content ?? '');
  if (!text) return [];
  if (!query) return [{ text, mark: false }];
  const out: Segment[] = [];
  const pattern = new RegExp(escapeRegExp(query), 'giu');
  let last = 0;
  for (const m of text.matchAll(pattern)) {
    const at = m.index ?? 0;
    if (at > last) out.push({ text: text.slice(last, at), mark: false });
    out.push({ text: m[0], mark: true });
    last = at + m[0].length;
  }
  if (last < text.length) out.push({ text: text.slice(last), mark: false });
  return out;
}
