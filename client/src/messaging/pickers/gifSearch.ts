// The GIF picker's requests to Tenor: one debounce timer, a cancellable first page, further pages appended.

export const TENOR_BASE = 'https://tenor.googleapis.com/v2';
export const GIF_PAGE = 20;
export const GIF_DEBOUNCE_MS = 500;

export interface GifItem {
  id: string;
  /** the full GIF, or null for a demo tile */
  url: string | null;
  preview: string | null;
  title: string;
  /** demo tiles show an emoji instead of a picture */
  emoji?: string;
}

export const DEMO_GIFS: GifItem[] = [
  ['😀', 'Heureux'],
  ['😂', 'Rire'],
  ['😍', 'Amour'],
  ['🔥', 'Feu'],
  ['🎉', 'Fête'],
  ['👍', 'OK'],
  ['😎', 'Cool'],
  ['🤔', 'Hmm'],
  ['😭', 'Pleurs'],
  ['🚀', 'Fusée'],
].map(([emoji, word], i) => ({ id: `demo-${i}`, url: null, preview: null, emoji, title: `${emoji} ${word}` }));

/** What choosing a tile hands over: the GIF's URL, or the title of a tile without one. */
export const gifValue = (item: GifItem) => item.url ?? item.title;

export interface GifState {
  query: string;
  items: GifItem[];
  loading: boolean;
  loadingMore: boolean;
  demo: boolean;
  /** Tenor's `next`, when the last page was full */
  next: string;
}

const httpUrl = (v: unknown): string | null => (typeof v === 'string' && /^https?:\/\/\S+$/i.test(v) ? v : null);

/** Tenor's results as the picker keeps them; only http(s) URLs are used, an item without any is dropped. */
export function parseTenor(body: unknown): { items: GifItem[]; next: string; count: number } {
  const b = (body ?? {}) as { results?: unknown; next?: unknown };
  const results = Array.isArray(b.results) ? (b.results as Record<string, unknown>[]) : [];
  const items: GifItem[] = [];
  for (const r of results) {
    const media = (r?.media_formats ?? {}) as Record<string, { url?: unknown } | undefined>;
    const gif = httpUrl(media.gif?.url);
    const tiny = httpUrl(media.tinygif?.url);
    const nano = httpUrl(media.nanogif?.url);
    const url = gif ?? tiny;
    const preview = tiny ?? nano ?? gif;
    if (!url || !preview) continue;
    items.push({ id: String(r.id ?? items.length), url, preview, title: typeof r.title === 'string' ? r.title : '' });
  }
  return { items, next: typeof b.next === 'string' ? b.next : '', count: results.length };
}

export function tenorUrl(key: string, query: string, pos?: string, base = TENOR_BASE): string {
  const tail = `key=${encodeURIComponent(key)}&limit=${GIF_PAGE}&media_filter=gif${pos ? `&pos=${encodeURIComponent(pos)}` : ''}`;
  return query ? `${base}/search?q=${encodeURIComponent(query)}&${tail}` : `${base}/featured?${tail}`;
}

interface Deps {
  key: string;
  fetch: typeof fetch;
  onChange: (s: GifState) => void;
  base?: string;
}

/** One picker's search. Without a key it stays in demo mode and asks nothing. */
export function createGifSearch({ key, fetch: doFetch, onChange, base = TENOR_BASE }: Deps) {
  let state: GifState = { query: '', items: [], loading: false, loadingMore: false, demo: false, next: '' };
  let timer: ReturnType<typeof setTimeout> | undefined;
  let running: AbortController | undefined;
  let generation = 0;
  const set = (change: Partial<GifState>) => {
    state = { ...state, ...change };
    onChange(state);
  };

  const firstPage = async (query: string) => {
    running?.abort();
    if (!key) {
      set({ query, items: DEMO_GIFS, loading: false, demo: true, next: '' });
      return;
    }
    const ctrl = new AbortController();
    running = ctrl;
    const mine = ++generation;
    set({ query, items: [], loading: true, loadingMore: false, demo: false, next: '' });
    try {
      const res = await doFetch(tenorUrl(key, query, undefined, base), { signal: ctrl.signal });
      if (!res.ok) throw new Error(String(res.status));
      const page = parseTenor(await res.json());
      if (ctrl.signal.aborted) return;
      set({ items: page.items, loading: false, next: page.count >= GIF_PAGE ? page.next : '' });
    } catch {
      // a cancelled request changes nothing; any other failure is demo mode, without a toast
      if (ctrl.signal.aborted || mine !== generation) return;
      set({ items: DEMO_GIFS, loading: false, demo: true, next: '' });
    }
  };

  return {
    get state() {
      return state;
    },
    start() {
      void firstPage('');
    },
    /** The text of the field: applied 500 ms after the last change. */
    type(text: string) {
      clearTimeout(timer);
      timer = setTimeout(() => void firstPage(text.trim()), GIF_DEBOUNCE_MS);
    },
    /** Called near the end of the list: the next page, when the last one was full and said there is one. */
    async more() {
      if (state.loading || state.loadingMore || state.demo || !state.next) return;
      const mine = generation;
      set({ loadingMore: true });
      try {
        const res = await doFetch(tenorUrl(key, state.query, state.next, base));
        if (!res.ok) throw new Error(String(res.status));
        const page = parseTenor(await res.json());
        if (mine !== generation) return;
        set({ items: [...state.items, ...page.items], loadingMore: false, next: page.count >= GIF_PAGE ? page.next : '' });
      } catch {
        // the list stays as it is
        if (mine === generation) set({ loadingMore: false });
      }
    },
    dispose() {
      clearTimeout(timer);
      running?.abort();
      generation += 1;
    },
  };
}
