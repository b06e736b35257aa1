import { Suspense, lazy, useCallback, useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';
import { usePageTitle } from '../shared/usePageTitle';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { MembersPanel } from '../servers/views';
import { MessageList } from './list/MessageList';
import { TypingLine } from './list/TypingLine';
import { withDefaults } from './list/timeLabels';
import { MessageInput, type ReplyTarget } from './composer/MessageInput';
import type { Message } from './messageStore';
import { useUserSettings } from './queries';
import { PinnedPanel } from './PinnedPanel';
import { ChannelHeader, type Panel } from './ChannelHeader';
import { useChannelMessages } from './useChannelMessages';
import { useChannelSending } from './useChannelSending';
import { usePanelSwipe } from './usePanelSwipe';
import type { ThreadTarget } from './threads/ThreadPanel';
import { useEscapeToClose } from '../shared/useEscapeToClose';

const SearchPanel = lazy(() => import('./search/SearchPanel'));
const TaskBoard = lazy(() => import('./tasks/TaskBoard'));
const ThreadsListPanel = lazy(() => import('./threads/ThreadsListPanel'));
const ThreadPanel = lazy(() => import('./threads/ThreadPanel'));

type Tab = 'Messages' | 'Tâches';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  channelType: string;
  topic: string | null;
  slowmodeDelay: number;
  serverName: string;
  ownerId: string;
  meId: string;
  canPost: boolean;
  canManageMessages: boolean;
  highlight: string | null;
  inSplit: boolean;
}

