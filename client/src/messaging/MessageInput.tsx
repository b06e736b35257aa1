import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BarChart3, CalendarClock, Mic, Paperclip, Reply, SendHorizontal, Timer, X, Zap } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { useGatewayStore } from '../core/gateway/gateway';
import { useMessageStore } from './messageStore';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { useDraftsStore } from './draftsStore';
import { composerKeys } from './queryKeys';
import { useTypeToFocus } from './useTypeToFocus';
import { AutocompletePopup, type PopupItem } from './composer/AutocompletePopup';
import { ExpiryPopover, expiryLabel } from './composer/ExpiryPopover';
import { FileDropOverlay } from './composer/FileDropOverlay';
import { FormatToolbar } from './composer/FormatToolbar';
import { LinkBox } from './composer/LinkBox';
import { PendingAttachments } from './composer/PendingAttachments';
import { PollCreator } from './composer/PollCreator';
import { QuickRepliesPopover } from './composer/QuickRepliesPopover';
import { ScheduledPopover } from './composer/ScheduledPopover';
import { VoiceRecorder } from './composer/VoiceRecorder';
import { filesOf, prepareBatch, releasePreviews, toPending, type PendingAttachment } from './composer/attachments';
import { INSTANT_COMMANDS, commandMatches, type CommandEntry } from './composer/commands';
import { fetchServerChannels, fetchServerCommands, searchUsers, type ChannelSummary, type MentionCandidate } from './composer/composerApi';
import { applyFormat, insertAt, insertLink, type Edit, type FormatName } from './composer/formatting';
import { MAX_LENGTH, SAVING_NOTICE_ABOVE, TYPING_SPACING_MS, counter, formatSize, refusalText, tooLongText } from './composer/limits';
import { lastOwnMessage, planSend, sendDisabled } from './composer/sending';
import { emojiInsertion, emojiMatches, type EmojiEntry } from './composer/shortcodes';
import { findTriggers, replaceSpan, type Trigger } from './composer/triggers';
import { voiceSupported } from './composer/voice';
import './MessageInput.css';
import { customEmojisQuery } from './queries';

export { MAX_LENGTH };

export interface ReplyTarget {
  id: string;
  author_username: string;
  content: string;
}

/** A file handed to `onSend`, with its lifetime in hours (null: kept). */
export interface OutgoingFile {
  file: File;
  ttlHours: number | null;
}

export interface MessageInputProps {
  channelId: string;
  /** empty in a direct conversation */
  serverId: string;
  placeholder?: string;
  onSend: (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined, expirySeconds: number | null) => void;
  onEdit?: (messageId: string, text: string) => void;
  replyTo: ReplyTarget | null;
  onCancelReply: () => void;
  sending: boolean;
}

// The pickers of GIFs, emojis and stickers are not built yet: their buttons stay hidden and /giphy is plain text.
const PICKERS_AVAILABLE = false;
const MAX_AREA_HEIGHT = 144;

type Popover = 'expiry' | 'quick' | 'scheduled' | 'poll' | null;
type Active =
  | { kind: 'emoji'; trigger: Trigger; entries: EmojiEntry[] }
  | { kind: 'command'; trigger: Trigger; entries: CommandEntry[] }
  | { kind: 'mention'; trigger: Trigger; entries: MentionCandidate[] }
  | { kind: 'channel'; trigger: Trigger; entries: ChannelSummary[] };

const finePointer = () => window.matchMedia?.('(pointer: fine)').matches ?? false;

