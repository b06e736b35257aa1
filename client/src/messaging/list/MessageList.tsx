import { useEffect, useMemo, useState } from 'react';
import { useSearchParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import { ArrowDown } from 'lucide-react';
import { useAuthStore } from '../../core/session/authStore';
import { useMessageStore, type Message } from '../messageStore';
import type { EmojiMap } from '../markdown';
import { customEmojisQuery, useUserSettings } from '../queries';
import { MessageRow, type Density } from './MessageRow';
import { jumpBadge, jumpLabel, rowFlags, unreadAnnouncement } from './listModel';
import { dayLabel, withDefaults } from './timeLabels';
import { TypingLine } from './TypingLine';
import { useListDragBlur } from './useListDragBlur';
import { useListViewport } from './useListViewport';
import { useMessageActions } from './useMessageActions';
import './MessageList.css';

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

const readDensity = (): Density => {
  const v = localStorage.getItem('qn_density');
  return v === 'compact' || v === 'ultra-compact' ? v : 'normal';
};

/** Each channel gets a fresh list: open time, unread count at opening, marker and first scroll start over. */
export function MessageList(props: MessageListProps) {
  return <ChannelMessageList key={props.channelId} {...props} />;
}

function ChannelMessageList(props: MessageListProps) {
  const { channelId, serverId, canManageMessages = false, loadError = false } = props;
  const messages = useMessageStore((s) => s.messagesByChannel[channelId] ?? EMPTY);
  const meId = useAuthStore((s) => s.user?.id ?? '');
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
  const [openTime] = useState(() => Date.now());
  const [showEmpty, setShowEmpty] = useState(false);

  const view = useListViewport({ channelId, messages, highlightId, onLoadMore: props.onLoadMore });
  const { start, end, firstUnread, loadingOlder, newCount } = view;
  const acts = useMessageActions({ props, messages, meId, settings, flashRow: view.flashRow });
  const dragBlur = useListDragBlur();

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

  const hasRows = messages.length > 0;
  useEffect(() => {
    if (hasRows || loadingOlder) return setShowEmpty(false);
    const t = setTimeout(() => setShowEmpty(true), 400);
    return () => clearTimeout(t);
  }, [hasRows, loadingOlder, channelId]);

  const flags = useMemo(
    () => rowFlags(messages, settings.message_grouping_minutes, firstUnread, openTime),
    [messages, settings.message_grouping_minutes, firstUnread, openTime],
  );

  const now = new Date();
  return (
    <div className="qn-list-wrap">
      {loadingOlder && (
        <div className="qn-list-loading" role="status">
          Chargement des messages précédents
        </div>
      )}
      {view.floatingDay && (
        <div className="qn-floating-day" aria-hidden="true">
          {view.floatingDay}
        </div>
      )}
      <div
        ref={view.scrollRef}
        className="qn-list"
        role="log"
        aria-label="Historique des messages"
        aria-live="polite"
        aria-busy={loadingOlder}
        onScroll={view.onScroll}
        onClick={acts.onListClick}
        {...dragBlur}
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
        <div ref={view.rowsRef} className="qn-list-rows">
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
                editing={acts.editing === m.id}
                highlighted={view.flash === m.id}
                animate={view.initialScrolled && !!m.created_at && Date.parse(m.created_at) >= openTime}
                density={density}
                settings={settings}
                emojis={emojis}
                quick={acts.quick}
                actions={acts.actions}
                {...acts.rowProps(m, own)}
              />
            );
          })}
          {!props.hostShowsTyping && <TypingLine channelId={channelId} placement="list" />}
        </div>
      </div>
      {view.showJump && (
        <button type="button" className="qn-jump" aria-label={jumpLabel(newCount)} onClick={view.jumpToEnd}>
          <ArrowDown size={16} aria-hidden="true" /> Aller en bas
          {newCount > 0 && <span className="qn-jump-badge">{jumpBadge(newCount)}</span>}
        </button>
      )}
      <div className="qn-visually-hidden" aria-live="polite">
        {newCount > 0 ? unreadAnnouncement(newCount) : ''}
      </div>
      {acts.overlays}
    </div>
  );
}