/** One text or announcement channel: header, tabs, the message list, the composer and the side panels. */
export function ChannelView(p: Props) {
  const { serverId, channelId, channelName } = p;
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  const [replyTo, setReplyTo] = useState<ReplyTarget | null>(null);
  const [timeoutEnd, setTimeoutEnd] = useState<string | null>(null);
  const [panel, setPanel] = useState<Panel>(() => (window.innerWidth >= 768 ? 'members' : 'none'));
  // the thread panel is a state of its own: it stays over whichever list panel was open
  const [thread, setThread] = useState<ThreadTarget | null>(null);
  const closeThread = useCallback(() => setThread(null), []);
  const closeThreads = useCallback(() => setPanel('none'), []);
  const openThreadOf = useCallback((messageId: string) => setThread({ messageId }), []);
  const openThread = useCallback((threadId: string) => {
    setThread({ threadId });
    setPanel((cur) => (cur === 'threads' ? 'none' : cur));
  }, []);
  const [tab, setTab] = useState<Tab>(() => (sessionStorage.getItem(`qn_tab:${channelId}`) === 'Tâches' ? 'Tâches' : 'Messages'));
  const settingsQuery = useUserSettings();
  const settings = useMemo(() => withDefaults(settingsQuery.data), [settingsQuery.data]);

  const { pageQuery, onLoadMore } = useChannelMessages({ serverId, channelId, highlight: p.highlight, meId: p.meId, setTimeoutEnd });
  const { slowLeft, onSend, onEdit, onDelete, onPin, onReact } = useChannelSending(serverId, channelId, p.slowmodeDelay);
  const onReply = useCallback(
    (m: Message) => setReplyTo({ id: m.id, author_username: m.author_username || 'inconnu', content: m.content ?? '' }),
    [],
  );

  usePageTitle(p.inSplit || !channelName ? null : `#${channelName} — ${p.serverName}`);

  const sideSwipe = usePanelSwipe(() => {
    if (thread) return setThread(null);
    setPanel((cur) => (cur === 'pinned' || cur === 'search' || cur === 'members' || cur === 'threads' ? 'none' : cur));
  });
  const toggle = (which: Panel) => setPanel((cur) => (cur === which ? (narrow ? 'none' : 'members') : which));
  useEffect(() => {
    const onSearch = () => setPanel((cur) => (cur === 'search' ? 'none' : 'search'));
    window.addEventListener('quillnest:toggle-search', onSearch);
    return () => window.removeEventListener('quillnest:toggle-search', onSearch);
  }, []);
  useEscapeToClose(panel === 'pinned' || panel === 'search', () => setPanel('none'));

  const chooseTab = (t: Tab) => {
    setTab(t);
    sessionStorage.setItem(`qn_tab:${channelId}`, t);
  };
  const tabKeys = (e: KeyboardEvent) => {
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      const next = tab === 'Messages' ? 'Tâches' : 'Messages';
      chooseTab(next);
      document.getElementById(`qn-tab-${next === 'Messages' ? 'messages' : 'tasks'}`)?.focus();
    }
  };

  const announcement = p.channelType === 'announcement';
  const muted = timeoutEnd !== null;
  const timeoutLabel = timeoutEnd ? new Date(timeoutEnd).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', hour12: false }) : '';
  const placeholder = muted ? 'Vous êtes en sourdine' : slowLeft > 0 ? `Attendez ${slowLeft}s (mode lent)...` : `Message dans #${channelName}`;

  return (
    <section className="qn-chview" aria-label={`#${channelName}`}>
      <ChannelHeader
        serverId={serverId}
        channelId={channelId}
        channelName={channelName}
        announcement={announcement}
        topic={p.topic}
        slowmodeDelay={p.slowmodeDelay}
        inSplit={p.inSplit}
        panel={panel}
        onToggle={toggle}
        onMembers={() => setPanel((c) => (c === 'members' ? 'none' : 'members'))}
      />
      <div role="tablist" aria-label="Vues du canal" className="qn-chview-tabs" onKeyDown={tabKeys}>
        {(['Messages', 'Tâches'] as const).map((t) => (
          <button
            key={t}
            id={`qn-tab-${t === 'Messages' ? 'messages' : 'tasks'}`}
            type="button"
            role="tab"
            aria-selected={tab === t}
            tabIndex={tab === t ? 0 : -1}
            onClick={() => chooseTab(t)}
          >
            {t}
          </button>
        ))}
      </div>
      <div className="qn-chview-body">
        {tab === 'Tâches' ? (
          <div className="qn-chview-main" role="tabpanel" aria-label="Tâches">
            <Suspense fallback={null}>
              <TaskBoard channelId={channelId} />
            </Suspense>
          </div>
        ) : (
          <div className="qn-chview-main" role="tabpanel" aria-label="Messages">
            {p.highlight && (
              <div className="qn-context-bar">
                Affichage du contexte autour d'un message.{' '}
                <button type="button" className="qn-link" onClick={() => navigate(`/servers/${serverId}/channels/${channelId}`)}>
                  Voir les derniers messages →
                </button>
              </div>
            )}
            <MessageList
              channelId={channelId}
              serverId={serverId}
              onDeleteMessage={onDelete}
              onEditMessage={onEdit}
              onAddReaction={onReact}
              onPinMessage={p.canManageMessages ? onPin : undefined}
              onReply={onReply}
              onOpenThread={openThreadOf}
              onLoadMore={onLoadMore}
              initialHighlightId={p.highlight}
              canManageMessages={p.canManageMessages}
              loadError={pageQuery.isError}
              onRetryLoad={() => void pageQuery.refetch()}
              hostShowsTyping
            />
            <TypingLine channelId={channelId} placement="channel" />
            {slowLeft > 0 && <div className="qn-bar qn-slow-bar">Mode lent — attendez encore {slowLeft}s avant d'envoyer</div>}
            {muted && <div className="qn-bar qn-timeout-bar">Vous êtes en sourdine jusqu'à {timeoutLabel}</div>}
            {announcement && !p.canPost ? (
              <p className="qn-announce-only">Seuls les modérateurs peuvent publier dans ce canal d'annonces.</p>
            ) : (
              <MessageInput
                channelId={channelId}
                serverId={serverId}
                placeholder={placeholder}
                onSend={(text, reply, files, expiry) => void onSend(text, reply, files, expiry)}
                onEdit={onEdit}
                replyTo={replyTo}
                onCancelReply={() => setReplyTo(null)}
                sending={muted}
              />
            )}
          </div>
        )}
        <div className="qn-chview-side" {...sideSwipe}>
          {thread && (
            <Suspense fallback={null}>
              <ThreadPanel serverId={serverId} channelId={channelId} meId={p.meId} target={thread} onSelect={setThread} onClose={closeThread} />
            </Suspense>
          )}
          {!thread && panel === 'threads' && (
            <Suspense fallback={null}>
              <ThreadsListPanel serverId={serverId} channelId={channelId} onOpen={openThread} onClose={closeThreads} />
            </Suspense>
          )}
          {!thread && panel === 'pinned' && (
            <PinnedPanel serverId={serverId} channelId={channelId} channelName={channelName} settings={settings} onClose={() => setPanel('none')} />
          )}
          {!thread && panel === 'search' && (
            <Suspense fallback={null}>
              <SearchPanel serverId={serverId} channelId={channelId} channelName={channelName} onClose={() => setPanel('none')} />
            </Suspense>
          )}
          {!thread && panel === 'members' && <MembersPanel serverId={serverId} ownerId={p.ownerId} meId={p.meId} />}
        </div>
      </div>
    </section>
  );
}
