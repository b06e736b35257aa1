import { useRef } from 'react';
import { panelSwipeCloses } from '../core/preferences/layout';

/** Touch handlers that close a side panel on a rightward swipe. */
export function usePanelSwipe(onClose: () => void) {
  const start = useRef<{ x: number; y: number } | null>(null);
  return {
    onTouchStart: (e: React.TouchEvent) => {
      const t = e.touches[0];
      start.current = t && e.touches.length === 1 ? { x: t.clientX, y: t.clientY } : null;
    },
    onTouchEnd: (e: React.TouchEvent) => {
      const s = start.current;
      const t = e.changedTouches[0];
      start.current = null;
      if (s && t && panelSwipeCloses(t.clientX - s.x, t.clientY - s.y)) onClose();
    },
    onTouchCancel: () => {
      start.current = null;
    },
  };
}
