export interface ForumPost {
  id: string;
  title: string;
  content?: string | null;
  creator_id: string;
  creator_username: string;
  creator_avatar?: string | null;
  created_at: string;
  last_reply_at?: string | null;
  reply_count: number;
  tags: string[];
  pinned: boolean;
  locked: boolean;
}

export type ForumSort = 'recent' | 'active';

export const MAX_TAGS = 5;
export const MAX_TAG = 20;
export const MAX_TITLE = 200;

/** Trimmed, lower case, every run of white space as "-". */
export const normaliseTag = (raw: string) => raw.trim().toLowerCase().replace(/\s+/g, '-');

/** The chosen tags with `raw` added, or the same list when it is empty, already there, too long or one too many. */
export function addTag(chosen: string[], raw: string): string[] {
  const tag = normaliseTag(raw);
  if (!tag || tag.length > MAX_TAG || chosen.includes(tag) || chosen.length >= MAX_TAGS) return chosen;
  return [...chosen, tag];
}

export function matches(p: ForumPost, query: string, tag: string | null): boolean {
  const q = query.trim().toLowerCase();
  const text = !q || p.title.toLowerCase().includes(q) || (p.content ?? '').toLowerCase().includes(q);
  return text && (!tag || p.tags.includes(tag));
}

/** Pinned first; then newest, or most recently answered; ISO strings compare as text. */
export function sortPosts(posts: ForumPost[], sort: ForumSort): ForumPost[] {
  const at = (p: ForumPost) => (sort === 'active' ? (p.last_reply_at ?? p.created_at) : p.created_at);
  return [...posts].sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    const x = at(a);
    const y = at(b);
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

export const visiblePosts = (posts: ForumPost[], query: string, tag: string | null, sort: ForumSort) =>
  sortPosts(posts.filter((p) => matches(p, query, tag)), sort);

export const repliesText = (n: number) => `${n} ${n === 1 ? 'réponse' : 'réponses'}`;
