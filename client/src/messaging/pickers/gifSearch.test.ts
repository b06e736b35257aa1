import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DEMO_GIFS, createGifSearch, gifValue, parseTenor, tenorUrl, type GifState } from './gifSearch';

const item = (i: number, over: Record<string, unknown> = {}) => ({
  id: `g${i}`,
  title: `gif ${i}`,
  media_formats: {
    gif: { url: `https://media.test/${i}.gif` },
    tinygif: { url: `https://media.test/${i}-tiny.gif` },
    nanogif: { url: `https://media.test/${i}-nano.gif` },
  },
  ...over,
});
const page = (from: number, n: number, next: string) => ({ results: Array.from({ length: n }, (_, i) => item(from + i)), next });

/** A fetch whose answers the test releases one by one, recording each URL and whether it was aborted. */
function fakeTenor() {
  const calls: { url: string; signal?: AbortSignal; answer: (body: unknown, status?: number) => void; fail: () => void }[] = [];
  const fetch = vi.fn((url: string, init?: RequestInit) => {
    return new Promise<Response>((resolve, reject) => {
      const signal = init?.signal ?? undefined;
      signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      calls.push({
        url,
        signal,
        answer: (body, status = 200) => resolve(new Response(JSON.stringify(body), { status })),
        fail: () => reject(new TypeError('Failed to fetch')),
      });
    });
  });
  return { calls, fetch: fetch as unknown as typeof globalThis.fetch };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

function started(key = 'k') {
  const tenor = fakeTenor();
  const states: GifState[] = [];
  const search = createGifSearch({ key, fetch: tenor.fetch, onChange: (s) => states.push(s) });
  search.start();
  return { ...tenor, search, states };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('GIF search', () => {
  test('the trending list first, then one search 500 ms after the last key', async () => {
    const { calls, search } = started();
    expect(calls.map((c) => c.url)).toEqual(['https://tenor.googleapis.com/v2/featured?key=k&limit=20&media_filter=gif']);
    calls[0]!.answer(page(0, 20, '20'));
    await settle();
    for (const text of ['c', 'ch', 'cha', 'chat ']) {
      search.type(text);
      await vi.advanceTimersByTimeAsync(300);
    }
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(199);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.map((c) => c.url).slice(1)).toEqual(['https://tenor.googleapis.com/v2/search?q=chat&key=k&limit=20&media_filter=gif']);
  });

  test('a new query aborts the running first page, whose late answer changes nothing', async () => {
    const { calls, search } = started();
    search.type('chat');
    await vi.advanceTimersByTimeAsync(500);
    expect(calls[0]!.signal?.aborted).toBe(true);
    search.type('chien');
    await vi.advanceTimersByTimeAsync(500);
    expect(calls[1]!.signal?.aborted).toBe(true);
    calls[2]!.answer(page(100, 3, ''));
    await settle();
    calls[1]!.answer(page(0, 20, '20'));
    calls[0]!.fail();
    await settle();
    expect(search.state).toMatchObject({ query: 'chien', demo: false, loading: false });
    expect(search.state.items.map((i) => i.id)).toEqual(['g100', 'g101', 'g102']);
  });

  test('a failed first page is demo mode with ten tiles; "🔥 Feu" hands over its title', async () => {
    for (const failure of ['network', 'status'] as const) {
      const { calls, search } = started();
      if (failure === 'network') calls[0]!.fail();
      else calls[0]!.answer({ error: { code: 400 } }, 400);
      await settle();
      expect(search.state.demo).toBe(true);
      expect(search.state.items).toHaveLength(10);
      const feu = search.state.items.find((i) => i.title === '🔥 Feu')!;
      expect(gifValue(feu)).toBe('🔥 Feu');
    }
  });

  test('without a key: demo mode at once, nothing asked', async () => {
    const { calls, search } = started('');
    search.type('chat');
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toEqual([]);
    expect(search.state.items).toEqual(DEMO_GIFS);
  });

  test('further pages only after a full page with `next`; a failed one keeps the list', async () => {
    const { calls, search } = started();
    calls[0]!.answer(page(0, 20, '20'));
    await settle();
    void search.more();
    expect(calls[1]!.url).toBe('https://tenor.googleapis.com/v2/featured?key=k&limit=20&media_filter=gif&pos=20');
    calls[1]!.fail();
    await settle();
    expect(search.state.items).toHaveLength(20);
    expect(search.state.loadingMore).toBe(false);
    void search.more();
    calls[2]!.answer(page(20, 19, '39'));
    await settle();
    expect(search.state.items).toHaveLength(39);
    // 19 items: no further page, even with a `next`
    await search.more();
    expect(calls).toHaveLength(3);
  });

  test('nineteen items on the first page ask for nothing more', async () => {
    const { calls, search } = started();
    calls[0]!.answer(page(0, 19, '19'));
    await settle();
    await search.more();
    expect(calls).toHaveLength(1);
  });
});

describe('Tenor answers', () => {
  test('preview falls back from tinygif to nanogif to gif; the chosen URL from gif to tinygif; only http(s)', () => {
    const { items } = parseTenor({
      results: [
        item(1),
        item(2, { media_formats: { gif: { url: 'https://m.test/2.gif' }, nanogif: { url: 'https://m.test/2n.gif' } } }),
        item(3, { media_formats: { tinygif: { url: 'https://m.test/3t.gif' } } }),
        item(4, { media_formats: { gif: { url: 'javascript:alert(1)' }, tinygif: { url: 'data:image/gif;base64,AA' } } }),
        item(5, { media_formats: { gif: { url: 'javascript:alert(1)' }, tinygif: { url: 'https://m.test/5t.gif' } } }),
        null,
      ],
      next: 'x',
    });
    expect(items.map((i) => [i.id, i.url, i.preview])).toEqual([
      ['g1', 'https://media.test/1.gif', 'https://media.test/1-tiny.gif'],
      ['g2', 'https://m.test/2.gif', 'https://m.test/2n.gif'],
      ['g3', 'https://m.test/3t.gif', 'https://m.test/3t.gif'],
      ['g5', 'https://m.test/5t.gif', 'https://m.test/5t.gif'],
    ]);
  });

  test('the query is percent-encoded', () => {
    expect(tenorUrl('k&x', 'chat & chien', 'a b')).toBe('https://tenor.googleapis.com/v2/search?q=chat%20%26%20chien&key=k%26x&limit=20&media_filter=gif&pos=a%20b');
  });
});
