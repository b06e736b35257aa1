import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, test, vi } from 'vitest';

type Listener = (event: { request?: Request; respondWith?: (r: Promise<Response>) => void; waitUntil?: (p: Promise<unknown>) => void }) => void;

/** Loads public/sw.js against a fake worker scope and cache storage. */
function loadWorker(existingCaches: string[] = []) {
  const listeners: Record<string, Listener> = {};
  const store = new Map<string, Response>();
  const cache = {
    match: vi.fn(async (req: Request) => store.get(req.url)?.clone()),
    put: vi.fn(async (req: Request, res: Response) => void store.set(req.url, res)),
  };
  const caches = {
    keys: vi.fn(async () => existingCaches),
    delete: vi.fn(async () => true),
    open: vi.fn(async () => cache),
  };
  const scope = {
    location: new URL('https://chat.example/'),
    addEventListener: (type: string, fn: Listener) => (listeners[type] = fn),
    skipWaiting: vi.fn(),
    clients: { claim: vi.fn(async () => {}) },
  };
  const network = vi.fn(async () => new Response('from network', { status: 200 }));
  const source = readFileSync(resolve(process.cwd(), 'public/sw.js'), 'utf8');
  new Function('self', 'caches', 'fetch', source)(scope, caches, network);
  return { listeners, scope, caches, cache, network };
}

function fetchEvent(w: ReturnType<typeof loadWorker>, url: string, method = 'GET') {
  let answer: Promise<Response> | undefined;
  w.listeners.fetch!({ request: new Request(url, { method }), respondWith: (r) => (answer = r) });
  return answer;
}

describe('service worker', () => {
  test.each([
    ['https://chat.example/assets/index-abc.js', true],
    ['https://chat.example/icons/icon-192.png', true],
    ['https://chat.example/icon.svg', true],
    ['https://chat.example/', false],
    ['https://chat.example/index.html', false],
    ['https://chat.example/api/users/me', false],
    ['https://chat.example/uploads/a.png', false],
    ['https://chat.example/manifest.json', false],
    ['https://cdn.example/assets/x.js', false],
  ])('%s handled: %s', (url, handled) => {
    expect(fetchEvent(loadWorker(), url) !== undefined).toBe(handled);
  });

  test('POST to an asset path goes to the network untouched', () => {
    expect(fetchEvent(loadWorker(), 'https://chat.example/assets/x.js', 'POST')).toBeUndefined();
  });

  test('an asset is fetched once, then served from the cache', async () => {
    const w = loadWorker();
    expect(await (await fetchEvent(w, 'https://chat.example/assets/a.js'))!.text()).toBe('from network');
    expect(await (await fetchEvent(w, 'https://chat.example/assets/a.js'))!.text()).toBe('from network');
    expect(w.network).toHaveBeenCalledTimes(1);
  });

  test('a failed answer is not cached', async () => {
    const w = loadWorker();
    w.network.mockResolvedValueOnce(new Response('missing', { status: 404 }));
    await fetchEvent(w, 'https://chat.example/assets/gone.js');
    expect(w.cache.put).not.toHaveBeenCalled();
  });

  test('activation deletes every other cache and takes control', async () => {
    const w = loadWorker(['qn-assets-v0', 'qn-assets-v1', 'other']);
    let done: Promise<unknown> | undefined;
    w.listeners.activate!({ waitUntil: (p) => (done = p) });
    await done;
    expect(w.caches.delete.mock.calls.map((c: unknown[]) => c[0])).toEqual(['qn-assets-v0', 'other']);
    expect(w.scope.clients.claim).toHaveBeenCalled();
  });
});
