import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Bell, Download, Hash, Megaphone, MessageSquare, Pin, Search, SplitSquareHorizontal, Users, X, ArrowLeftRight } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { useMessageStore, type Attachment, type Message } from './messageStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { useSplitStore } from '../core/preferences/splitStore';
import { unreadPrefix } from '../shared/usePageTitle';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { errorText as serviceError } from '../core/session/client';
import { EmptyPage } from '../shared/EmptyPage';
import { Spinner } from '../shared/Spinner';
import { channelGates, fetchServer, MembersPanel, RulesGate, ServerWelcome, serverKeys } from '../servers';
import { MessageList } from './list/MessageList';
import { withDefaults } from './list/timeLabels';
import { MessageInput, type OutgoingFile, type ReplyTarget } from './MessageInput';
import { useDraftsStore } from './draftsStore';
import { uploadFile } from './upload';
import { fetchBefore, fetchPage, messageCalls, PAGE_SIZE } from './messageApi';
import { messageKeys } from './queryKeys';
import { useUserSettings } from './queries';
import { exportFileName, exportText, pickChannel, slowBadge, typingLine } from './channelModel';
import { PinnedPanel } from './PinnedPanel';
import { ChannelNotifPopover } from './ChannelNotifPopover';
import { TypingDots } from '../shared/TypingDots';
import './ChannelPage.css';

interface Props {
  /** set when shown in the split pane, which passes its own channel */
  splitChannelId?: string;
}

type Panel = 'none' | 'threads' | 'pinned' | 'search' | 'members';
type Tab = 'Messages' | 'Tâches';
const TYPING_MS = 5000;
const str = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : undefined);
const status = (err: unknown) => (err as { response?: { status?: number } })?.response?.status;
const answer = (err: unknown) => (err as { response?: { data?: Record<string, unknown> } })?.response?.data ?? {};

export default function ChannelPage({ splitChannelId }: Props) {
  const params = useParams();
  const serverId = params.serverId ?? '';
  const inSplit = !!splitChannelId;
  const channelId = splitChannelId ?? params.channelId ?? '';
  const [search] = useSearchParams();
  const highlight = inSplit ? null : search.get('highlight');
  const navigate = useNavigate();
  const qc = useQueryClient();
  const narrow = useNarrowWindow();
  const me = useAuthStore((s) => s.user);
  const meId = me?.id ?? '';

  const serverQuery = useQuery({ queryKey: serverKeys.server(serverId), queryFn: () => fetchServer(serverId), staleTime: 60_000, enabled: !!serverId });
  const detail = serverQuery.data;
  const raw = detail as unknown as Record<string, unknown> | undefined;
  const srv = (detail?.server ?? {}) as Record<string, unknown>;
  const field = (k: string) => srv[k] ?? raw?.[k];
  const serverName = String(field('name') ?? '');
  const ownerId = String(field('owner_id') ?? '');
  const gates = useMemo(() => channelGates(detail, meId), [detail, meId]);
  const channel = detail?.channels.find((c) => c.id === channelId);
  const channelName = channel?.name ?? '';
  const channelType = channel?.type ?? 'text';

  // Route names only the server: open the remembered or first text channel, or show the welcome page.
  const chosen = !channelId && !inSplit && detail ? pickChannel(detail.channels, localStorage.getItem(`qn_last_channel:${serverId}`)) : null;
  useEffect(() => {
    if (chosen) navigate(`/servers/${serverId}/channels/${chosen}`, { replace: true, state: { autoNav: true } });
  }, [chosen, serverId, navigate]);

  useEffect(() => {
    if (channelId && serverId && !inSplit) localStorage.setItem(`qn_last_channel:${serverId}`, channelId);
  }, [channelId, serverId, inSplit]);

  const verified = (raw?.member as { verified_at?: unknown } | undefined)?.verified_at;
  const gated = !!field('verification_enabled') && !verified;

  if (!serverId) return <EmptyPage title="Serveur" />;
  if (serverQuery.isLoading) return <Spinner />;
  if (!detail) return <EmptyPage title="Serveur introuvable" />;
  if (gated) return <RulesGate serverId={serverId} serverName={serverName} rules={field('verification_rules') as string | null} />;
  if (!channelId) return chosen ? <Spinner /> : <ServerWelcome detail={detail} />;
  if (channel && !['text', 'announcement'].includes(channelType) && channel.type !== undefined)
    return <EmptyPage title={`#${channelName}`} />;
  return (
    <ChannelView
      key={channelId}
      serverId={serverId}
      channelId={channelId}
      channelName={channelName}
      channelType={channelType}
      topic={channel?.topic ?? null}
      slowmodeDelay={channel?.slowmode_delay ?? 0}
      serverName={serverName}
      ownerId={ownerId}
      meId={meId}
      canPost={gates.canPost}
      canManageMessages={gates.canManageMessages}
      highlight={highlight}
      inSplit={inSplit}
      narrow={narrow}
      qc={qc}
    />
  );
}

