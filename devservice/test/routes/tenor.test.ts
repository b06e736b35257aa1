import { describe, expect, test } from 'vitest';
import { service } from '../helpers.js';

type Item = { id: string; title: string; media_formats: Record<string, { url: string }> };

describe('Tenor stand-in', () => {
  test('featured pages of 20 follow `next` to the end; each item has the three renditions, served as GIFs', async () => {
    const s = await service();
    const ids: string[] = [];
    let pos = '';
    let pages = 0;
    do {
      const r = await s.call('GET', `/tenor/v2/featured?key=k&limit=20&media_filter=gif${pos ? `&pos=${pos}` : ''}`);
      expect(r.status).toBe(200);
      expect((r.res as { headers: Record<string, unknown> }).headers['access-control-allow-origin']).toBe('*');
      const results = r.json.results as Item[];
      ids.push(...results.map((it) => it.id));
      pos = r.json.next as string;
      pages += 1;
    } while (pos);
    expect(pages).toBe(3);
    expect(new Set(ids).size).toBe(45);
    const first = ((await s.call('GET', '/tenor/v2/featured?key=k&limit=20')).json.results as Item[])[0]!;
    for (const kind of ['gif', 'tinygif', 'nanogif']) {
      const url = new URL(first.media_formats[kind]!.url);
      expect(url.protocol).toBe('http:');
      const img = await s.app.inject({ method: 'GET', url: url.pathname });
      expect(img.headers['content-type']).toBe('image/gif');
      expect(img.rawPayload.subarray(0, 6).toString('latin1')).toBe('GIF89a');
    }
  });

  test.each([
    ['chat', 5, ''],
    ['FETE', 5, ''],
    ['zzz', 0, ''],
  ])('search %j finds %i', async (q, n, next) => {
    const s = await service();
    const r = await s.call('GET', `/tenor/v2/search?q=${encodeURIComponent(q)}&key=k&limit=20&media_filter=gif`);
    expect(r.json.results).toHaveLength(n);
    expect(r.json.next).toBe(next);
  });

  test('without a key, or without the control API, it does not answer', async () => {
    const s = await service();
    expect((await s.call('GET', '/tenor/v2/featured?limit=20')).status).toBe(400);
    const closed = await service({ control: false });
    expect((await closed.call('GET', '/tenor/v2/featured?key=k')).status).toBe(404);
  });
});
