import { act, renderHook } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { useKeyboardNav } from './useKeyboardNav';

const key = (k: string) => ({ key: k, preventDefault: vi.fn() });

describe('useKeyboardNav', () => {
  test.each([
    ['down from the start', ['ArrowDown'], 0],
    ['up from the start goes to the last', ['ArrowUp'], 2],
    ['down wraps', ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'], 0],
    ['up from the first goes to the last', ['ArrowDown', 'ArrowUp'], 2],
    ['up moves back', ['ArrowUp', 'ArrowUp'], 1],
    ['Escape resets', ['ArrowDown', 'ArrowDown', 'Escape'], -1],
  ])('%s', (_name, keys, index) => {
    const { result } = renderHook(() => useKeyboardNav(['a', 'b', 'c'], () => {}));
    for (const k of keys) act(() => result.current.onKeyDown(key(k)));
    expect(result.current.index).toBe(index);
  });

  test('Enter opens the active item only once one is active, preventing the default then', () => {
    const open = vi.fn();
    const { result } = renderHook(() => useKeyboardNav(['a', 'b'], open));
    const idle = key('Enter');
    act(() => result.current.onKeyDown(idle));
    expect(open).not.toHaveBeenCalled();
    expect(idle.preventDefault).not.toHaveBeenCalled();
    act(() => result.current.onKeyDown(key('ArrowUp')));
    const enter = key('Enter');
    act(() => result.current.onKeyDown(enter));
    expect(open).toHaveBeenCalledWith('b');
    expect(enter.preventDefault).toHaveBeenCalled();
  });

  test('a new item count or enabled flag resets the index; disabled or empty ignores keys', () => {
    const { result, rerender } = renderHook(({ items, on }) => useKeyboardNav(items, () => {}, on), {
      initialProps: { items: ['a', 'b', 'c'], on: true },
    });
    act(() => result.current.onKeyDown(key('ArrowDown')));
    rerender({ items: ['x', 'y', 'z'], on: true });
    expect(result.current.index).toBe(0);
    rerender({ items: ['a', 'b'], on: true });
    expect(result.current.index).toBe(-1);
    rerender({ items: ['a', 'b'], on: false });
    const down = key('ArrowDown');
    act(() => result.current.onKeyDown(down));
    expect(result.current.index).toBe(-1);
    expect(down.preventDefault).not.toHaveBeenCalled();
    rerender({ items: [], on: true });
    act(() => result.current.onKeyDown(key('ArrowDown')));
    expect(result.current.index).toBe(-1);
  });
});
