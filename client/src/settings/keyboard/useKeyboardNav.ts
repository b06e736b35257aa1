import { useCallback, useEffect, useState } from 'react';

/** Arrow keys move an active row through a list, Enter opens it, Escape clears it. */
export function useKeyboardNav<T>(items: readonly T[], onActivate: (item: T) => void, enabled = true) {
  const [index, setIndex] = useState(-1);
  const count = items.length;

  useEffect(() => setIndex(-1), [count, enabled]);

  const onKeyDown = useCallback(
    (e: Pick<KeyboardEvent, 'key' | 'preventDefault'>) => {
      if (!enabled || count === 0) return;
      if (e.key === 'ArrowDown') {
        e.preventDefault();
        setIndex((i) => (i + 1) % count);
      } else if (e.key === 'ArrowUp') {
        e.preventDefault();
        setIndex((i) => (i <= 0 ? count - 1 : i - 1));
      } else if (e.key === 'Enter') {
        if (index >= 0 && index < count) {
          e.preventDefault();
          onActivate(items[index]!);
        }
      } else if (e.key === 'Escape') {
        setIndex(-1);
      }
    },
    [enabled, count, index, items, onActivate],
  );

  return { index, setIndex, onKeyDown };
}
