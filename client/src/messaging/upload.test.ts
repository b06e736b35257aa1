import { afterEach, describe, expect, test, vi } from 'vitest';
import { http, HttpResponse } from 'msw';
import toast from 'react-hot-toast';
import { mockService } from '../test/msw';
import { progressPercent, runningUploads, uploadFile } from './upload';

const server = mockService();
const PATH = '/servers/1/channels/7/messages/5/attachments';

afterEach(() => vi.restoreAllMocks());

function spies() {
  return {
    loading: vi.spyOn(toast, 'loading'),
    success: vi.spyOn(toast, 'success'),
    error: vi.spyOn(toast, 'error'),
  };
}

const form = () => {
  const f = new FormData();
  f.append('files', new File(['x'], 'a.txt'));
  return f;
};

describe('upload routine', () => {
  test('below 512 KiB: a plain POST, no toast, the answer returned', async () => {
    server.use(http.post(`/api${PATH}`, () => HttpResponse.json({ attachments: [{ id: '1' }] }, { status: 201 })));
    const t = spies();
    await expect(uploadFile(PATH, form(), 524_287)).resolves.toEqual({ attachments: [{ id: '1' }] });
    expect(t.loading).not.toHaveBeenCalled();
    expect(t.success).not.toHaveBeenCalled();
  });

  test('from 512 KiB: a progress toast from 0% that ends as "Fichier envoyé"', async () => {
    server.use(http.post(`/api${PATH}`, () => HttpResponse.json({}, { status: 201 })));
    const t = spies();
    await uploadFile(PATH, form(), 524_288);
    expect(t.loading).toHaveBeenCalledWith('Envoi du fichier… 0%');
    const id = t.loading.mock.results[0]!.value;
    expect(t.success).toHaveBeenCalledWith('Fichier envoyé', { id });
  });

  test.each([
    [524_288, { error: 'Fichier trop volumineux' }, 'Fichier trop volumineux'],
    [1000, {}, "Échec de l'envoi du fichier"],
  ])('a failure (%i bytes) shows the service error or the fallback and is re-thrown', async (size, body, text) => {
    server.use(http.post(`/api${PATH}`, () => HttpResponse.json(body, { status: 413 })));
    const t = spies();
    await expect(uploadFile(PATH, form(), size)).rejects.toBeTruthy();
    expect(t.error).toHaveBeenCalledWith(text, size >= 524_288 ? { id: t.loading.mock.results[0]!.value } : undefined);
  });

  test('leaving the page asks while any upload runs, and no longer once all have ended', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    server.use(
      http.post(`/api${PATH}`, async () => {
        await gate;
        return HttpResponse.json({});
      }),
    );
    const add = vi.spyOn(window, 'addEventListener');
    const remove = vi.spyOn(window, 'removeEventListener');
    const a = uploadFile(PATH, form(), 10);
    const b = uploadFile(PATH, form(), 10);
    expect(runningUploads()).toBe(2);
    const unloads = (spy: typeof add) => spy.mock.calls.filter(([type]) => type === 'beforeunload');
    expect(unloads(add)).toHaveLength(1);
    const ev = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(ev);
    expect(ev.defaultPrevented).toBe(true);
    release();
    await Promise.all([a, b]);
    expect(runningUploads()).toBe(0);
    expect(unloads(remove)).toHaveLength(1);
    const after = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(after);
    expect(after.defaultPrevented).toBe(false);
  });

  test.each([
    [0, 600, 0],
    [299, 600, 50],
    [600, 600, 100],
    [700, 600, 100],
  ])('progress %i of %i is %i%%', (sent, total, p) => {
    expect(progressPercent(sent, total)).toBe(p);
  });
});