interface ViewProps {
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
  narrow: boolean;
  qc: ReturnType<typeof useQueryClient>;
}

function ChannelView(p: ViewProps) {
  const { serverId, channelId, channelName, qc } = p;
  const navigate = useNavigate();
  const store = useMessageStore;
  const [replyTo, setReplyTo] = useState<ReplyTarget | null>(null);
  const [slowLeft, setSlowLeft] = useState(0);
  const slowTimer = useRef<ReturnType<typeof setInterval> | null>(null);
  const [timeoutEnd, setTimeoutEnd] = useState<string | null>(null);
  const [panel, setPanel] = useState<Panel>(() => (window.innerWidth >= 768 ? 'members' : 'none'));
  const [notifOpen, setNotifOpen] = useState(false);
  const notifButton = useRef<HTMLButtonElement>(null);
  const hasMore = useRef(true);
  const [tab, setTab] = useState<Tab>(() => (sessionStorage.getItem(`qn_tab:${channelId}`) === 'Tâches' ? 'Tâches' : 'Messages'));
  const typing = useMessageStore((s) => s.typing[channelId]);
  const settingsQuery = useUserSettings();
  const settings = useMemo(() => withDefaults(settingsQuery.data), [settingsQuery.data]);

  const pageQuery = useQuery({
    queryKey: messageKeys.messages(serverId, channelId, p.highlight),
    queryFn: () => fetchPage(serverId, channelId, p.highlight),
    staleTime: p.highlight ? 0 : 30_000,
  });
  useEffect(() => {
    hasMore.current = true;
  }, [p.highlight]);
  useEffect(() => {
    const page = pageQuery.data;
    if (!page?.length) return;
    if (p.highlight) store.getState().clearChannel(channelId);
    store.getState().addMessages(channelId, page);
  }, [pageQuery.data, p.highlight, channelId, store]);

  const onLoadMore = useCallback(async () => {
    if (!hasMore.current) return false;
    const oldest = store.getState().messagesByChannel[channelId]?.[0];
    if (!oldest) return false;
    try {
      const page = await fetchBefore(serverId, channelId, oldest.id);
      if (page.length === 0) {
        hasMore.current = false;
        return false;
      }
      store.getState().addMessages(channelId, page, true);
      if (page.length < PAGE_SIZE) hasMore.current = false;
      return true;
    } catch (err) {
      if (status(err) === 404) hasMore.current = false;
      return false;
    }
  }, [serverId, channelId, store]);

  // Live events of this channel only; subscribed again after every reconnection.
  useEffect(() => {
    const gw = useGatewayStore.getState();
    const s = () => store.getState();
    const timers = new Map<string, ReturnType<typeof setTimeout>>();
    const mine = (m: GatewayMessage) => str(m.channel_id) === channelId;
    const offs = [
      gw.on('MESSAGE_CREATE', (m) => {
        const msg = m.message as Message | undefined;
        if (msg && str(msg.channel_id) === channelId && m.pending_attachments !== true) s().addMessage({ ...msg, channel_id: channelId });
      }),
      gw.on('MESSAGE_UPDATE', (m) => {
        if (mine(m)) s().updateMessage(channelId, String(m.message_id), { content: m.content as string | null, edited_at: m.edited_at as string | null });
      }),
      gw.on('MESSAGE_DELETE', (m) => void (mine(m) && s().deleteMessage(channelId, String(m.message_id)))),
      gw.on('REACTION_ADD', (m) => {
        if (mine(m)) s().addReaction(channelId, String(m.message_id), String(m.emoji), String(m.user_id), str(m.user_id) === p.meId);
      }),
      gw.on('REACTION_REMOVE', (m) => {
        if (mine(m)) s().removeReaction(channelId, String(m.message_id), String(m.emoji), String(m.user_id), str(m.user_id) === p.meId);
      }),
      gw.on('TYPING_START', (m) => {
        const uid = str(m.user_id);
        if (!mine(m) || !uid || uid === p.meId) return;
        s().setTyping(channelId, uid, str(m.username) || 'Utilisateur');
        const old = timers.get(uid);
        if (old) clearTimeout(old);
        timers.set(
          uid,
          setTimeout(() => {
            timers.delete(uid);
            s().clearTyping(channelId, uid);
          }, TYPING_MS),
        );
      }),
      gw.on('MESSAGE_ATTACHMENT_ADDED', (m) => {
        if (!mine(m)) return;
        const id = String(m.message_id);
        if (s().messagesByChannel[channelId]?.some((x) => x.id === id)) s().mergeAttachments(channelId, id, (m.attachments as Attachment[]) ?? []);
        else void qc.invalidateQueries({ queryKey: messageKeys.channelMessages(serverId, channelId) });
      }),
      gw.on('MESSAGE_PIN_UPDATE', (m) => {
        if (!mine(m)) return;
        s().updateMessage(channelId, String(m.message_id), { pinned: m.pinned === true });
        void qc.invalidateQueries({ queryKey: messageKeys.pinned(channelId) });
      }),
      gw.on('USER_TIMEOUT', (m) => void (str(m.server_id) === serverId && setTimeoutEnd(str(m.expires_at) ?? null))),
      gw.on('USER_TIMEOUT_LIFTED', (m) => void (str(m.server_id) === serverId && setTimeoutEnd(null))),
      gw.on('CHANNEL_PURGE', (m) => {
        if (!mine(m)) return;
        s().clearChannel(channelId);
        toast.success(`${Number(m.deleted) || 0} messages supprimés`);
      }),
      gw.onOpen(() => useGatewayStore.getState().subscribeChannel(channelId)),
    ];
    gw.subscribeChannel(channelId);
    return () => {
      offs.forEach((off) => off());
      timers.forEach((t) => clearTimeout(t));
    };
  }, [serverId, channelId, p.meId, qc, store]);

  // Read when shown and on each focus.
  useEffect(() => {
    const mark = () => {
      useUnreadStore.getState().markRead(channelId, serverId);
      void qc.invalidateQueries({ queryKey: messageKeys.userMentions() });
    };
    mark();
    window.addEventListener('focus', mark);
    return () => window.removeEventListener('focus', mark);
  }, [channelId, serverId, qc]);

  useEffect(() => {
    if (p.inSplit || !channelName) return;
    document.title = `${unreadPrefix(document.title)}#${channelName} — ${p.serverName} | Quillnest`;
    return () => {
      document.title = `${unreadPrefix(document.title)}Quillnest`;
    };
  }, [p.inSplit, channelName, p.serverName]);

  useEffect(() => () => void (slowTimer.current && clearInterval(slowTimer.current)), []);
  const startSlow = (seconds: number) => {
    if (slowTimer.current) clearInterval(slowTimer.current);
    setSlowLeft(seconds);
    slowTimer.current = setInterval(() => {
      setSlowLeft((n) => {
        if (n <= 1) {
          if (slowTimer.current) clearInterval(slowTimer.current);
          slowTimer.current = null;
          return 0;
        }
        return n - 1;
      });
    }, 1000);
  };

  const onSend = async (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined, expirySeconds: number | null) => {
    try {
      const created = await messageCalls.send(serverId, channelId, {
        content: text || null,
        ...(replyToId ? { reply_to: replyToId } : {}),
        ...(expirySeconds ? { expires_at_seconds: expirySeconds } : {}),
        has_attachments: !!files?.length,
      });
      if (files?.length && created?.id) {
        const form = new FormData();
        let total = 0;
        for (const f of files) {
          form.append('files', f.file);
          if (f.ttlHours != null) form.append('ttl_hours', String(f.ttlHours));
          total += f.file.size;
        }
        await uploadFile(messageCalls.attachmentsPath(serverId, channelId, created.id), form, total);
      }
    } catch (err) {
      if (text) useDraftsStore.getState().setDraft(channelId, text);
      if (status(err) === 429) {
        const data = answer(err);
        const wait = Number(data.retry_after) > 0 ? Math.ceil(Number(data.retry_after)) : p.slowmodeDelay > 0 ? p.slowmodeDelay : 30;
        startSlow(wait);
        toast.error(`Mode lent — attendez ${wait}s avant d'envoyer`);
      } else if (!isUpload(err)) {
        const data = answer(err);
        toast.error(typeof data.error === 'string' ? data.error : typeof data.message === 'string' ? data.message : "Échec de l'envoi");
      }
    }
  };

  const onEdit = useCallback(
    (id: string, text: string) => void messageCalls.edit(serverId, channelId, id, text).catch(() => toast.error('Modification impossible')),
    [serverId, channelId],
  );
  const onDelete = useCallback(
    (id: string) =>
      void messageCalls.remove(serverId, channelId, id).then(
        () => toast.success('Message supprimé'),
        () => toast.error('Suppression impossible'),
      ),
    [serverId, channelId],
  );
  const onPin = useCallback(
    (id: string, pinned: boolean) =>
      void (pinned ? messageCalls.unpin(serverId, channelId, id) : messageCalls.pin(serverId, channelId, id)).then(
        () => toast.success(pinned ? 'Message désépinglé' : 'Message épinglé'),
        () => toast.error(pinned ? 'Désépinglage impossible' : 'Épinglage impossible'),
      ),
    [serverId, channelId],
  );
  const onReact = useCallback(
    (id: string, emoji: string) => void messageCalls.react(serverId, channelId, id, emoji).catch((err) => toast.error(serviceError(err, 'Erreur'))),
    [serverId, channelId],
  );
  const onReply = useCallback(
    (m: Message) => setReplyTo({ id: m.id, author_username: m.author_username || 'inconnu', content: m.content ?? '' }),
    [],
  );

  const doExport = () => {
    const list = store.getState().messagesByChannel[channelId] ?? [];
    if (list.length === 0) return void toast.error('Aucun message à exporter');
    const blob = new Blob([exportText(channelName, list)], { type: 'text/plain;charset=utf-8' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = exportFileName(channelName);
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    toast.success(`${list.length} messages exportés`);
  };

  const toggle = (which: Panel) => setPanel((cur) => (cur === which ? (p.narrow ? 'none' : 'members') : which));
  useEffect(() => {
    const onSearch = () => setPanel((cur) => (cur === 'search' ? 'none' : 'search'));
    window.addEventListener('quillnest:toggle-search', onSearch);
    return () => window.removeEventListener('quillnest:toggle-search', onSearch);
  }, []);
  useEffect(() => {
    if (panel !== 'pinned' && panel !== 'search') return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      const el = document.activeElement as HTMLElement | null;
      if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA')) return el.blur();
      setPanel('none');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [panel]);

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

  const setSplit = useSplitStore((s) => s.setSplitChannel);
  const mainChannel = useParams().channelId;
  const announcement = p.channelType === 'announcement';
  const muted = timeoutEnd !== null;
  const timeoutLabel = timeoutEnd ? new Date(timeoutEnd).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', hour12: false }) : '';
  const placeholder = muted ? 'Vous êtes en sourdine' : slowLeft > 0 ? `Attendez ${slowLeft}s (mode lent)...` : `Message dans #${channelName}`;
  const typingText = typingLine(Object.values(typing ?? {}));
  const Icon = announcement ? Megaphone : Hash;

  return (
    <section className="qn-chview" aria-label={`#${channelName}`}>
      <header className="qn-chview-header">
        {p.inSplit && <span className="qn-split-badge">Split</span>}
        <Icon size={18} aria-hidden="true" />
        <h1 className="qn-chview-name">{channelName}</h1>
        {announcement && <span className="qn-chview-chip">Annonces</span>}
        {p.slowmodeDelay > 0 && (
          <span className="qn-chview-chip" title={`Mode lent: ${p.slowmodeDelay}s`}>
            {slowBadge(p.slowmodeDelay)}
          </span>
        )}
        {p.topic && <span className="qn-chview-topic">{p.topic}</span>}
        <div className="qn-chview-actions">
          <button type="button" aria-label={`Exporter la conversation #${channelName} en fichier texte`} title="Exporter" onClick={doExport}>
            <Download size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Fils de discussion" aria-pressed={panel === 'threads'} onClick={() => toggle('threads')}>
            <MessageSquare size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Rechercher (Ctrl+F)" aria-pressed={panel === 'search'} onClick={() => toggle('search')}>
            <Search size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Messages épinglés" aria-pressed={panel === 'pinned'} onClick={() => toggle('pinned')}>
            <Pin size={18} aria-hidden="true" />
          </button>
          <button ref={notifButton} type="button" aria-label="Notifications" aria-expanded={notifOpen} onClick={() => setNotifOpen((v) => !v)}>
            <Bell size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Liste des membres" aria-pressed={panel === 'members'} onClick={() => setPanel((c) => (c === 'members' ? 'none' : 'members'))}>
            <Users size={18} aria-hidden="true" />
          </button>
          {!p.inSplit ? (
            <button type="button" aria-label="Ouvrir en split (Ctrl+Shift+S pour fermer)" onClick={() => setSplit(channelId)}>
              <SplitSquareHorizontal size={18} aria-hidden="true" />
            </button>
          ) : (
            <>
              {mainChannel && mainChannel !== channelId && (
                <button
                  type="button"
                  aria-label="Échanger avec le panneau principal"
                  onClick={() => {
                    setSplit(mainChannel);
                    navigate(`/servers/${serverId}/channels/${channelId}`);
                  }}
                >
                  <ArrowLeftRight size={18} aria-hidden="true" />
                </button>
              )}
              <button type="button" aria-label="Fermer le split (Ctrl+Shift+S)" onClick={() => setSplit(null)}>
                <X size={18} aria-hidden="true" />
              </button>
            </>
          )}
        </div>
        {notifOpen && <ChannelNotifPopover channelId={channelId} anchor={notifButton.current} onClose={() => setNotifOpen(false)} />}
      </header>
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
          <div className="qn-chview-main" role="tabpanel" aria-label="Tâches" />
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
              onLoadMore={onLoadMore}
              initialHighlightId={p.highlight}
              canManageMessages={p.canManageMessages}
              loadError={pageQuery.isError}
              onRetryLoad={() => void pageQuery.refetch()}
              hostShowsTyping
            />
            <div className="qn-typing-line" aria-live="polite">
              {typingText && (
                <>
                  <TypingDots />
                  {typingText}
                </>
              )}
            </div>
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
        {panel === 'pinned' && (
          <PinnedPanel serverId={serverId} channelId={channelId} channelName={channelName} settings={settings} onClose={() => setPanel('none')} />
        )}
        {panel === 'members' && <MembersPanel serverId={serverId} ownerId={p.ownerId} meId={p.meId} />}
      </div>
    </section>
  );
}

/** The upload routine toasts its own failure; the send path only restores the draft then. */
function isUpload(err: unknown): boolean {
  const url = (err as { config?: { url?: string } })?.config?.url ?? '';
  return url.endsWith('/attachments');
}
