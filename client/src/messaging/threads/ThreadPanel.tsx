import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Archive, ArchiveRestore, Lock, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { useGatewayStore } from '../../core/gateway/gateway';
import { textField } from '../../core/gateway/fields';
import { dayLabel, withDefaults } from '../list/timeLabels';
import { useUserSettings } from '../queries';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { SideMessageRow } from './SideMessageRow';
import { appendUrl, formatShortcut } from './sideText';
import { MAX_TEXT, TYPING_SEND_MS, isOwn, keepUnsent, throttle, typingText, typingTracker, unsentText } from './threadModel';
import { useMediaAttach } from './useMediaAttach';
import './threads.css';
import { useEscapeToClose } from '../../shared/useEscapeToClose';

export interface ThreadTarget {
  threadId?: string;
  messageId?: string;
}

interface Props {
  serverId: string;
  channelId: string;
  meId: string;
  target: ThreadTarget;
  onSelect: (target: ThreadTarget) => void;
  onClose: () => void;
}

const IGNORE_SCROLL_MS = 800;

/** One thread: chosen by its id or by the message it hangs off; without one yet, the first text creates it. */
export default function ThreadPanel({ serverId, channelId, meId, target, onSelect, onClose }: Props) {
  const qc = useQueryClient();
  const settings = withDefaults(useUserSettings().data);
  const threadsQuery = useQuery({ queryKey: sideKeys.threads(channelId), queryFn: () => sideCalls.threads(serverId, channelId), staleTime: 10_000 });
  const thread = (threadsQuery.data ?? []).find((t) => (target.threadId ? t.id === target.threadId : !!target.messageId && t.parent_message_id === target.messageId));
  const tid = thread?.id ?? '';
  const messagesQuery = useQuery({ queryKey: sideKeys.threadMessages(tid), queryFn: () => sideCalls.threadMessages(serverId, channelId, tid), enabled: !!tid });
  const messages = useMemo(() => messagesQuery.data ?? [], [messagesQuery.data]);
  const draftKey = tid ? `thread:${tid}` : `parent:${target.messageId ?? ''}`;
  const [text, setTextState] = useState(() => unsentText(draftKey));
  const [showTitle, setShowTitle] = useState(false);
  const [title, setTitle] = useState('');
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [typing, setTyping] = useState<string[]>([]);
  const [floating, setFloating] = useState<string | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const openedAt = useRef(Date.now());

  const setText = (t: string) => {
    setTextState(t);
    keepUnsent(draftKey, t);
  };
  useEffect(() => setTextState(unsentText(draftKey)), [draftKey]);

  // typing: sent at most every 2 s; remote names kept 3 s; all reset when the thread changes
  const sendTyping = useMemo(() => throttle(TYPING_SEND_MS), [tid]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    openedAt.current = Date.now();
    setFloating(null);
    const tracker = typingTracker(setTyping);
    tracker.reset();
    if (!tid) return;
    const off = useGatewayStore.getState().on('THREAD_TYPING', (m) => {
      const uid = textField(m.user_id);
      if (textField(m.thread_id) !== tid || !uid || uid === meId) return;
      tracker.seen(uid, textField(m.username) ?? 'Utilisateur');
    });
    return () => {
      off();
      tracker.reset();
    };
  }, [tid, meId]);

  useEffect(() => {
    listRef.current?.lastElementChild?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [messages.length]);

  useEscapeToClose(true, onClose);

  const media = useMediaAttach(serverId, channelId, (url) => setText(appendUrl(areaRef.current?.value ?? text, url)));
  const refresh = () => {
    void qc.invalidateQueries({ queryKey: sideKeys.threadMessages(tid) });
    void qc.invalidateQueries({ queryKey: sideKeys.threads(channelId) });
  };

  const send = () => {
    const content = text.trim();
    if (!content || busy) return;
    if (content.length > MAX_TEXT) return void toast.error(`Message trop long : ${content.length}/${MAX_TEXT} caractères`);
    setBusy(true);
    const done = thread
      ? sideCalls.sendThread(serverId, channelId, thread.id, content).then(refresh, (e) => {
          toast.error(errorText(e, 'Erreur'));
          throw e;
        })
      : sideCalls
          .createThread(serverId, channelId, { ...(title.trim() ? { title: title.trim() } : {}), first_message: content, ...(target.messageId ? { parent_message_id: target.messageId } : {}) })
          .then(
            (r) => {
              toast.success('Thread créé !');
              void qc.invalidateQueries({ queryKey: sideKeys.threads(channelId) });
              keepUnsent(draftKey, '');
              onSelect({ threadId: r.thread.id, messageId: target.messageId });
            },
            (e) => {
              toast.error(errorText(e, 'Erreur'));
              throw e;
            },
          );
    done
      .then(() => setText(''))
      .catch(() => undefined)
      .finally(() => setBusy(false));
  };

  const toggleArchive = () => {
    if (!thread) return;
    sideCalls.archiveThread(serverId, channelId, thread.id, !thread.archived).then(
      () => {
        toast.success(thread.archived ? 'Fil désarchivé' : 'Fil archivé');
        refresh();
      },
      (e) => toast.error(errorText(e, 'Erreur')),
    );
  };

  const onScroll = () => {
    if (Date.now() - openedAt.current < IGNORE_SCROLL_MS) return;
    const box = listRef.current;
    if (!box) return;
    const top = box.getBoundingClientRect().top;
    let label: string | null = null;
    for (const d of box.querySelectorAll<HTMLElement>('[data-date-label]')) if (d.getBoundingClientRect().top <= top) label = d.dataset.dateLabel ?? null;
    setFloating(label);
  };

  const closedText = thread?.archived ? 'Ce fil est archivé.' : thread?.locked ? 'Ce fil est verrouillé.' : null;
  let lastDay = '';
  return (
    <aside className="qn-side-panel qn-thread" aria-label="Fil de discussion">
      <header>
        <h2>{thread ? thread.title : 'Fil de discussion'}</h2>
        {thread?.locked && <Lock size={14} aria-label="Fil verrouillé" />}
        {thread && (
          <button type="button" aria-label={thread.archived ? 'Désarchiver le fil' : 'Archiver le fil'} title={thread.archived ? 'Désarchiver le fil' : 'Archiver le fil'} onClick={toggleArchive}>
            {thread.archived ? <ArchiveRestore size={16} aria-hidden="true" /> : <Archive size={16} aria-hidden="true" />}
          </button>
        )}
        <button type="button" aria-label="Fermer le fil de discussion" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      {thread && (
        <p className="qn-thread-sub">
          par {thread.creator_username} · {thread.message_count} messages
          {thread.archived && <span className="qn-thread-archived"> Fil archivé — lecture seule.</span>}
        </p>
      )}
      {!thread && threadsQuery.isSuccess && (
        <div className="qn-side-empty">
          <p>Pas encore de thread</p>
          {showTitle ? (
            <>
              <input aria-label="Titre du thread (optionnel)" placeholder="Titre du thread (optionnel)" value={title} maxLength={100} onChange={(e) => setTitle(e.target.value)} />
              <p className="qn-hint">Ou écrivez directement votre premier message ci-dessous</p>
            </>
          ) : (
            <button type="button" onClick={() => setShowTitle(true)}>
              + Créer un thread depuis ce message
            </button>
          )}
        </div>
      )}
      {thread && (
        <div className="qn-thread-list" ref={listRef} onScroll={onScroll}>
          {floating && <div className="qn-floating-day">{floating}</div>}
          {messages.length === 0 && <p className="qn-side-empty">Aucune réponse — soyez le premier !</p>}
          {messages.map((m) => {
            const day = dayLabel(new Date(m.created_at));
            const divider = day !== lastDay;
            lastDay = day;
            return (
              <Fragment key={m.id}>
                {divider && (
                  <div className="qn-day-divider" role="separator" aria-label={day} data-date-label={day}>
                    <span>{day}</span>
                  </div>
                )}
                <SideMessageRow
                  message={m}
                  meId={meId}
                  serverId={serverId}
                  settings={settings}
                  texts={{ edited: 'Message modifié', react: 'Réagir au message' }}
                  editing={editing === m.id}
                  onStartEdit={() => setEditing(m.id)}
                  onEndEdit={() => setEditing(null)}
                  onReact={(emoji) =>
                    void sideCalls.reactThread(serverId, channelId, tid, m.id, emoji).then(refresh, (e) => toast.error(errorText(e, 'Impossible de réagir')))
                  }
                  onEdit={(content) =>
                    void sideCalls.editThread(serverId, channelId, tid, m.id, content).then(
                      () => {
                        toast.success('Message modifié');
                        setEditing(null);
                        refresh();
                      },
                      (e) => toast.error(errorText(e, 'Impossible de modifier')),
                    )
                  }
                  onDelete={() =>
                    void sideCalls.deleteThread(serverId, channelId, tid, m.id).then(
                      () => {
                        toast.success('Message supprimé');
                        refresh();
                      },
                      (e) => toast.error(errorText(e, 'Impossible de supprimer')),
                    )
                  }
                />
              </Fragment>
            );
          })}
        </div>
      )}
      {closedText ? (
        <p className="qn-thread-closed">{closedText}</p>
      ) : (
        <div className="qn-thread-composer" data-composer="thread" onDrop={media.onDrop} onDragOver={media.onDragOver}>
          <div className="qn-typing-line" aria-live="polite">
            {typingText(typing)}
          </div>
          <div className="qn-thread-inputrow">
            {media.button}
            <textarea
              ref={areaRef}
              aria-label={thread ? 'Répondre au fil' : 'Premier message du thread'}
              placeholder={thread ? 'Répondre au fil...' : 'Premier message du thread...'}
              value={text}
              onPaste={media.onPaste}
              onChange={(e) => {
                setText(e.target.value);
                if (tid) sendTyping(() => useGatewayStore.getState().send({ type: 'THREAD_TYPING', thread_id: tid, server_id: serverId }));
              }}
              onKeyDown={(e) => {
                if (formatShortcut(e, setText)) return;
                if (e.key === 'ArrowUp' && !text && thread) {
                  const mine = [...messages].reverse().find((m) => isOwn(m, meId));
                  if (mine) {
                    e.preventDefault();
                    setEditing(mine.id);
                  }
                } else if (e.key === 'Enter' && !e.shiftKey) {
                  e.preventDefault();
                  send();
                }
              }}
            />
            <button type="button" disabled={!text.trim() || busy} onClick={send}>
              Envoyer
            </button>
          </div>
        </div>
      )}
    </aside>
  );
}
