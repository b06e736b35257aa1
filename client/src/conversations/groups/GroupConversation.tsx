import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeft, Pin, Search, Settings, Users } from 'lucide-react';
import { registerHandlers } from '../../core/gateway/dispatch';
import { simplifyNotificationText } from '../../core/notifications/notificationText';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { useAuthStore } from '../../core/session/authStore';
import { errorText } from '../../core/session/client';
import { shareableOrigin } from '../../core/session/env';
import { useDrawerOpener, useDrawerStore } from '../../core/shell/drawerStore';
import { ask } from '../../shared/confirm';
import { Spinner } from '../../shared/Spinner';
import { TypingDots } from '../../shared/TypingDots';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { usePageTitle } from '../../shared/usePageTitle';
import { dayLabel, uploadAttachments, useDraftsStore, userSettingsQuery, withDefaults, type OutgoingFile, type ReplyTarget } from '../../messaging';
import { MessageInput, ProfilePopover, useListDragBlur } from '../../messaging/views';
import { groupCalls } from '../conversationApi';
import { conversationKeys } from '../queryKeys';
import { useTypingUsers } from '../useTypingUsers';
import { groupPageHandlers } from './groupEvents';
import { GroupMessageRow, type RowHandlers } from './GroupMessageRow';
import { MembersPanel, PinsPanel, SearchPanel, SettingsPanel } from './GroupPanels';
import {
  isAtEnd,
  markerIndex,
  membersLabel,
  messageLink,
  newMessagesLabel,
  onArrival,
  positionToRemember,
  sameDay,
  typingLine,
} from './groupModel';
import { useGroupMessages } from './useGroupMessages';
import './GroupConversation.css';

type Panel = 'none' | 'search' | 'pins' | 'settings' | 'members';

const HIGHLIGHT_DELAY_MS = 300;
const HIGHLIGHT_TINT_MS = 2_000;
const FLOATING_DATE_MS = 1_200;

/** Scroll positions per group, for as long as the application page stays loaded. */
const rememberedPositions = new Map<string, number>();

const distanceFromEnd = (el: HTMLElement) => el.scrollHeight - el.scrollTop - el.clientHeight;

