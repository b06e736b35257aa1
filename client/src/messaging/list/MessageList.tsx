import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowDown } from 'lucide-react';
import { useAuthStore } from '../../core/session/authStore';
import { useMessageStore, type Message } from '../messageStore';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { ask } from '../../shared/confirm';
import { ContextMenu, type ContextMenuEntry } from '../../shared/ContextMenu';
import { messageCalls } from '../messageApi';
import { useRowExtras, type ListActions } from './useRowExtras';
import { insertMention } from '../mention';
import type { EmojiMap } from '../markdown';
import { MessageRow, type Density, type RowActions } from './MessageRow';
import { firstUnreadId, jumpBadge, jumpLabel, permalink, plainText, quickReactions, rowFlags, unreadAnnouncement } from './listModel';
import { dayLabel, withDefaults } from './timeLabels';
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
import { TypingDots } from '../../shared/TypingDots';
import './MessageList.css';
import { customEmojisQuery, useUserSettings } from '../queries';
import { conversationCalls } from '../../conversations';

export interface MessageListProps {
  channelId: string;
  serverId: string;
  onDeleteMessage: (id: string) => void;
  onEditMessage: (id: string, content: string) => void;
  onOpenThread?: (id: string) => void;
  onAddReaction: (id: string, emoji: string) => void;
  onPinMessage?: (id: string, pinned: boolean) => void;
  onReply?: (message: Message) => void;
  onLoadMore: () => Promise<boolean>;
  initialHighlightId?: string | null;
  canManageMessages?: boolean;
  loadError?: boolean;
  onRetryLoad?: () => void;
  /** the channel view draws its own typing line under the list */
  hostShowsTyping?: boolean;
}

const EMPTY: Message[] = [];
/** Saved scroll offsets per channel (with the rows drawn then), for the application's life. */
const savedOffsets = new Map<string, { top: number; win: ListWindow }>();

const readDensity = (): Density => {
  const v = localStorage.getItem('qn_density');
  return v === 'compact' || v === 'ultra-compact' ? v : 'normal';
};
const readRecent = () => {
  try {
    return JSON.parse(localStorage.getItem('qn_recent_emojis') ?? '[]') as unknown;
  } catch {
    return [];
  }
};
const typingInField = (el: Element | null) =>
  !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || (el as HTMLElement).isContentEditable);

function copy(text: string, done: string) {
  navigator.clipboard?.writeText(text).then(
    () => toast.success(done),
    () => toast.error('Copie impossible'),
  );
}

interface Menu {
  kind: 'row' | 'author';
  id: string;
  x: number;
  y: number;
}

type Anchor = { id: string | null; offset: number; height: number };

/**
 * The first row still visible at the top of the list, and its distance from the list's top. The topmost drawn row is
 * passed over when the next one is visible too: rows arriving above may take its header or day divider away.
 */
function captureAnchor(el: HTMLElement): Anchor {
  const box = el.getBoundingClientRect();
  const rows = el.querySelectorAll<HTMLElement>('[data-msg-row]');
  for (let i = 0; i < rows.length; i++) {
    const r = rows[i]!.getBoundingClientRect();
    if (r.bottom <= box.top) continue;
    const next = i === 0 ? rows[1]?.getBoundingClientRect() : undefined;
    const [row, rect] = next && next.top < box.bottom ? [rows[1]!, next] : [rows[i]!, r];
    return { id: row.id, offset: rect.top - box.top, height: el.scrollHeight };
  }
  return { id: null, offset: 0, height: el.scrollHeight };
}

/**
 * Puts that row back where it was. Going by the row rather than by the growth of the list keeps the
 * place even when the store drops newer messages to make room for the older ones.
 */
function restoreAnchor(el: HTMLElement, anchor: Anchor) {
  const row = anchor.id ? document.getElementById(anchor.id) : null;
  const delta =
    row && el.contains(row) ? row.getBoundingClientRect().top - el.getBoundingClientRect().top - anchor.offset : el.scrollHeight - anchor.height;
  // Writing scrollTop, even unchanged, would stop a smooth scroll under way.
  if (Math.abs(delta) >= 0.5) el.scrollTop += delta;
}

