import { useEffect, useRef } from 'react';

/**
 * While `active`, Escape closes a panel; in a text field it first leaves the field, so a second Escape closes.
 * An Escape someone else already handled (a dialog, a menu) is left alone.
 */
export function useEscapeToClose(active: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const el = document.activeElement as HTMLElement | null;
      if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA')) return el.blur();
      closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}