export function GroupConversation({ groupId, highlight }: { groupId: string; highlight: string | null }) {
  const navigate = useNavigate();
  const qc = useQueryClient();
  const narrow = useNarrowWindow();
  const meId = useAuthStore((s) => s.user?.id ?? '');
  const [panel, setPanel] = useState<Panel>('none');
  const [replyTo, setReplyTo] = useState<ReplyTarget | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [profile, setProfile] = useState<{ userId: string; x: number; y: number } | null>(null);
  const [newCount, setNewCount] = useState(0);
  const [tinted, setTinted] = useState<string | null>(null);
  const [floatingDate, setFloatingDate] = useState<string | null>(null);
  // read while rendering, before the page marks the group read
  const [unreadAtOpen] = useState(() => useUnreadStore.getState().counts[groupId] ?? 0);
  const typing = useTypingUsers();
  const dragBlur = useListDragBlur();

  const info = useQuery({ queryKey: conversationKeys.group(groupId), queryFn: () => groupCalls.info(groupId) });
  const settings = withDefaults(useQuery({ ...userSettingsQuery(), staleTime: 60_000 }).data);
  const name = info.data?.name || 'Groupe';
  const ready = !!info.data;
  const { time_format, date_format } = settings;
  const fmt = useMemo(() => ({ time_format, date_format }), [time_format, date_format]);
  usePageTitle(info.data ? name : null);
  useDrawerOpener(narrow);

  const { messages, setMessages, filled, hasMore, loadingOlder, loadOlder, query, has } = useGroupMessages(groupId, highlight);

  const members = info.data?.members;
  const nameOf = useCallback((uid: string) => members?.find((m) => String(m.id) === uid)?.username ?? null, [members]);
  const membersRef = useRef(nameOf);
  useEffect(() => {
    membersRef.current = nameOf;
  }, [nameOf]);

  useEffect(
    () =>
      registerHandlers(
        groupPageHandlers({
          groupId,
          meId,
          queryClient: qc,
          update: setMessages,
          nameOf: (uid) => membersRef.current(uid),
          onTyping: typing.add,
          onGone: () => navigate('/'),
          has,
        }),
      ),
    [groupId, meId, qc, setMessages, typing.add, navigate, has],
  );

  useEffect(() => {
    const onSearch = () => setPanel((cur) => (cur === 'search' ? 'none' : 'search'));
    window.addEventListener('quillnest:toggle-search', onSearch);
    return () => window.removeEventListener('quillnest:toggle-search', onSearch);
  }, []);

  // Read when shown and on each focus.
  useEffect(() => {
    const mark = () => {
      useUnreadStore.getState().reset(groupId);
      groupCalls.markRead(groupId).catch(() => {});
    };
    mark();
    window.addEventListener('focus', mark);
    return () => window.removeEventListener('focus', mark);
  }, [groupId]);

  // --- scrolling ----------------------------------------------------------------------------------
  const scrollRef = useRef<HTMLDivElement>(null);
  const lastDistance = useRef(0);
  const initialDone = useRef(false);
  const [markerId, setMarkerId] = useState<string | null>(null);
  const shown = useRef<{ first: string | null; last: string | null; count: number }>({ first: null, last: null, count: 0 });
  const beforePrepend = useRef<{ top: number; height: number } | null>(null);
  const floatTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (floatTimer.current && clearTimeout(floatTimer.current)), []);

  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el || !filled || !ready) return;
    const prev = shown.current;
    shown.current = { first: messages[0]?.id ?? null, last: messages.at(-1)?.id ?? null, count: messages.length };
    if (!initialDone.current) {
      initialDone.current = true;
      const at = markerIndex(messages, unreadAtOpen);
      setMarkerId(at >= 0 ? messages[at]!.id : null);
      const remembered = rememberedPositions.get(groupId);
      if (highlight) return;
      if (remembered !== undefined && unreadAtOpen === 0) el.scrollTop = remembered;
      else el.scrollTop = el.scrollHeight;
      lastDistance.current = distanceFromEnd(el);
      return;
    }
    if (beforePrepend.current && prev.first !== shown.current.first) {
      // older messages came above: the rows being read stay where they were
      const { top, height } = beforePrepend.current;
      beforePrepend.current = null;
      el.scrollTop = top + (el.scrollHeight - height);
      return;
    }
    const lastIndex = prev.last ? messages.findIndex((m) => m.id === prev.last) : -1;
    const added = lastIndex >= 0 ? messages.length - 1 - lastIndex : 0;
    const decision = onArrival(added, lastDistance.current);
    if (decision === 'follow') el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    else if (decision === 'count') setNewCount((n) => n + added);
  }, [messages, filled, ready, groupId, highlight, unreadAtOpen]);

  // The highlighted message, centred and tinted a moment.
  useEffect(() => {
    if (!filled || !ready || !highlight) return;
    const t = setTimeout(() => {
      document.getElementById(`gdm-${highlight}`)?.scrollIntoView({ block: 'center' });
      setTinted(highlight);
    }, HIGHLIGHT_DELAY_MS);
    return () => clearTimeout(t);
  }, [filled, ready, highlight]);
  useEffect(() => {
    if (!tinted) return;
    const t = setTimeout(() => setTinted(null), HIGHLIGHT_TINT_MS);
    return () => clearTimeout(t);
  }, [tinted]);

  const onScroll = () => {
    const el = scrollRef.current;
    if (!el) return;
    const d = distanceFromEnd(el);
    lastDistance.current = d;
    if (isAtEnd(d)) setNewCount(0);
    const keep = positionToRemember(el.scrollTop, d);
    if (keep === null) rememberedPositions.delete(groupId);
    else rememberedPositions.set(groupId, keep);
    // while reading history, the day of the topmost separator scrolled past, shown a moment
    if (isAtEnd(d)) return;
    let label: string | null = null;
    for (const sep of el.querySelectorAll<HTMLElement>('[data-gdm-day]')) {
      if (sep.offsetTop - el.offsetTop <= el.scrollTop + 4) label = sep.dataset.gdmDay ?? null;
      else break;
    }
    if (!label) return;
    setFloatingDate(label);
    if (floatTimer.current) clearTimeout(floatTimer.current);
    floatTimer.current = setTimeout(() => setFloatingDate(null), FLOATING_DATE_MS);
  };

  const toEnd = () => {
    const el = scrollRef.current;
    if (el) el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    setNewCount(0);
  };

  const onLoadOlder = () => {
    const el = scrollRef.current;
    if (el) beforePrepend.current = { top: el.scrollTop, height: el.scrollHeight };
    void loadOlder();
  };

  // --- actions --------------------------------------------------------------------------------------
  const live = useRef({ messages, groupId });
  useEffect(() => {
    live.current = { messages, groupId };
  }, [messages, groupId]);

  const handlers = useMemo<RowHandlers>(() => {
    const link = (id: string) => messageLink(shareableOrigin(), groupId, id);
    return {
      react: (id, emoji) => void groupCalls.react(groupId, id, emoji).catch(() => toast.error("Impossible d'ajouter la réaction")),
      reply: (m) => setReplyTo({ id: m.id, author_username: m.sender_username || 'inconnu', content: m.content ?? '' }),
      pin: (id) =>
        void groupCalls.pin(groupId, id).then(
          (pinned) => {
            toast.success(pinned ? 'Message épinglé' : 'Message désépinglé');
            void qc.invalidateQueries({ queryKey: conversationKeys.groupPins(groupId) });
          },
          (err) => toast.error(errorText(err, 'Erreur')),
        ),
      copyText: (m) =>
        void navigator.clipboard
          .writeText(m.content ?? '')
          .then(() => toast.success('Texte copié'))
          .catch(() => toast.error('Impossible de copier')),
      copyLink: (id) =>
        void navigator.clipboard
          .writeText(link(id))
          .then(() => toast.success('Lien du message copié'))
          .catch(() => toast.error('Impossible de copier')),
      share:
        typeof navigator.share === 'function'
          ? (m) =>
              void navigator
                .share({ title: 'Message Quillnest', text: simplifyNotificationText(m.content ?? '').slice(0, 200), url: link(m.id) })
                .catch(() => {})
          : null,
      startEdit: (id) => setEditingId(id),
      cancelEdit: () => setEditingId(null),
      saveEdit: (id, text) =>
        void groupCalls.edit(groupId, id, text).then(
          () => {
            toast.success('Message modifié');
            setEditingId(null);
          },
          () => toast.error('Impossible de modifier'),
        ),
      remove: (id) =>
        void ask({
          title: 'Supprimer le message',
          message: 'Êtes-vous sûr de vouloir supprimer ce message ? Cette action est irréversible.',
          confirmLabel: 'Supprimer',
          cancelLabel: 'Annuler',
          danger: true,
        }).then((yes) => {
          if (yes) groupCalls.remove(groupId, id).catch(() => toast.error('Impossible de supprimer'));
        }),
      openReply: (id) => {
        const row = document.getElementById(`gdm-${id}`);
        if (row && live.current.messages.some((m) => m.id === id)) row.scrollIntoView({ block: 'center', behavior: 'smooth' });
        else navigate(`/dms/groups/${encodeURIComponent(groupId)}?highlight=${encodeURIComponent(id)}`);
      },
      openProfile: (userId, x, y) => setProfile({ userId, x, y }),
    };
  }, [groupId, qc, navigate]);

  const openHighlighted = (id: string) => navigate(`/dms/groups/${encodeURIComponent(groupId)}?highlight=${encodeURIComponent(id)}`);

  const onSend = async (raw: string, replyToId: string | undefined, files: OutgoingFile[] | undefined) => {
    const text = raw.trim();
    if (!text && !files?.length) return;
    setReplyTo(null);
    let created: { id?: unknown };
    try {
      created = await groupCalls.send(groupId, { content: text || null, has_attachments: !!files?.length, reply_to: replyToId ?? null });
    } catch {
      toast.error("Erreur d'envoi");
      if (text) useDraftsStore.getState().setDraft(groupId, text);
      return;
    }
    const id = created?.id === undefined || created.id === null ? '' : String(created.id);
    if (!files?.length || !id) return;
    // the message stays without its files when the upload fails
    await uploadAttachments(groupCalls.attachmentsPath(groupId, id), files).catch(() => {});
  };
  const onComposerEdit = (id: string, text: string) => handlers.saveEdit(id, text);

  const toggle = (which: Panel) => setPanel((cur) => (cur === which ? 'none' : which));
  const typingText = typingLine(typing.names);

  if (info.isError && !info.data) {
    return (
      <section className="qn-gdm qn-gdm-error" aria-label="Groupe">
        <p>Groupe introuvable</p>
      </section>
    );
  }
  if (!info.data) return <Spinner />;

  const toolbar = [
    { id: 'search' as const, label: 'Rechercher dans le groupe', title: 'Rechercher', Icon: Search },
    { id: 'pins' as const, label: 'Messages épinglés', title: 'Messages épinglés', Icon: Pin },
    { id: 'settings' as const, label: 'Paramètres du groupe', title: 'Paramètres du groupe', Icon: Settings },
    { id: 'members' as const, label: 'Membres du groupe', title: 'Voir les membres', Icon: Users },
  ];

  return (
    <section className="qn-gdm" aria-label={name}>
      <header className="qn-gdm-header">
        {narrow && (
          <button type="button" className="qn-gdm-icon" aria-label="Retour aux messages" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <ArrowLeft size={18} aria-hidden="true" />
          </button>
        )}
        <span className="qn-gdm-initial" aria-hidden="true">
          {name.charAt(0).toUpperCase()}
        </span>
        <h1 className="qn-gdm-name">{name}</h1>
        <span className="qn-gdm-count">{membersLabel(info.data.members.length)}</span>
        <div className="qn-gdm-toggles">
          {toolbar.map(({ id, label, title, Icon }) => (
            <button key={id} type="button" className="qn-gdm-icon" aria-label={label} title={title} aria-pressed={panel === id} onClick={() => toggle(id)}>
              <Icon size={18} aria-hidden="true" />
            </button>
          ))}
        </div>
      </header>
      <div className="qn-gdm-body">
        <div className="qn-gdm-main">
          {floatingDate && <div className="qn-gdm-floating-date">{floatingDate}</div>}
          <div className="qn-gdm-scroll" ref={scrollRef} onScroll={onScroll} {...dragBlur} role="log" aria-label={`Messages de ${name}`}>
            {!filled && query.isError ? (
              <div className="qn-gdm-load-error" role="alert">
                <span aria-hidden="true">⚠️</span>
                <p>Impossible de charger les messages</p>
                <p>Problème réseau ou serveur.</p>
                <button type="button" onClick={() => void query.refetch()}>
                  Réessayer
                </button>
              </div>
            ) : !filled ? (
              <Spinner />
            ) : (
              <>
                {hasMore && (
                  <button type="button" className="qn-gdm-more" disabled={loadingOlder} onClick={onLoadOlder}>
                    {loadingOlder ? 'Chargement...' : 'Charger plus'}
                  </button>
                )}
                {messages.map((m, i) => {
                  const prev = messages[i - 1];
                  const day = !prev || !sameDay(prev.created_at, m.created_at) ? dayLabel(new Date(m.created_at)) : null;
                  return (
                    <div key={m.id} className={tinted === m.id ? 'qn-gdm-slot qn-gdm-tinted' : 'qn-gdm-slot'}>
                      {day && (
                        <div className="qn-gdm-day" data-gdm-day={day} role="separator">
                          {day}
                        </div>
                      )}
                      {markerId === m.id && (
                        <div className="qn-gdm-marker" role="separator">
                          Nouveaux messages
                        </div>
                      )}
                      <GroupMessageRow
                        message={m}
                        mine={m.sender_id === meId}
                        editing={editingId === m.id}
                        linkPreview={settings.link_preview}
                        dateFormat={fmt}
                        handlers={handlers}
                      />
                    </div>
                  );
                })}
              </>
            )}
          </div>
          {newCount > 0 && (
            <button type="button" className="qn-gdm-jump" onClick={toEnd}>
              {newMessagesLabel(newCount)}
            </button>
          )}
          <div className="qn-gdm-typing" aria-live="polite">
            {typingText && (
              <>
                <TypingDots />
                {typingText}
              </>
            )}
          </div>
          <MessageInput
            channelId={groupId}
            serverId=""
            messagesPath={groupCalls.messagesPath(groupId)}
            placeholder={`Message dans ${name}...`}
            onSend={(text, reply, files) => void onSend(text, reply, files)}
            onEdit={onComposerEdit}
            replyTo={replyTo}
            onCancelReply={() => setReplyTo(null)}
            sending={false}
          />
        </div>
        {panel === 'search' && <SearchPanel groupId={groupId} fmt={fmt} onOpen={openHighlighted} onClose={() => setPanel('none')} />}
        {panel === 'pins' && <PinsPanel groupId={groupId} fmt={fmt} onOpen={openHighlighted} onUnpin={handlers.pin} onClose={() => setPanel('none')} />}
        {panel === 'settings' && <SettingsPanel groupId={groupId} info={info.data} onClose={() => setPanel('none')} />}
        {panel === 'members' && <MembersPanel info={info.data} meId={meId} onClose={() => setPanel('none')} />}
      </div>
      {profile && <ProfilePopover userId={profile.userId} x={profile.x} y={profile.y} onClose={() => setProfile(null)} />}
    </section>
  );
}