/** Each channel gets a fresh list: open time, unread count at opening, marker and first scroll start over. */
export function MessageList(props: MessageListProps) {
  return <ChannelMessageList key={props.channelId} {...props} />;
}

function ChannelMessageList(props: MessageListProps) {
  const { channelId, serverId, canManageMessages = false, loadError = false } = props;
  const messages = useMessageStore((s) => s.messagesByChannel[channelId] ?? EMPTY);
  const typing = useMessageStore((s) => s.typing[channelId]);
  const meId = useAuthStore((s) => s.user?.id ?? '');
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const highlightId = props.initialHighlightId ?? params.get('msg');

  const settingsQuery = useUserSettings();
  const settings = useMemo(() => withDefaults(settingsQuery.data), [settingsQuery.data]);
  const emojiQuery = useQuery({ ...customEmojisQuery(serverId), enabled: !!serverId });
  const emojis = useMemo<EmojiMap | undefined>(() => {
    const list = Array.isArray(emojiQuery.data) ? emojiQuery.data : [];
    return list.length ? Object.fromEntries(list.map((e) => [e.name, e.url])) : undefined;
  }, [emojiQuery.data]);
  const [density] = useState(readDensity);
  const [quick] = useState(() => quickReactions(readRecent()));

  const scrollRef = useRef<HTMLDivElement>(null);
  const rowsRef = useRef<HTMLDivElement>(null);
  const [openTime] = useState(() => Date.now());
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
  const pendingFlash = useRef<string | null>(null);
  // Where the reader is, as of the last scroll.
  const reading = useRef<Anchor | null>(null);
  const [floatingDay, setFloatingDay] = useState<string | null>(null);
  const floatTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [showEmpty, setShowEmpty] = useState(false);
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

  const latest = useRef(props);
  latest.current = props;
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
    if (smooth && typeof el.scrollTo === 'function') el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    else el.scrollTop = el.scrollHeight;
  }, [drawWindow]);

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
    latest.current
      .onLoadMore()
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

  // Ephemeral messages leave even without an event.
  useEffect(() => {
    const t = setInterval(() => {
      const now = Date.now();
      const store = useMessageStore.getState();
      for (const m of store.messagesByChannel[channelId] ?? []) {
        if (m.expires_at && Date.parse(m.expires_at) <= now) store.deleteMessage(channelId, m.id);
      }
    }, 5000);
    return () => clearInterval(t);
  }, [channelId]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey || typingInField(document.activeElement)) return;
      const el = scrollRef.current;
      if (!el) return;
      const by = (top: number) => el.scrollBy?.({ top, behavior: 'smooth' });
      if (e.key === 'End') {
        scrollToEnd(true);
        setNewCount(0);
      } else if (e.key === 'Home') el.scrollTo?.({ top: 0, behavior: 'smooth' });
      else if (e.key === 'PageUp') by(-(el.clientHeight - 60));
      else if (e.key === 'PageDown') by(el.clientHeight - 60);
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [scrollToEnd]);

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

  useEffect(() => {
    if (hasRows || loadingOlder) return setShowEmpty(false);
    const t = setTimeout(() => setShowEmpty(true), 400);
    return () => clearTimeout(t);
  }, [hasRows, loadingOlder, channelId]);

  const find = (id: string) => messagesRef.current.find((m) => m.id === id);

  // Stable for the list's life: rows read the latest props and messages through references.
  const actions = useMemo<ListActions>(
    () => ({
      toggleReaction: (id, emoji) => {
        const m = messagesRef.current.find((x) => x.id === id);
        const mine = m?.reactions?.some((r) => r.emoji === emoji && r.me);
        const { serverId: sid, channelId: cid } = latest.current;
        if (!mine) return latest.current.onAddReaction(id, emoji);
        const call = sid ? messageCalls.unreact(sid, cid, id, emoji) : messageCalls.toggleDmReaction(cid, id, emoji);
        call.catch(() => toast.error('Impossible de retirer la réaction'));
      },
      addReaction: (id, emoji) => latest.current.onAddReaction(id, emoji),
      startEdit: (id) => setEditing(id),
      saveEdit: (id, text) => {
        setEditing(null);
        latest.current.onEditMessage(id, text);
      },
      cancelEdit: () => setEditing(null),
      askDelete: (id) => {
        void ask({
          title: 'Supprimer le message',
          message: 'Êtes-vous sûr de vouloir supprimer ce message ? Cette action est irréversible.',
          cancelLabel: 'Annuler',
          confirmLabel: 'Supprimer',
          danger: true,
        }).then((yes) => yes && latest.current.onDeleteMessage(id));
      },
      reply: (m) => latest.current.onReply?.(m),
      openThread: (id) => latest.current.onOpenThread?.(id),
      pin: (id, pinned) => latest.current.onPinMessage?.(id, pinned),
      copyMarkdown: (id) => copy(messagesRef.current.find((m) => m.id === id)?.content ?? '', 'Copié en Markdown !'),
      copyLink: (id) => copy(permalink(window.location.origin, latest.current.serverId, latest.current.channelId, id), 'Lien copié !'),
      openMenu: (id, x, y) => setMenu({ kind: 'row', id, x, y }),
      openAuthorMenu: (id, x, y) => setMenu({ kind: 'author', id, x, y }),
      jumpTo: (id) => void flashRow(id),
    }),
    [flashRow],
  );
  const extras = useRowExtras({ channelId, serverId, settings, messagesRef, toggleReaction: actions.toggleReaction, addReaction: actions.addReaction });
  // Optional host callbacks decide which buttons rows offer; the functions themselves stay stable.
  const rowActions = useMemo<RowActions>(
    () => ({
      ...actions,
      ...extras.actions,
      reply: props.onReply ? actions.reply : null,
      openThread: props.onOpenThread ? actions.openThread : null,
      pin: props.onPinMessage ? actions.pin : null,
    }),
    [actions, extras.actions, !!props.onReply, !!props.onOpenThread, !!props.onPinMessage], // eslint-disable-line react-hooks/exhaustive-deps
  );

  const flags = useMemo(
    () => rowFlags(messages, settings.message_grouping_minutes, firstUnread, openTime),
    [messages, settings.message_grouping_minutes, firstUnread, openTime],
  );

  const menuItems = (): ContextMenuEntry[] => {
    if (!menu) return [];
    const m = find(menu.id);
    if (!m) return [];
    const own = !!meId && m.author_id === meId;
    const name = m.author_username || 'inconnu';
    if (menu.kind === 'author')
      return [
        { label: 'Voir le profil', action: () => navigate(`/users/${m.author_id}`) },
        {
          label: 'Envoyer un message',
          disabled: own,
          action: () =>
            conversationCalls.openDm(m.author_id!).then(
              (dm) => navigate(`/dms/${dm}`),
              () => toast.error("Impossible d'ouvrir la conversation"),
            ),
        },
        { label: `Mentionner @${name}`, action: () => insertMention(`@${name} `) },
        { separator: true },
        { label: "Copier l'ID", action: () => copy(m.author_id ?? '', 'ID copié') },
      ];
    const more = extras.menuEntries(m, menu.x, menu.y);
    const items: ContextMenuEntry[] = [
      { name: 'Réactions rapides', row: quick.map((e) => ({ label: e, name: `Réagir avec ${e}`, action: () => actions.toggleReaction(m.id, e) })) },
    ];
    items.push(more.moreReactions);
    if (m.content) items.push({ label: 'Copier le texte', action: () => copy(m.content!, 'Texte copié') });
    items.push({ label: 'Copier le lien', action: () => copy(permalink(window.location.origin, serverId, channelId, m.id), 'Lien copié') });
    const share = (navigator as Navigator & { share?: (d: ShareData) => Promise<void> }).share;
    if (share)
      items.push({
        label: 'Partager',
        action: () =>
          void share
            .call(navigator, { title: 'Message Quillnest', text: plainText(m.content).slice(0, 200), url: permalink(window.location.origin, serverId, channelId, m.id) })
            .catch(() => {}),
      });
    items.push({ label: "Copier l'ID du message", action: () => copy(m.id, 'ID copié') }, { separator: true });
    if (props.onReply) items.push({ label: 'Répondre', action: () => props.onReply!(m) });
    if (props.onOpenThread) items.push({ label: 'Créer un fil', action: () => props.onOpenThread!(m.id) });
    items.push(more.forward);
    if (props.onPinMessage) items.push({ label: m.pinned ? 'Désépingler' : 'Épingler', action: () => props.onPinMessage!(m.id, !!m.pinned) });
    if (own || canManageMessages) {
      items.push({ separator: true });
      if (own) items.push({ label: 'Modifier', action: () => setEditing(m.id) });
      items.push({ label: 'Supprimer', danger: true, action: () => actions.askDelete(m.id) });
    }
    if (!own) items.push({ separator: true }, more.report);
    return items;
  };

  const typingNames = props.hostShowsTyping ? [] : Object.values(typing ?? {});
  const typingText =
    typingNames.length === 0
      ? null
      : typingNames.length === 1
        ? `${typingNames[0]} est en train d'écrire...`
        : `${typingNames.slice(0, 2).join(', ')} sont en train d'écrire...`;

  const now = new Date();
  return (
    <div className="qn-list-wrap">
      {loadingOlder && (
        <div className="qn-list-loading" role="status">
          Chargement des messages précédents
        </div>
      )}
      {floatingDay && (
        <div className="qn-floating-day" aria-hidden="true">
          {floatingDay}
        </div>
      )}
      <div
        ref={scrollRef}
        className="qn-list"
        role="log"
        aria-label="Historique des messages"
        aria-live="polite"
        aria-busy={loadingOlder}
        onScroll={onScroll}
        onClick={() => {
          setMenu((m) => (m?.kind === 'row' ? m : null));
          extras.closeTransient();
        }}
      >
        {messages.length === 0 && loadError && (
          <div className="qn-list-state">
            <div aria-hidden="true">⚠️</div>
            <p>Impossible de charger les messages</p>
            <p>Problème réseau ou serveur.</p>
            <button type="button" onClick={props.onRetryLoad}>
              Réessayer
            </button>
          </div>
        )}
        {messages.length === 0 && !loadError && !showEmpty && (
          <div className="qn-list-skeleton" aria-hidden="true">
            {[72, 45, 88, 60, 78].map((w, i) => (
              <div key={i} className="qn-skel-row">
                <div className="qn-skel-avatar" />
                <div>
                  <div className="qn-skel-line" style={{ width: `${25 + 8 * (i % 3)}%` }} />
                  <div className="qn-skel-line" style={{ width: `${w}%` }} />
                </div>
              </div>
            ))}
          </div>
        )}
        {messages.length === 0 && !loadError && showEmpty && (
          <div className="qn-list-state">
            <div aria-hidden="true">💬</div>
            <p>Aucun message ici… pour l'instant.</p>
            <p>Soyez le premier à envoyer un message !</p>
          </div>
        )}
        <div ref={rowsRef} className="qn-list-rows">
          {messages.slice(start, end).map((m, k) => {
            const f = flags[start + k]!;
            const own = !!meId && m.author_id === meId;
            return (
              <MessageRow
                key={m.id}
                message={m}
                grouped={f.grouped}
                dayLabel={f.divider && m.created_at ? dayLabel(new Date(m.created_at), now) : null}
                marker={f.marker}
                own={own}
                canDelete={own || canManageMessages}
                editing={editing === m.id}
                highlighted={flash === m.id}
                animate={initialScrolled && !!m.created_at && Date.parse(m.created_at) >= openTime}
                density={density}
                settings={settings}
                emojis={emojis}
                quick={quick}
                actions={rowActions}
                {...extras.rowProps(m, own)}
              />
            );
          })}
          {typingText && (
            <div className="qn-list-typing">
              <TypingDots />
              {typingText}
            </div>
          )}
        </div>
      </div>
      {showJump && (
        <button
          type="button"
          className="qn-jump"
          aria-label={jumpLabel(newCount)}
          onClick={() => {
            scrollToEnd(true);
            setNewCount(0);
          }}
        >
          <ArrowDown size={16} aria-hidden="true" /> Aller en bas
          {newCount > 0 && <span className="qn-jump-badge">{jumpBadge(newCount)}</span>}
        </button>
      )}
      <div className="qn-visually-hidden" aria-live="polite">
        {newCount > 0 ? unreadAnnouncement(newCount) : ''}
      </div>
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menuItems()} onClose={() => setMenu(null)} label="Actions du message" />}
      {extras.overlays}
    </div>
  );
}
