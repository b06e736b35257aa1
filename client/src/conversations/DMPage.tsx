import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowLeft, Pin, Search, Shield, ShieldCheck } from 'lucide-react';
import { registerHandlers } from '../core/gateway/dispatch';
import { useGatewayStore } from '../core/gateway/gateway';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useAuthStore } from '../core/session/authStore';
import { useDrawerOpener, useDrawerStore } from '../core/shell/drawerStore';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { TypingDots } from '../shared/TypingDots';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { usePageTitle } from '../shared/usePageTitle';
import { useMessageStore, type Message, type ReplyTarget } from '../messaging';
import { MessageInput, MessageList, SearchPanel } from '../messaging/views';
import { DmCallButtons, DmCallPanel } from '../voice/views';
import { dmCalls } from './conversationApi';
import { dmPageHandlers } from './dmEvents';
import { dmTypingText, entryStatus, shownReaders, statusLabel, typingNotifier, withReader, type Receipts } from './dmModel';
import { DmPinsPanel } from './DmPinsPanel';
import { EncryptedView } from './e2e/EncryptedView';
import { EncryptionToggle } from './e2e/EncryptionToggle';
import { SafetyNumberDialog } from './e2e/SafetyNumberDialog';
import { useEncryptedView } from './e2e/useEncryptedView';
import { conversationKeys } from './queryKeys';
import { useDmHistory } from './useDmHistory';
import { useDmSending } from './useDmSending';
import { useTypingUsers } from './useTypingUsers';
import './DMPage.css';
import { useEscapeToClose } from '../shared/useEscapeToClose';

type Panel = 'none' | 'pins' | 'search';
const EMPTY: Message[] = [];

export default function DMPage() {
  const { dmId = '' } = useParams();
  return <DirectConversation key={dmId} dmId={dmId} />;
}

