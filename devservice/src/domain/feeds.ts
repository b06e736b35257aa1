// Feed subscriptions of text channels and the GitHub webhook secrets. Nothing here is ever fetched.
import { fail } from './errors.js';

export const FEED_TYPES = ['rss', 'youtube', 'reddit', 'github'] as const;
export type FeedType = (typeof FEED_TYPES)[number];

export interface FeedRec {
  id: string;
  server_id: string;
  channel_id: string;
  name: string;
  feed_url: string;
  feed_type: FeedType;
  enabled: boolean;
  last_checked_at: string | null;
  created_by: string;
  created_at: string;
  /** demo items posted so far */
  polls: number;
}

export interface Feeds {
  byId: Map<string, FeedRec>;
  /** channel id -> sha-256 of its GitHub secret */
  githubSecrets: Map<string, string>;
  /** the account that posts feed items, and the one that posts GitHub lines, once made */
  authors: Map<'feeds' | 'github', string>;
}

export const createFeeds = (): Feeds => ({ byId: new Map(), githubSecrets: new Map(), authors: new Map() });

export const MAX_FEED_NAME = 100;
export const MAX_FEED_URL = 2048;
export const MIN_SECRET = 16;
export const MAX_SECRET = 256;

export function feedFields(b: Record<string, unknown>): { name: string; feed_url: string; feed_type: FeedType } {
  if (typeof b.name !== 'string' || !b.name.trim()) throw fail(400, 'Nom du flux requis');
  const name = b.name.trim();
  if (name.length > MAX_FEED_NAME) throw fail(400, `Nom trop long (${MAX_FEED_NAME} caractères maximum)`);
  if (typeof b.feed_url !== 'string' || !b.feed_url.trim()) throw fail(400, 'URL du flux requise');
  const feed_url = b.feed_url.trim();
  if (feed_url.length > MAX_FEED_URL) throw fail(400, `URL trop longue (${MAX_FEED_URL} caractères maximum)`);
  let url: URL;
  try {
    url = new URL(feed_url);
  } catch {
    throw fail(400, 'URL du flux invalide (http ou https)');
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !url.hostname) throw fail(400, 'URL du flux invalide (http ou https)');
  const feed_type = b.feed_type ?? 'rss';
  if (!(FEED_TYPES as readonly unknown[]).includes(feed_type)) throw fail(400, 'Type de flux invalide');
  return { name, feed_url, feed_type: feed_type as FeedType };
}

/** A typed or generated secret: 16 to 256 characters once trimmed. */
export function secretField(v: unknown): string {
  const t = typeof v === 'string' ? v.trim() : '';
  if (t.length < MIN_SECRET) throw fail(400, `Secret trop court (${MIN_SECRET} caractères minimum)`);
  if (t.length > MAX_SECRET) throw fail(400, `Secret trop long (${MAX_SECRET} caractères maximum)`);
  return t;
}

export const feedView = (f: FeedRec) => ({
  id: f.id,
  server_id: f.server_id,
  channel_id: f.channel_id,
  name: f.name,
  feed_url: f.feed_url,
  feed_type: f.feed_type,
  enabled: f.enabled,
  last_checked_at: f.last_checked_at,
  created_at: f.created_at,
});

const LABEL: Record<FeedType, string> = { rss: 'RSS', youtube: 'YouTube', reddit: 'Reddit', github: 'GitHub' };

/** The demo item a poll posts: the service never reads the address. */
export const demoItem = (f: FeedRec) => `📰 ${f.name} (${LABEL[f.feed_type]}) — nouvel élément n° ${f.polls} : ${f.feed_url}`;

const obj = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const text = (v: unknown, fallback: string) => (typeof v === 'string' && v.trim() ? v.trim() : fallback);
const firstLine = (v: unknown) => text(v, '').split('\n')[0]!.slice(0, 200);

const ACTIONS: Record<string, string> = {
  opened: 'ouvert',
  closed: 'fermé',
  reopened: 'rouvert',
  edited: 'modifié',
  assigned: 'assigné',
  labeled: 'étiqueté',
  synchronize: 'mis à jour',
  ready_for_review: 'prêt pour relecture',
  deleted: 'supprimé',
};

/** One French line for a GitHub delivery, or null for an event this service does not post. */
export function githubLine(event: string, payload: unknown): string | null {
  const p = obj(payload);
  const repo = text(obj(p.repository).full_name, text(obj(p.repository).name, 'dépôt inconnu'));
  const sender = text(obj(p.sender).login, 'quelqu’un');
  if (event === 'push') {
    const commits = Array.isArray(p.commits) ? p.commits : [];
    const branch = text(p.ref, '').replace(/^refs\/heads\//, '') || 'branche inconnue';
    const who = text(obj(p.pusher).name, sender);
    const n = commits.length;
    const head = n ? ` — ${firstLine(obj(commits[n - 1]).message)}` : '';
    return `📦 ${who} a poussé ${n} commit${n > 1 ? 's' : ''} sur ${branch} de ${repo}${head}`;
  }
  if (event === 'pull_request' || event === 'issues') {
    const item = obj(event === 'pull_request' ? p.pull_request : p.issue);
    const action = text(p.action, 'modifié');
    const verb = event === 'pull_request' && action === 'closed' && item.merged === true ? 'fusionné' : (ACTIONS[action] ?? action);
    const what = event === 'pull_request' ? 'la pull request' : 'l’issue';
    const num = typeof item.number === 'number' ? ` #${item.number}` : '';
    return `${event === 'pull_request' ? '🔀' : '🐛'} ${sender} a ${verb} ${what}${num} « ${text(item.title, 'sans titre')} » sur ${repo}`;
  }
  return null;
}
