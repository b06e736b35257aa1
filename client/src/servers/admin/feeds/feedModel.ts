export type FeedType = 'rss' | 'youtube' | 'reddit' | 'github';

export const FEED_TYPES: [FeedType, string][] = [
  ['rss', 'RSS'],
  ['youtube', 'YouTube'],
  ['reddit', 'Reddit'],
  ['github', 'GitHub'],
];

export const feedTypeLabel = (type: string) => FEED_TYPES.find(([t]) => t === type)?.[1] ?? type;

export interface Feed {
  id: string;
  name: string;
  feed_url: string;
  feed_type: string;
  enabled: boolean;
  last_checked_at: string | null;
}

export const feedKeys = {
  feeds: (serverId: string, channelId: string) => ['feeds', serverId, channelId] as const,
};

export const canAddFeed = (name: string, url: string) => name.trim() !== '' && url.trim().startsWith('http');

/** The finder page's address, shown only when it is a web address. */
export function finderUrl(raw: string): string | null {
  const url = raw.trim();
  return /^https?:\/\/\S+$/i.test(url) ? url : null;
}

export const SECRET_BYTES = 24;
export const MIN_SECRET_LENGTH = 16;

/** 24 bytes from the platform's cryptographic source, as 48 lower-case hexadecimal characters. */
export function generateSecret(fill: (bytes: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b)): string {
  const bytes = fill(new Uint8Array(SECRET_BYTES));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export const secretUsable = (text: string) => text.trim().length >= MIN_SECRET_LENGTH;

/** The address GitHub posts to; the secret is encoded so a typed one cannot break the query. */
export const githubWebhookUrl = (origin: string, channelId: string, secret: string) =>
  `${origin}/api/github-webhook/${encodeURIComponent(channelId)}?token=${encodeURIComponent(secret)}`;
