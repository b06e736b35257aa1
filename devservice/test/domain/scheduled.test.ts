import { afterEach, describe, expect, test, vi } from 'vitest';
import { runAt } from '../../src/domain/scheduled.js';

afterEach(() => {
  vi.useRealTimers();
});

describe('runAt', () => {
  test('runAt reaches a time beyond the longest single timer', () => {
    vi.useFakeTimers({ now: 0 });
    const fn = vi.fn();
    runAt(40 * 86_400_000, fn);
    vi.advanceTimersByTime(39 * 86_400_000);
    expect(fn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(86_400_000);
    expect(fn).toHaveBeenCalledTimes(1);
  });
});
