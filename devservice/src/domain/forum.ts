// Forum channels: posts with tags and flat replies, and the tags a channel offers.

export interface ForumReplyRec {
  id: string;
  post_id: string;
  user_id: string;
  content: string;
  created_at: string;
  edited_at: string | null;
  reactions: Map<string, Set<string>>;
}

export interface ForumPostRec {
  id: string;
  server_id: string;
  channel_id: string;
  title: string;
  content: string | null;
  creator_id: string;
  created_at: string;
  last_reply_at: string | null;
  tags: string[];
  pinned: boolean;
  locked: boolean;
  replies: ForumReplyRec[];
}

export interface Forum {
  posts: Map<string, ForumPostRec>;
  /** channel id -> the tags offered there */
  tags: Map<string, string[]>;
}

export const createForum = (): Forum => ({ posts: new Map(), tags: new Map() });

export const MAX_POST_TITLE = 200;
export const MAX_TAG = 20;
export const MAX_TAGS = 5;

/** A tag as the client makes one: trimmed, lower case, runs of white space as "-". */
export function normaliseTag(raw: string): string {
  return raw.trim().toLowerCase().replace(/\s+/g, '-');
}

/** The post's tags from the wire: at most five distinct normalised tags of 20 characters; undefined when malformed. */
export function readTags(v: unknown): string[] | undefined {
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v) || v.some((t) => typeof t !== 'string')) return undefined;
  const tags: string[] = [];
  for (const raw of v as string[]) {
    const tag = normaliseTag(raw);
    if (!tag || tag.length > MAX_TAG) return undefined;
    if (!tags.includes(tag)) tags.push(tag);
  }
  return tags.length > MAX_TAGS ? undefined : tags;
}

/** Pinned first, then the newest. */
export function postsOf(forum: Forum, channelId: string): ForumPostRec[] {
  return [...forum.posts.values()]
    .filter((p) => p.channel_id === channelId)
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
}
