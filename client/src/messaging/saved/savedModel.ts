export interface SavedAttachment {
  url: string;
  filename: string;
  content_type: string;
  size: number;
}

export interface SavedItem {
  id: string;
  message_id: string;
  channel_id: string;
  server_id: string | null;
  server_name: string | null;
  channel_name: string | null;
  author_username: string;
  author_avatar: string | null;
  content: string | null;
  created_at: string;
  saved_at: string;
  attachments: SavedAttachment[];
}

export type SavedKind = 'text' | 'image' | 'link' | 'file';
export type SavedGroup = "Aujourd'hui" | 'Cette semaine' | 'Ce mois' | 'Plus ancien';
export const GROUPS: SavedGroup[] = ["Aujourd'hui", 'Cette semaine', 'Ce mois', 'Plus ancien'];

const IMAGE_NAME = /\.(png|jpe?g|gif|webp|svg|avif)$/i;

export function kindOf(item: Pick<SavedItem, 'attachments' | 'content'>): SavedKind {
  const files = item.attachments ?? [];
  if (files.some((a) => (a.content_type ?? '').startsWith('image/') || IMAGE_NAME.test(a.filename ?? ''))) return 'image';
  if (files.length > 0) return 'file';
  if (/https?:\/\/\S/.test(item.content ?? '')) return 'link';
  return 'text';
}

/** The group of a saved time; the week starts on Monday. */
export function groupOf(savedAt: string, now = new Date()): SavedGroup {
  const d = new Date(savedAt);
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  if (d >= today) return "Aujourd'hui";
  const monday = new Date(today);
  monday.setDate(today.getDate() - ((today.getDay() + 6) % 7));
  if (d >= monday) return 'Cette semaine';
  if (d >= new Date(now.getFullYear(), now.getMonth(), 1)) return 'Ce mois';
  return 'Plus ancien';
}

/** The items in their groups, in the fixed group order, each group sorted by `saved_at`; empty groups left out. */
export function groupItems(items: SavedItem[], oldestFirst: boolean, now = new Date()): [SavedGroup, SavedItem[]][] {
  const sorted = [...items].sort((a, b) => (a.saved_at < b.saved_at ? 1 : a.saved_at > b.saved_at ? -1 : 0));
  if (oldestFirst) sorted.reverse();
  return GROUPS.map((g) => [g, sorted.filter((i) => groupOf(i.saved_at, now) === g)] as [SavedGroup, SavedItem[]]).filter(([, l]) => l.length > 0);
}

/** "<n> o", "<x.x> Ko", "<x.x> Mo". */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} o`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} Ko`;
  return `${(bytes / 1_048_576).toFixed(1)} Mo`;
}

export const CUT = 200;

/** The first 200 characters, never splitting an emoji or other grapheme, then "…"; short texts unchanged. */
export function cutText(text: string, max = CUT): string {
  if (text.length <= max) return text;
  const seg = new Intl.Segmenter('fr', { granularity: 'grapheme' });
  let out = '';
  for (const { segment } of seg.segment(text)) {
    if (out.length + segment.length > max) break;
    out += segment;
  }
  return `${out}…`;
}

export const messageRoute = (i: Pick<SavedItem, 'server_id' | 'channel_id' | 'message_id'>) =>
  i.server_id ? `/servers/${i.server_id}/channels/${i.channel_id}?highlight=${i.message_id}` : `/dms/${i.channel_id}?highlight=${i.message_id}`;
