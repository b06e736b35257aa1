import { useRef } from 'react';

/** A touch held 500 ms (vibrating 20 ms where supported); ending, cancelling or moving the touch cancels it. */
export function useLongPress(onHold: (x: number, y: number) => void) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  return {
    onTouchStart: (e: React.TouchEvent) => {
      const t = e.touches[0];
      if (!t) return;
      const { clientX, clientY } = t;
      cancel();
      timer.current = setTimeout(() => {
        timer.current = null;
        navigator.vibrate?.(20);
        onHold(clientX, clientY);
      }, 500);
    },
    onTouchEnd: cancel,
    onTouchCancel: cancel,
    onTouchMove: cancel,
  };
}
