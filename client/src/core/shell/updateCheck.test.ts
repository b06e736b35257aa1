import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { UPDATE_INTERVAL_MS, newerVersionServed, startUpdateCheck } from './updateCheck';

const answer = (body: unknown, ok = true) => vi.fn(async () => ({ ok, json: async () => body }) as Response);

describe('update check', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('a different version shows one toast, and no check follows', async () => {
    const fetchImpl = answer({ version: '9.9.9' });
    const onUpdate = vi.fn();
    const stop = startUpdateCheck(onUpdate, fetchImpl);
    await vi.advanceTimersByTimeAsync(UPDATE_INTERVAL_MS);
    expect(onUpdate).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5 * UPDATE_INTERVAL_MS);
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(onUpdate).toHaveBeenCalledTimes(1);
    expect(fetchImpl).toHaveBeenCalledTimes(1);
    stop();
  });

  test('asks past every cache and checks again when the page becomes visible', async () => {
    const fetchImpl = answer({ version: __APP_VERSION__ });
    const stop = startUpdateCheck(vi.fn(), fetchImpl);
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchImpl).toHaveBeenCalledWith(expect.stringMatching(/^\/version\.json/), { cache: 'no-store' });
    stop();
  });

  test.each([
    ['the same version', answer({ version: __APP_VERSION__ })],
    ['a failed answer', answer({ version: '9.9.9' }, false)],
    ['a body without version', answer({})],
    ['a network failure', vi.fn(async () => Promise.reject(new Error('offline')))],
  ])('%s is no update', async (_label, fetchImpl) => {
    expect(await newerVersionServed(fetchImpl as unknown as typeof fetch)).toBe(false);
  });
});
