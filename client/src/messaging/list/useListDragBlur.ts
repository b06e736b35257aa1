import { useRef } from 'react';
import { listDragBlurs } from '../../core/preferences/layout';

/** Scrolling the list by touch puts the on-screen keyboard away: a focused text area loses the focus. */
export function useListDragBlur() {
  const start = useRef<{ x: number; y: number } | null>(null);
  return {
    onTouchStart: (e: React.TouchEvent) => {
      const t = e.touches[0];
      start.current = t ? { x: t.clientX, y: t.clientY } : null;
    },
    onTouchMove: (e: React.TouchEvent) => {
      const s = start.current;
      const t = e.touches[0];
      if (!s || !t || !listDragBlurs(t.clientX - s.x, t.clientY - s.y)) return;
      start.current = null;
      const el = document.activeElement;
      if (el instanceof HTMLTextAreaElement) el.blur();
    },
  };
}
