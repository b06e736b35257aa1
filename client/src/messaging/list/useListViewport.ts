import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import type { Message } from '../messageStore';
import { captureAnchor, restoreAnchor, type Anchor } from './anchor';
import { firstUnreadId } from './listModel';
import {
  WHOLE,
  beforeOlderPage,
  followEnd,
  revealAbove,
  revealBelow,
  sameWindow,
  tailWindow,
  windowAround,
  windowRange,
  type ListWindow,
} from './listWindow';

/** Saved scroll offsets per channel (with the rows drawn then), for the application's life. */
const savedOffsets = new Map<string, { top: number; win: ListWindow }>();

const typingInField = (el: Element | null) =>
  !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || (el as HTMLElement).isContentEditable);

interface Options {
  channelId: string;
  messages: Message[];
  /** the message to bring into view and flash, once rows exist */
  highlightId: string | null;
  /** asks the host for an older page; true when one came */
  onLoadMore: () => Promise<boolean>;
}

/**
 * Where the reader is in one channel's list, for the list's life: the first position (the first unread message,
 * the highlighted one, the saved place or the end), which loaded rows are drawn, following new messages at the
 * bottom, keeping the row being read in place when rows change above it, older pages at the top, and the keys.
 */
export function useListViewport({ channelId, messages, highlightId, onLoadMore }: Options) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const rowsRef = useRef<HTMLDivElement>(null);
  // Read while rendering, before the host marks the channel read.
  const [unreadAtOpen] = useState(() => useUnreadStore.getState().counts[channelId] ?? 0);
  const [firstUnread, setFirstUnread] = useState<string | null>(null);
  const [win, setWin] = useState<ListWindow>(WHOLE);
  const started = useRef(false);
  const initialDone = useRef(false);
  const [initialScrolled, setInitialScrolled] = useState(false);
  const atBottom = useRef(true);
  const [showJump, setShowJump] = useState(false);
  const [newCount, setNewCount] = useState(0);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const loadingRef = useRef(false);
  // The row the reader looks at when the drawn rows change above it, and where it stood.
  const pendingAnchor = useRef<Anchor | null>(null);
  const pendingEnd = useRef(false);
  // A smooth trip down to the newest row is under way: rows growing meanwhile must not stop it short.
  const seekingEnd = useRef(false);
  const pendingFlash = useRef<string | null>(null);
  // Where the reader is, as of the last scroll.
  const reading = useRef<Anchor | null>(null);
  const [floatingDay, setFloatingDay] = useState<string | null>(null);
  const floatTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const lastId = useRef<string | undefined>(undefined);

  // As soon as messages are there: the first unread one, and the rows to draw around where the reader lands.
  let shown = win;
  if (!started.current && messages.length > 0) {
    started.current = true;
    const unreadId = firstUnreadId(messages, unreadAtOpen);
    if (unreadId !== firstUnread) setFirstUnread(unreadId);
    const saved = savedOffsets.get(channelId);
    const target = highlightId && messages.some((m) => m.id === highlightId) ? highlightId : unreadId;
    shown =
      target || !saved || highlightId || unreadAtOpen > 0
        ? windowAround(messages, target)
        : saved.win.startId === null || messages.some((m) => m.id === saved.win.startId)
          ? saved.win
          : tailWindow(messages);
    setWin(shown);
  }
  const { start, end } = windowRange(messages, shown);

  const loadMore = useRef(onLoadMore);
  loadMore.current = onLoadMore;
  const messagesRef = useRef(messages);
  messagesRef.current = messages;
  const winRef = useRef(shown);
  winRef.current = shown;
  const rangeRef = useRef({ start, end, len: messages.length });
  rangeRef.current = { start, end, len: messages.length };

  /** Changes the drawn rows; false when they stay the same. */
  const drawWindow = useCallback((next: ListWindow) => {
    if (sameWindow(next, winRef.current)) return false;
    winRef.current = next;
    setWin(next);
    return true;
  }, []);

  /** Changes the drawn rows and keeps the row being read where it is. */
  const moveWindow = useCallback(
    (next: ListWindow | null) => {
      const el = scrollRef.current;
      if (!next || sameWindow(next, winRef.current)) return;
      if (el && pendingAnchor.current === null) pendingAnchor.current = captureAnchor(el);
      drawWindow(next);
    },
    [drawWindow],
  );

  const scrollToEnd = useCallback((smooth: boolean) => {
    const el = scrollRef.current;
    if (!el) return;
    const { end: e, len } = rangeRef.current;
    if (e < len) {
      // The newest rows aren't drawn: draw them, then go down once they are.
      pendingEnd.current = true;
      drawWindow(tailWindow(messagesRef.current));
      return;
    }
    if (smooth && typeof el.scrollTo === 'function') {
      seekingEnd.current = true;
      el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    } else el.scrollTop = el.scrollHeight;
  }, [drawWindow]);

  /** Down to the newest message, which counts them all as seen. */
  const jumpToEnd = useCallback(() => {
    scrollToEnd(true);
    setNewCount(0);
  }, [scrollToEnd]);

  const flashRow = useCallback((id: string) => {
    const row = document.getElementById(`msg-${id}`);
    if (!row) {
      // Loaded but not drawn: draw the rows around it first.
      if (!messagesRef.current.some((m) => m.id === id)) return false;
      pendingFlash.current = id;
      drawWindow(windowAround(messagesRef.current, id));
      return true;
    }
    row.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    setFlash(id);
    setTimeout(() => setFlash((f) => (f === id ? null : f)), 2000);
    return true;
  }, [drawWindow]);

  // Initial position, then following new messages and keeping the place when rows come in above.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el || messages.length === 0) return;
    if (!initialDone.current) {
      initialDone.current = true;
      setInitialScrolled(true);
      lastId.current = messages.at(-1)?.id;
      const marker = firstUnread ? document.getElementById(`msg-${firstUnread}`) : null;
      const saved = savedOffsets.get(channelId);
      if (marker && !highlightId) {
        el.scrollTop = marker.offsetTop - el.clientHeight / 2;
        const d = el.scrollHeight - el.scrollTop - el.clientHeight;
        atBottom.current = d < 60 && end === messages.length;
        setShowJump(d > 200 || end < messages.length);
      } else if (saved !== undefined && !highlightId && unreadAtOpen === 0) {
        el.scrollTop = saved.top;
        atBottom.current = false;
        setShowJump(true);
      } else scrollToEnd(false);
      return;
    }
    if (pendingAnchor.current !== null) {
      restoreAnchor(el, pendingAnchor.current);
      // While an older page is on its way the place is kept on every commit until it has arrived.
      if (!loadingRef.current) pendingAnchor.current = null;
    }
    if (pendingEnd.current && end === messages.length) {
      pendingEnd.current = false;
      el.scrollTop = el.scrollHeight;
    }
    if (pendingFlash.current !== null) {
      const id = pendingFlash.current;
      pendingFlash.current = null;
      if (document.getElementById(`msg-${id}`)) flashRow(id);
    }
    const last = messages.at(-1)?.id;
    if (last !== lastId.current) {
      lastId.current = last;
      if (atBottom.current) {
        if (drawWindow(followEnd(messages, winRef.current))) pendingEnd.current = true;
        else scrollToEnd(true);
        setNewCount(0);
      } else setNewCount((n) => n + 1);
    }
  }, [messages, win, channelId, firstUnread, highlightId, unreadAtOpen, end, scrollToEnd, flashRow, drawWindow]);

  const onScroll = useCallback(() => {
    const el = scrollRef.current;
    if (!el) return;
    const { start: s, end: e, len } = rangeRef.current;
    const d = el.scrollHeight - el.scrollTop - el.clientHeight;
    if (d < 1) seekingEnd.current = false;
    reading.current = captureAnchor(el);
    atBottom.current = d < 60 && e === len;
    setShowJump(d > 200 || e < len);
    if (d < 60 && e === len) setNewCount(0);
    if (!initialDone.current) return;
    if (d > 200 || e < len) savedOffsets.set(channelId, { top: el.scrollTop, win: winRef.current });
    else savedOffsets.delete(channelId);
    const top = el.getBoundingClientRect().top + 8;
    let label: string | null = null;
    for (const sep of el.querySelectorAll<HTMLElement>('[data-date-label]')) {
      if (sep.getBoundingClientRect().top < top) label = sep.dataset.dateLabel ?? null;
      else break;
    }
    setFloatingDay(label);
    if (floatTimer.current) clearTimeout(floatTimer.current);
    floatTimer.current = setTimeout(() => setFloatingDay(null), 1200);

    // Loaded rows not drawn yet come first; the host is asked for older pages only above the first loaded row.
    if (e < len && d < el.clientHeight) moveWindow(revealBelow(messagesRef.current, winRef.current));
    if (el.scrollTop >= 80 || loadingRef.current) return;
    if (s > 0) {
      moveWindow(revealAbove(messagesRef.current, winRef.current));
      return;
    }
    loadingRef.current = true;
    setLoadingOlder(true);
    pendingAnchor.current = captureAnchor(el);
    drawWindow(beforeOlderPage(messagesRef.current, winRef.current));
    loadMore
      .current()
      .catch(() => false)
      .then((added) => {
        loadingRef.current = false;
        setLoadingOlder(false);
        if (!added) {
          pendingAnchor.current = null;
          return;
        }
        // The layout effect normally restores the place; this catches a render that came later.
        requestAnimationFrame(() => {
          if (pendingAnchor.current === null) return;
          restoreAnchor(el, pendingAnchor.current);
          pendingAnchor.current = null;
        });
      });
  }, [channelId, moveWindow, drawWindow]);

  useEffect(() => () => void (floatTimer.current && clearTimeout(floatTimer.current)), []);

  // Rows grow after they are drawn (highlighted code, images, link previews) and the window can shrink:
  // a reader at the bottom stays there, and one further up keeps the row being read in place.
  useEffect(() => {
    const el = scrollRef.current;
    const rows = rowsRef.current;
    if (!el || !rows || typeof ResizeObserver === 'undefined') return;
    const keep = () => {
      if (!initialDone.current || pendingAnchor.current !== null || pendingEnd.current) return;
      if (seekingEnd.current) {
        el.scrollTo?.({ top: el.scrollHeight, behavior: 'smooth' });
        return;
      }
      if (atBottom.current) {
        if (el.scrollHeight - el.scrollTop - el.clientHeight >= 0.5) el.scrollTop = el.scrollHeight;
      } else if (reading.current) restoreAnchor(el, reading.current);
    };
    const observer = new ResizeObserver(keep);
    observer.observe(rows);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // Highlight: the host's id or the `msg` parameter, once rows exist.
  const hasRows = messages.length > 0;
  useEffect(() => {
    if (!highlightId || !hasRows) return;
    const t = setTimeout(() => flashRow(highlightId), 300);
    return () => clearTimeout(t);
  }, [highlightId, hasRows, flashRow]);

  // The reader taking the wheel (or a finger, or a key) ends a trip down that is still under way.
  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const stop = () => void (seekingEnd.current = false);
    el.addEventListener('wheel', stop, { passive: true });
    el.addEventListener('touchstart', stop, { passive: true });
    return () => {
      el.removeEventListener('wheel', stop);
      el.removeEventListener('touchstart', stop);
    };
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey || typingInField(document.activeElement)) return;
      const el = scrollRef.current;
      if (!el) return;
      const by = (top: number) => el.scrollBy?.({ top, behavior: 'smooth' });
      if (e.key !== 'End') seekingEnd.current = false;
      if (e.key === 'End') jumpToEnd();
      else if (e.key === 'Home') el.scrollTo?.({ top: 0, behavior: 'smooth' });
      else if (e.key === 'PageUp') by(-(el.clientHeight - 60));
      else if (e.key === 'PageDown') by(el.clientHeight - 60);
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [jumpToEnd]);

  // A keyboard opening on a phone shrinks the view: a reader at the bottom stays there.
  useEffect(() => {
    const vv = window.visualViewport;
    if (!vv) return;
    let h = vv.height;
    const onResize = () => {
      if (h - vv.height > 50 && atBottom.current) requestAnimationFrame(() => scrollToEnd(false));
      h = vv.height;
    };
    vv.addEventListener('resize', onResize);
    return () => vv.removeEventListener('resize', onResize);
  }, [scrollToEnd]);

  return { scrollRef, rowsRef, start, end, firstUnread, initialScrolled, showJump, newCount, loadingOlder, floatingDay, flash, onScroll, jumpToEnd, flashRow };
}
