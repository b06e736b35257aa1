import client from '../../core/session/client';

/** One entry of the user's recent mentions. */
export interface Mention {
  message_id: string;
  channel_id: string | null;
  server_id: string | null;
  channel_name?: string;
  server_name?: string;
  author_username?: string;
  author_avatar?: string | null;
  content?: string;
  created_at?: string;
}

export async function fetchMentions(): Promise<Mention[]> {
  const { data } = await client.get<Mention[]>('/user/mentions');
  return Array.isArray(data) ? data : [];
}

/** "à l'instant", "il y a 5min", "il y a 3h", "il y a 2j". */
export function mentionAge(createdAt: string | undefined, now = Date.now()): string {
  const t = createdAt ? Date.parse(createdAt) : NaN;
  if (Number.isNaN(t)) return '';
  const s = Math.max(0, Math.floor((now - t) / 1000));
  if (s < 60) return "à l'instant";
  if (s < 3600) return `il y a ${Math.floor(s / 60)}min`;
  if (s < 86400) return `il y a ${Math.floor(s / 3600)}h`;
  return `il y a ${Math.floor(s / 86400)}j`;
}

export const mentionExcerpt = (content: string | undefined) => {
  const chars = [...(content ?? '')];
  return chars.length > 80 ? chars.slice(0, 80).join('') + '…' : chars.join('');
};
