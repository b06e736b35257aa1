export interface QuickReply {
  id: number | string;
  label: string;
  content: string;
}

export const QUICK_REPLIES_KEY = 'qn_quick_replies';

export const DEFAULT_QUICK_REPLIES: readonly QuickReply[] = [
  { id: 1, label: 'Merci', content: 'Merci beaucoup ! 🙏' },
  { id: 2, label: 'OK', content: 'Ok, compris !' },
  { id: 3, label: 'Bientôt', content: 'Je reviens vers toi bientôt.' },
];

const isReply = (v: unknown): v is QuickReply => {
  const r = v as QuickReply;
  return !!r && typeof r === 'object' && (typeof r.id === 'number' || typeof r.id === 'string') && typeof r.label === 'string' && typeof r.content === 'string';
};

/** The stored list, or the defaults when it is empty or unreadable. */
export function loadQuickReplies(raw: string | null = localStorage.getItem(QUICK_REPLIES_KEY)): QuickReply[] {
  try {
    const list: unknown = raw ? JSON.parse(raw) : null;
    if (Array.isArray(list) && list.length > 0 && list.every(isReply)) return list;
  } catch {
    // unreadable: fall back to the defaults
  }
  return DEFAULT_QUICK_REPLIES.map((r) => ({ ...r }));
}

export const quickReplyCaption = (r: QuickReply) => r.label || r.content || '(vide)';