function DirectConversation({ dmId }: { dmId: string }) {
  const navigate = useNavigate();
  const qc = useQueryClient();
  const narrow = useNarrowWindow();
  const [params] = useSearchParams();
  const highlight = params.get('highlight');
  const meId = useAuthStore((s) => s.user?.id ?? '');
  const [panel, setPanel] = useState<Panel>('none');
  /** the keys the safety number was opened for: a new activation closes it */
  const [safetyFor, setSafetyFor] = useState<object | null>(null);
  const [replyTo, setReplyTo] = useState<ReplyTarget | null>(null);
  const [receipts, setReceipts] = useState<Receipts>({});
  const { names: typingNames, add: addTyping } = useTypingUsers();
  const messages = useMessageStore((s) => s.messagesByChannel[dmId] ?? EMPTY);
  const statuses = usePresenceStore((s) => s.statuses);

  const info = useQuery({
    queryKey: conversationKeys.dmInfo(dmId),
    queryFn: async () => (await dmCalls.list()).find((e) => String(e.id) === dmId) ?? null,
    staleTime: 30_000,
  });
  const partner = info.data;
  const name = partner?.username || 'Utilisateur';
  const status = partner ? entryStatus(partner, statuses) : 'offline';
  usePageTitle(partner?.username ? `@${partner.username}` : null);
  const e2e = useEncryptedView({ dmId, partnerId: partner?.other_user_id ? String(partner.other_user_id) : null, partnerName: name });
  const e2eOn = e2e.on;

  // The encrypted view sets the ordinary history, pins and live messages aside.
  const { pageQuery, onLoadMore } = useDmHistory(dmId, highlight, !e2eOn);
  const { onSend, onEdit, onDelete, onReact, onPin } = useDmSending(dmId);
  const pins = useQuery({ queryKey: conversationKeys.dmPins(dmId), queryFn: () => dmCalls.pins(dmId), staleTime: 30_000, enabled: !e2eOn });

  // Pinned flags follow the pin list, for every loaded message.
  useEffect(() => {
    if (!pins.data) return;
    const pinned = new Set(pins.data.map((p) => String(p.message_id)));
    const store = useMessageStore.getState();
    for (const m of messages) if (!!m.pinned !== pinned.has(m.id)) store.updateMessage(dmId, m.id, { pinned: pinned.has(m.id) });
  }, [pins.data, messages, dmId]);

  useEffect(() => {
    const onReader = (messageId: string, reader: { user_id?: string; username?: string; avatar?: unknown }) =>
      setReceipts((r) => withReader(r, messageId, reader, meId));
    const handlers = dmPageHandlers({ dmId, meId, queryClient: qc, onReader, onTyping: addTyping });
    if (e2eOn) delete handlers.DM_MESSAGE;
    return registerHandlers(handlers);
  }, [dmId, meId, qc, setReceipts, addTyping, e2eOn]);

  // Read when shown and on each focus.
  useEffect(() => {
    const mark = () => {
      useUnreadStore.getState().reset(dmId);
      dmCalls.markRead(dmId).catch(() => {});
    };
    mark();
    window.addEventListener('focus', mark);
    return () => window.removeEventListener('focus', mark);
  }, [dmId]);

  const newestId = messages.at(-1)?.id;
  useEffect(() => {
    if (newestId) useGatewayStore.getState().send({ type: 'DM_READ', message_id: newestId, conversation_id: dmId });
  }, [newestId, dmId]);

  const notifier = useMemo(() => typingNotifier(() => useGatewayStore.getState().send({ type: 'TYPING', conversation_id: dmId })), [dmId]);
  useEffect(() => () => notifier.stop(), [notifier]);

  useEffect(() => {
    const onSearch = () => setPanel((cur) => (cur === 'search' ? 'none' : 'search'));
    window.addEventListener('quillnest:toggle-search', onSearch);
    return () => window.removeEventListener('quillnest:toggle-search', onSearch);
  }, []);
  useEscapeToClose(panel === 'search', () => setPanel('none'));
  useDrawerOpener(narrow);

  const onReply = useCallback((m: Message) => setReplyTo({ id: m.id, author_username: m.author_username || 'inconnu', content: m.content ?? '' }), []);
  const readers = shownReaders(messages, receipts);
  const typingText = dmTypingText(typingNames);
  const toggle = (which: Panel) => setPanel((cur) => (cur === which ? 'none' : which));
  const shownPanel = e2eOn && panel === 'pins' ? 'none' : panel;
  const typingLine = (
    <div className="qn-dm-typing" aria-live="polite">
      {typingText && (
        <>
          <TypingDots />
          {typingText}
        </>
      )}
    </div>
  );

  return (
    <section className="qn-dm" aria-label={`@${name}`}>
      <header className="qn-dm-header">
        {narrow && (
          <button type="button" className="qn-dm-icon" aria-label="Retour aux messages privés" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <ArrowLeft size={18} aria-hidden="true" />
          </button>
        )}
        <Avatar name={name} src={partner?.avatar} size={28} />
        <h1 className="qn-dm-name">{name}</h1>
        {e2eOn && <span className="qn-e2e-badge">E2E chiffré</span>}
        {e2eOn && e2e.verified && <span className="qn-e2e-badge qn-e2e-verified">Clé vérifiée</span>}
        <span className="qn-dm-status">
          <span className={`qn-status-dot qn-status-${status}`} aria-hidden="true" />
          {statusLabel(status)}
        </span>
        <div className="qn-dm-actions">
          <EncryptionToggle on={e2eOn} onActivate={() => void e2e.activate()} onDeactivate={e2e.deactivate} />
          {e2eOn && e2e.keys && (
            <button type="button" className="qn-dm-icon" aria-label="Numéro de sécurité" title="Vérifier le numéro de sécurité" onClick={() => setSafetyFor(e2e.keys)}>
              {e2e.verified ? <ShieldCheck size={18} aria-hidden="true" /> : <Shield size={18} aria-hidden="true" />}
            </button>
          )}
          <DmCallButtons dmId={dmId} partnerId={partner?.other_user_id ?? null} />
          <button
            type="button"
            className="qn-dm-icon"
            aria-label="Rechercher dans la conversation"
            title="Rechercher dans la conversation"
            aria-pressed={panel === 'search'}
            onClick={() => toggle('search')}
          >
            <Search size={18} aria-hidden="true" />
          </button>
          {!e2eOn && (
            <button
              type="button"
              className="qn-dm-icon"
              aria-label="Messages épinglés"
              title="Messages épinglés"
              aria-pressed={panel === 'pins'}
              onClick={() => toggle('pins')}
            >
              <Pin size={18} aria-hidden="true" />
            </button>
          )}
        </div>
      </header>
      <DmCallPanel dmId={dmId} partnerId={partner?.other_user_id ?? null} partnerName={name} />
      <div className="qn-dm-body">
        <div className="qn-dm-main" onKeyDown={() => notifier.keyPress()}>
          {e2eOn && (
            <EncryptedView view={e2e} partnerName={name} onShowSafetyNumber={() => setSafetyFor(e2e.keys)}>
              {typingLine}
            </EncryptedView>
          )}
          {!e2eOn && highlight && (
            <div className="qn-dm-context">
              Contexte d'un message.{' '}
              <button type="button" className="qn-link" onClick={() => navigate(`/dms/${encodeURIComponent(dmId)}`)}>
                Voir les derniers messages →
              </button>
            </div>
          )}
          {!e2eOn && (
            <MessageList
              channelId={dmId}
              serverId=""
              onDeleteMessage={onDelete}
              onEditMessage={onEdit}
              onAddReaction={onReact}
              onPinMessage={onPin}
              onReply={onReply}
              onLoadMore={onLoadMore}
              initialHighlightId={highlight}
              loadError={pageQuery.isError}
              onRetryLoad={() => void pageQuery.refetch()}
              hostShowsTyping
            />
          )}
          {!e2eOn && readers.length > 0 && (
            <div className="qn-dm-receipts" aria-label="Lu par">
              {readers.slice(0, 3).map((r) => (
                <span key={r.user_id} title={`Lu par ${r.username}`} role="img" aria-label={`Lu par ${r.username}`}>
                  <Avatar name={r.username} src={r.avatar} size={16} />
                </span>
              ))}
              {readers.length > 3 && <span className="qn-dm-receipts-more">+{readers.length - 3}</span>}
            </div>
          )}
          {!e2eOn && typingLine}
          {!e2eOn && (
            <MessageInput
              channelId={dmId}
              serverId=""
              placeholder={`Message @${name}`}
              onSend={(text, reply, files) => void onSend(text, reply, files)}
              onEdit={onEdit}
              replyTo={replyTo}
              onCancelReply={() => setReplyTo(null)}
              sending={false}
            />
          )}
        </div>
        {shownPanel === 'pins' && (
          <DmPinsPanel dmId={dmId} pins={pins.data ?? []} loading={pins.isLoading} onUnpin={(id) => onPin(id, true)} onClose={() => setPanel('none')} />
        )}
        {shownPanel === 'search' && <SearchPanel serverId="" channelId={dmId} channelName="Messages directs" onClose={() => setPanel('none')} />}
      </div>
      {e2eOn && e2e.keys && safetyFor === e2e.keys && (
        <SafetyNumberDialog
          partnerName={name}
          keys={e2e.keys}
          verified={e2e.verified}
          pending={!!e2e.changedKey}
          onVerify={(v) => void e2e.setVerified(v)}
          onClose={() => setSafetyFor(null)}
        />
      )}
    </section>
  );
}
