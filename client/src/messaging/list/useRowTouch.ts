import { useRef, useState } from 'react';
import type { Message } from '../messageStore';
import type { RowActions } from './MessageRow';

/** How far a horizontal drag slides the row, or null when the drag does not count as one. */
export function swipeOffset(dx: number, dy: number): number | null {
  return dx > 10 && Math.abs(dy) < 1.5 * dx ? Math.min(0.45 * dx, 56) : null;
}
export const swipeReplies = (dx: number, dy: number) => dx > 60 && Math.abs(dy) < 80;

/** Swipe right to reply, double tap for ❤️, hold 500 ms for the menu. */
export function useRowTouch(message: Message, actions: RowActions) {
  const [slide, setSlide] = useState(0);
  const start = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  const hold = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastTap = useRef(0);
  const cancelHold = () => {
    if (hold.current) clearTimeout(hold.current);
    hold.current = null;
  };
  return {
    slide,
    handlers: {
      onTouchStart: (e: React.TouchEvent) => {
        const t = e.touches[0];
        if (!t || e.touches.length > 1) return;
        start.current = { x: t.clientX, y: t.clientY, moved: false };
        cancelHold();
        const { clientX, clientY } = t;
        hold.current = setTimeout(() => {
          hold.current = null;
          start.current = null;
          navigator.vibrate?.(20);
          actions.openMenu(message.id, clientX, clientY);
        }, 500);
      },
      onTouchMove: (e: React.TouchEvent) => {
        const s = start.current;
        const t = e.touches[0];
        if (!s || !t) return;
        const dx = t.clientX - s.x;
        const dy = t.clientY - s.y;
        if (Math.abs(dx) >= 10 || Math.abs(dy) >= 10) {
          s.moved = true;
          cancelHold();
        }
        const off = swipeOffset(dx, dy);
        if (off !== null && actions.reply) setSlide(off);
      },
      onTouchEnd: (e: React.TouchEvent) => {
        cancelHold();
        const s = start.current;
        start.current = null;
        setSlide(0);
        const t = e.changedTouches[0];
        if (!s || !t) return;
        const dx = t.clientX - s.x;
        const dy = t.clientY - s.y;
        if (swipeReplies(dx, dy) && actions.reply) {
          navigator.vibrate?.(30);
          actions.reply(message);
          return;
        }
        if (s.moved || Math.abs(dx) >= 10 || Math.abs(dy) >= 10) return;
        const now = Date.now();
        if (now - lastTap.current < 300) {
          lastTap.current = 0;
          navigator.vibrate?.(15);
          actions.toggleReaction(message.id, '❤️');
        } else lastTap.current = now;
      },
      onTouchCancel: () => {
        cancelHold();
        start.current = null;
        setSlide(0);
      },
    },
  };
}