export function MessageInput({ channelId, serverId, placeholder, onSend, onEdit, replyTo, onCancelReply, sending }: MessageInputProps) {
  const [text, setText] = useState(() => useDraftsStore.getState().drafts[channelId] ?? '');
  const [caret, setCaret] = useState(0);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [attachments, setAttachments] = useState<PendingAttachment[]>([]);
  const [expiry, setExpiry] = useState<number | null>(null);
  const [popover, setPopover] = useState<Popover>(null);
  const [linkBox, setLinkBox] = useState<{ start: number; end: number; label: string } | null>(null);
  const [selected, setSelected] = useState(0);
  const [dismissed, setDismissed] = useState(false);
  const [recording, setRecording] = useState(false);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const pendingSelection = useRef<[number, number] | null>(null);
  const typingBlocked = useRef<ReturnType<typeof setTimeout> | null>(null);
  const textRef = useRef(text);
  textRef.current = text;
  const attachmentsRef = useRef(attachments);
  attachmentsRef.current = attachments;

  const narrow = useNarrowWindow();
  const userId = useAuthStore((s) => s.user?.id);
  const draft = useDraftsStore((s) => s.drafts[channelId]);
  useTypeToFocus();

  // --- channel change, external draft, unmount -------------------------------------------------
  const firstChannel = useRef(true);
  useEffect(() => {
    if (firstChannel.current) {
      firstChannel.current = false;
      return;
    }
    setText(useDraftsStore.getState().drafts[channelId] ?? '');
    setAttachments((list) => {
      releasePreviews(list);
      return [];
    });
    setExpiry(null);
    setEditingId(null);
    setLinkBox(null);
    setPopover((p) => (p === 'expiry' || p === 'scheduled' ? null : p));
    if (!finePointer()) return;
    const t = setTimeout(() => areaRef.current?.focus(), 50);
    return () => clearTimeout(t);
  }, [channelId]);

  useEffect(() => {
    // a failed send puts the text back as the draft
    if (draft && draft.trim() && textRef.current === '') setText(draft);
  }, [draft]);

  useEffect(
    () => () => {
      releasePreviews(attachmentsRef.current);
      if (typingBlocked.current) clearTimeout(typingBlocked.current);
    },
    [],
  );

  // --- text area ------------------------------------------------------------------------------
  useLayoutEffect(() => {
    const el = areaRef.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight || 0, MAX_AREA_HEIGHT)}px`;
    if (pendingSelection.current) {
      const [s, e] = pendingSelection.current;
      pendingSelection.current = null;
      el.focus();
      el.setSelectionRange(s, e);
    }
  }, [text]);

  const notifyTyping = () => {
    if (typingBlocked.current) return;
    useGatewayStore.getState().send({ type: 'TYPING_START', channel_id: channelId });
    typingBlocked.current = setTimeout(() => {
      typingBlocked.current = null;
    }, TYPING_SPACING_MS);
  };

  const change = (value: string, caretAt: number) => {
    setText(value);
    useDraftsStore.getState().setDraft(channelId, value);
    setCaret(caretAt);
    setSelected(0);
    setDismissed(false);
    notifyTyping();
  };

  /** A programmatic edit of the text, kept in the draft like typing. */
  const applyEdit = (edit: Edit) => {
    pendingSelection.current = [edit.selStart, edit.selEnd];
    setText(edit.text);
    useDraftsStore.getState().setDraft(channelId, edit.text);
    setCaret(edit.selEnd);
    setSelected(0);
    setDismissed(false);
  };

  const selection = (): [number, number] => {
    const el = areaRef.current;
    return el ? [el.selectionStart, el.selectionEnd] : [text.length, text.length];
  };

  const format = (name: FormatName) => {
    const [s, e] = selection();
    applyEdit(applyFormat(text, s, e, name));
  };
  const openLinkBox = () => {
    const [s, e] = selection();
    setLinkBox({ start: s, end: e, label: s === e ? 'texte' : text.slice(s, e) });
  };
  const insertAtCaret = (value: string) => {
    const [s, e] = selection();
    applyEdit(insertAt(text, s, e, value));
  };

  // --- autocompletion -------------------------------------------------------------------------
  const triggers = useMemo(() => (dismissed ? [] : findTriggers(text, caret, !!serverId)), [text, caret, serverId, dismissed]);
  const triggerOf = (kind: Trigger['kind']) => triggers.find((t) => t.kind === kind);
  const mentionTrigger = triggerOf('mention');
  const channelTrigger = triggerOf('channel');
  const commandTrigger = triggerOf('command');
  const emojiTrigger = triggerOf('emoji');

  const mentionQuery = mentionTrigger?.query ?? '';
  const mentions = useQuery({
    queryKey: composerKeys.mentionSearch(serverId, mentionQuery),
    queryFn: () => searchUsers(mentionQuery, serverId),
    enabled: mentionQuery.length >= 1,
    retry: false,
  });
  const channels = useQuery({
    queryKey: composerKeys.serverChannelsList(serverId),
    queryFn: () => fetchServerChannels(serverId),
    enabled: !!serverId && !!channelTrigger,
    staleTime: 30_000,
    retry: false,
  });
  const commands = useQuery({
    queryKey: composerKeys.serverCommands(serverId),
    queryFn: () => fetchServerCommands(serverId),
    enabled: !!serverId && !!commandTrigger,
    staleTime: 60_000,
    retry: false,
  });
  const emojis = useQuery({
    ...customEmojisQuery(serverId),
    enabled: !!serverId && !!emojiTrigger,
  });

  const active: Active | null = useMemo(() => {
    if (emojiTrigger) {
      const entries = emojiMatches(emojiTrigger.query, emojis.data ?? []);
      if (entries.length) return { kind: 'emoji', trigger: emojiTrigger, entries };
    }
    if (commandTrigger) {
      const entries = commandMatches(commandTrigger.query, serverId ? (commands.data ?? []) : [], PICKERS_AVAILABLE);
      if (entries.length) return { kind: 'command', trigger: commandTrigger, entries };
    }
    if (mentionTrigger && mentionTrigger.query && !mentions.isError && mentions.data?.length) {
      return { kind: 'mention', trigger: mentionTrigger, entries: mentions.data };
    }
    if (channelTrigger) {
      const q = channelTrigger.query.toLowerCase();
      const entries = (channels.data ?? []).filter((c) => c.name.toLowerCase().includes(q)).slice(0, 5);
      if (entries.length) return { kind: 'channel', trigger: channelTrigger, entries };
    }
    return null;
  }, [emojiTrigger, commandTrigger, mentionTrigger, channelTrigger, emojis.data, commands.data, mentions.data, mentions.isError, channels.data, serverId]);

  const popupCount = active?.entries.length ?? 0;
  const sel = Math.min(selected, Math.max(0, popupCount - 1));

  // --- sending --------------------------------------------------------------------------------
  const afterSend = () => {
    setText('');
    useDraftsStore.getState().clearDraft(channelId);
    setAttachments((list) => {
      releasePreviews(list);
      return [];
    });
    setDismissed(false);
    setLinkBox(null);
    if (replyTo) onCancelReply();
    areaRef.current?.focus();
  };

  const leaveEdit = () => {
    setEditingId(null);
    setText('');
    useDraftsStore.getState().clearDraft(channelId);
  };

  const send = () => {
    const plan = planSend({ text, sending, editingId, hasFiles: attachments.length > 0, withGiphy: PICKERS_AVAILABLE });
    switch (plan.kind) {
      case 'blocked':
      case 'nothing':
      case 'giphy':
        return;
      case 'tooLong':
        toast.error(tooLongText(plan.length));
        return;
      case 'edit':
        onEdit?.(plan.messageId, plan.text);
        leaveEdit();
        return;
      case 'endEdit':
        leaveEdit();
        return;
      case 'command':
        onSend(plan.text, replyTo?.id, undefined, null);
        afterSend();
        return;
      case 'send': {
        const files = attachments.length ? attachments.map(({ file, ttlHours }) => ({ file, ttlHours })) : undefined;
        onSend(plan.text, replyTo?.id, files, expiry);
        afterSend();
      }
    }
  };

  const choose = (index: number) => {
    if (!active) return;
    const { trigger } = active;
    if (active.kind === 'emoji') {
      const entry = active.entries[index]!;
      const r = replaceSpan(text, trigger.start, caret, `${emojiInsertion(entry)} `);
      applyEdit({ text: r.text, selStart: r.caret, selEnd: r.caret });
    } else if (active.kind === 'command') {
      const entry = active.entries[index]!;
      const name = entry.command.name;
      if (entry.kind === 'builtin' && INSTANT_COMMANDS.has(name)) {
        if (sending) return;
        onSend(entry.command.text('') ?? '', replyTo?.id, undefined, null);
        afterSend();
        return;
      }
      const value = `/${name} `;
      applyEdit({ text: value, selStart: value.length, selEnd: value.length });
    } else if (active.kind === 'mention') {
      const r = replaceSpan(text, trigger.start, caret, `@${active.entries[index]!.username} `);
      applyEdit({ text: r.text, selStart: r.caret, selEnd: r.caret });
    } else {
      const r = replaceSpan(text, trigger.start, caret, `#${active.entries[index]!.name} `);
      applyEdit({ text: r.text, selStart: r.caret, selEnd: r.caret });
    }
  };

  const keyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (active && popupCount > 0) {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        setSelected(Math.max(0, Math.min(popupCount - 1, sel + (e.key === 'ArrowDown' ? 1 : -1))));
        return;
      }
      if (e.key === 'Tab' || e.key === 'Enter') {
        e.preventDefault();
        choose(sel);
        return;
      }
      if (e.key === 'Escape') {
        e.preventDefault();
        setDismissed(true);
        return;
      }
    }
    const key = e.key.toLowerCase();
    if (e.ctrlKey && !e.altKey && !e.shiftKey && (key === 'b' || key === 'i' || key === 'u' || key === 'k')) {
      e.preventDefault();
      if (key === 'k') openLinkBox();
      else format(key === 'b' ? 'bold' : key === 'i' ? 'italic' : 'underline');
      return;
    }
    if (e.ctrlKey && e.shiftKey && !e.altKey && key === 'x') {
      e.preventDefault();
      format('strike');
      return;
    }
    if (e.key === 'ArrowUp' && text === '' && editingId === null && onEdit && userId) {
      const mine = lastOwnMessage(useMessageStore.getState().messagesByChannel[channelId] ?? [], userId);
      if (mine) {
        e.preventDefault();
        const content = mine.content ?? '';
        setEditingId(mine.id);
        pendingSelection.current = [content.length, content.length];
        setText(content);
        setCaret(content.length);
        return;
      }
    }
    if (e.key === 'Escape' && editingId !== null) {
      e.preventDefault();
      leaveEdit();
      return;
    }
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      send();
    }
  };

  // --- attachments ----------------------------------------------------------------------------
  const addFiles = useCallback(async (files: File[]) => {
    if (!files.length) return;
    const batch = await prepareBatch(files);
    if (batch.refused.length) toast.error(refusalText(batch.refused));
    if (batch.saving > SAVING_NOTICE_ABOVE) {
      const before = batch.accepted.reduce((n, f) => n + f.size, 0) + batch.saving;
      const after = before - batch.saving;
      toast.success(`Photo optimisée : ${formatSize(before)} → ${formatSize(after)}`, { duration: 3000 });
    }
    if (batch.accepted.length) setAttachments((list) => [...list, ...batch.accepted.map(toPending)]);
  }, []);

  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      const files = filesOf(e.clipboardData);
      if (!files.length) return;
      e.preventDefault();
      void addFiles(files);
    };
    document.addEventListener('paste', onPaste);
    return () => document.removeEventListener('paste', onPaste);
  }, [addFiles]);

  const removeAttachment = (index: number) =>
    setAttachments((list) => {
      releasePreviews([list[index]!]);
      return list.filter((_, i) => i !== index);
    });

  const pickFiles = (e: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(e.target.files ?? []);
    e.target.value = '';
    void addFiles(files);
  };

  // --- rendering ------------------------------------------------------------------------------
  const toggle = (p: Exclude<Popover, null>) => setPopover((cur) => (cur === p ? null : p));
  const count = counter(text.length);
  const popupLabel =
    active &&
    {
      emoji: `Emoji — :${active.trigger.query}`,
      command: `Commandes — /${active.trigger.query}`,
      mention: `Membres — @${active.trigger.query}`,
      channel: `Canaux — #${active.trigger.query}`,
    }[active.kind];
  const popupItems: PopupItem[] = !active
    ? []
    : active.kind === 'emoji'
      ? active.entries.map((en) => ({
          key: `${en.kind}-${en.name}`,
          content: (
            <>
              {en.kind === 'unicode' ? <span className="qn-popup-emoji">{en.emoji}</span> : <img src={en.url} alt="" width={20} height={20} />}
              <span>:{en.name}:</span>
            </>
          ),
        }))
      : active.kind === 'command'
        ? active.entries.map((en) => ({
            key: `${en.kind}-${en.command.name}`,
            content: (
              <>
                <span className="qn-popup-name">/{en.command.name}</span>
                <span className="qn-popup-desc">{en.command.description}</span>
                {en.kind === 'builtin' ? (
                  <span className="qn-popup-usage">{en.command.usage}</span>
                ) : (
                  <>
                    <span className="qn-popup-usage">/{en.command.name}</span>
                    <span className="qn-popup-badge">{en.command.bot_name ? `BOT · ${en.command.bot_name}` : 'BOT'}</span>
                  </>
                )}
              </>
            ),
          }))
        : active.kind === 'mention'
          ? active.entries.map((u) => ({
              key: u.id,
              content: (
                <>
                  {u.avatar ? <img className="qn-popup-avatar" src={u.avatar} alt="" /> : <span className="qn-popup-avatar">{u.username.charAt(0).toUpperCase()}</span>}
                  <span className="qn-popup-name">{u.username}</span>
                  <span className="qn-popup-desc">#{u.discriminator}</span>
                </>
              ),
            }))
          : active.entries.map((c) => ({ key: c.id, content: <span className="qn-popup-name">#{c.name}</span> }));

  const showToolbar = !narrow || text.trim() !== '';
  const expiryTitle = expiry === null ? 'Message éphémère' : `Message éphémère : ${expiryLabel(expiry)}`;
  const voiceOk = voiceSupported();

  return (
    <div
      className="qn-composer"
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        const files = filesOf(e.dataTransfer);
        if (!files.length) return;
        e.preventDefault();
        void addFiles(files);
      }}
    >
      <FileDropOverlay onFiles={(files) => void addFiles(files)} />
      {editingId !== null && (
        <div className="qn-composer-strip">
          <span>
            Édition du message <span className="qn-muted">· Echap pour annuler</span>
          </span>
          <button type="button" aria-label="Annuler l'édition" onClick={leaveEdit}>
            <X size={14} aria-hidden />
          </button>
        </div>
      )}
      {replyTo && editingId === null && (
        <div className="qn-composer-strip">
          <Reply size={14} aria-hidden />
          <span>
            Réponse à <strong>{replyTo.author_username}</strong> <span className="qn-muted">{replyTo.content.slice(0, 80)}</span>
          </span>
          <button type="button" aria-label="Annuler la réponse" onClick={onCancelReply}>
            <X size={14} aria-hidden />
          </button>
        </div>
      )}
      {attachments.length > 0 && (
        <PendingAttachments
          items={attachments}
          onRemove={removeAttachment}
          onLifetime={(i, hours) => setAttachments((list) => list.map((p, j) => (j === i ? { ...p, ttlHours: hours } : p)))}
        />
      )}
      {active && popupLabel && <AutocompletePopup label={popupLabel} items={popupItems} selected={sel} onChoose={choose} onHover={setSelected} />}
      {linkBox && (
        <LinkBox
          onClose={() => setLinkBox(null)}
          onConfirm={(url) => {
            const edit = insertLink(text, linkBox.start, linkBox.end, linkBox.label, url);
            if (!edit) return;
            setLinkBox(null);
            applyEdit(edit);
          }}
        />
      )}
      {popover === 'expiry' && (
        <ExpiryPopover
          value={expiry}
          onChoose={(s) => {
            setExpiry(s);
            setPopover(null);
          }}
        />
      )}
      {popover === 'quick' && <QuickRepliesPopover onInsert={insertAtCaret} />}
      {popover === 'scheduled' && serverId && (
        <ScheduledPopover serverId={serverId} channelId={channelId} text={text} onScheduled={() => {
          setText('');
          useDraftsStore.getState().clearDraft(channelId);
        }} />
      )}
      {popover === 'poll' && serverId && <PollCreator serverId={serverId} channelId={channelId} />}
      {showToolbar && <FormatToolbar onFormat={format} onLink={openLinkBox} />}
      {recording && <VoiceRecorder serverId={serverId} channelId={channelId} onClose={() => setRecording(false)} />}
      <div className="qn-composer-row">
        <input ref={fileRef} type="file" multiple hidden onChange={pickFiles} />
        <button type="button" className="qn-composer-icon" title="Joindre un fichier" aria-label="Joindre un fichier" onClick={() => fileRef.current?.click()}>
          <Paperclip size={18} aria-hidden />
        </button>
        <textarea
          ref={areaRef}
          data-message-input=""
          aria-label={placeholder ?? 'Envoyer un message'}
          placeholder={placeholder ?? 'Envoyer un message...'}
          value={text}
          rows={1}
          onChange={(e) => change(e.target.value, e.target.selectionStart)}
          onSelect={(e) => setCaret(e.currentTarget.selectionStart)}
          onKeyDown={keyDown}
        />
        <button
          type="button"
          className={`qn-composer-icon${expiry !== null ? ' active' : ''}`}
          title={expiryTitle}
          aria-label={expiryTitle}
          aria-expanded={popover === 'expiry'}
          onClick={() => toggle('expiry')}
        >
          <Timer size={18} aria-hidden />
        </button>
        {!narrow && (
          <button type="button" className="qn-composer-icon" title="Réponses rapides" aria-label="Réponses rapides" aria-expanded={popover === 'quick'} onClick={() => toggle('quick')}>
            <Zap size={18} aria-hidden />
          </button>
        )}
        {serverId && (
          <>
            <button type="button" className="qn-composer-icon" title="Programmer un message" aria-label="Programmer un message" aria-expanded={popover === 'scheduled'} onClick={() => toggle('scheduled')}>
              <CalendarClock size={18} aria-hidden />
            </button>
            <button type="button" className="qn-composer-icon" title="Créer un sondage" aria-label="Créer un sondage" aria-expanded={popover === 'poll'} onClick={() => toggle('poll')}>
              <BarChart3 size={18} aria-hidden />
            </button>
          </>
        )}
        <button
          type="button"
          className="qn-composer-icon"
          title={voiceOk ? 'Message vocal' : "Message vocal : l'enregistrement audio n'est pas disponible ici"}
          aria-label="Enregistrer un message vocal"
          aria-disabled={!voiceOk || undefined}
          onClick={() => {
            if (!voiceOk) {
              toast.error("L'enregistrement audio n'est pas disponible ici");
              return;
            }
            setRecording(true);
          }}
        >
          <Mic size={18} aria-hidden />
        </button>
        <button
          type="button"
          className="qn-composer-send"
          aria-label="Envoyer le message"
          disabled={sendDisabled(text, attachments.length > 0, sending)}
          onClick={send}
        >
          <SendHorizontal size={18} aria-hidden />
        </button>
      </div>
      {count && (
        <div className={`qn-composer-counter ${count.level}`} role="status" aria-live="polite">
          {count.text}
        </div>
      )}
    </div>
  );
}

export default MessageInput;
