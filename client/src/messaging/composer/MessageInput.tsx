import { Suspense, lazy, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { BarChart3, CalendarClock, Mic, Paperclip, Reply, SendHorizontal, Smile, Sticker, Timer, X, Zap } from 'lucide-react';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { finePointer, useTypeToFocus } from '../useTypeToFocus';
import { AutocompletePopup } from './AutocompletePopup';
import { ExpiryPopover, expiryLabel } from './ExpiryPopover';
import { FileDropOverlay } from './FileDropOverlay';
import { FormatToolbar } from './FormatToolbar';
import { LinkBox } from './LinkBox';
import { PendingAttachments } from './PendingAttachments';
import { PollCreator } from './PollCreator';
import { QuickRepliesPopover } from './QuickRepliesPopover';
import { ScheduledPopover } from './ScheduledPopover';
import { VoiceRecorder } from './VoiceRecorder';
import { applyFormat, insertAt, insertLink, type Edit, type FormatName } from './formatting';
import { MAX_LENGTH, counter } from './limits';
import { sendDisabled } from './sending';
import { EmojiPicker } from '../pickers/EmojiPicker';
import { stickerMessage, type StickerChoice } from '../pickers/stickerFormat';
import { useAttachments } from './useAttachments';
import { useAutocomplete } from './useAutocomplete';
import { useDraftSync } from './useDraftSync';
import { useSending, useTypingNotice } from './useSending';
import { VOICE_UNAVAILABLE, voiceSupported } from './voice';
import './MessageInput.css';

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
  /** where a voice message goes when it is neither a channel's nor a direct conversation's (a group's) */
  messagesPath?: string;
  placeholder?: string;
  onSend: (text: string, replyToId: string | undefined, files: OutgoingFile[] | undefined, expirySeconds: number | null) => void;
  onEdit?: (messageId: string, text: string) => void;
  replyTo: ReplyTarget | null;
  onCancelReply: () => void;
  sending: boolean;
}

// Loaded when first opened (the emoji picker comes with the message list, which uses it for reactions).
const GifPicker = lazy(() => import('../pickers/GifPicker'));
const StickerPicker = lazy(() => import('../pickers/StickerPicker'));
const MAX_AREA_HEIGHT = 144;

type Popover = 'expiry' | 'quick' | 'scheduled' | 'poll' | 'emoji' | 'gif' | 'sticker' | null;
type PickerName = 'emoji' | 'gif' | 'sticker';

export function MessageInput({ channelId, serverId, messagesPath, placeholder, onSend, onEdit, replyTo, onCancelReply, sending }: MessageInputProps) {
  const draft = useDraftSync(channelId);
  const { text } = draft;
  const [caret, setCaret] = useState(0);
  const [expiry, setExpiry] = useState<number | null>(null);
  const [popover, setPopover] = useState<Popover>(null);
  const [linkBox, setLinkBox] = useState<{ start: number; end: number; label: string } | null>(null);
  const [recording, setRecording] = useState(false);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const pendingSelection = useRef<[number, number] | null>(null);
  const pickerButtons = useRef<Partial<Record<PickerName, HTMLButtonElement | null>>>({});
  const [gifQuery, setGifQuery] = useState('');

  const narrow = useNarrowWindow();
  useTypeToFocus();
  const files = useAttachments(areaRef);
  const auto = useAutocomplete({ text, caret, serverId, withPickers: true });
  const notifyTyping = useTypingNotice(channelId);

  const afterSend = () => {
    draft.clear();
    files.clear();
    auto.reopen();
    setLinkBox(null);
    if (replyTo) onCancelReply();
    areaRef.current?.focus();
  };
  const sender = useSending({
    channelId,
    text,
    sending,
    onSend,
    onEdit,
    attachments: files.attachments,
    expiry,
    replyTo,
    withGiphy: true,
    onGiphy: (query) => {
      setGifQuery(query);
      setPopover('gif');
    },
    afterSend,
    clearText: draft.clear,
  });
  const { editingId, setEditingId, leaveEdit } = sender;
  const { load: loadDraft } = draft;
  const { clear: clearFiles } = files;

  // Another channel: its draft, and nothing of the previous one's files, lifetime, edit or link.
  const firstChannel = useRef(true);
  useEffect(() => {
    if (firstChannel.current) {
      firstChannel.current = false;
      return;
    }
    loadDraft();
    clearFiles();
    setExpiry(null);
    setEditingId(null);
    setLinkBox(null);
    setPopover((p) => (p === 'expiry' || p === 'scheduled' ? null : p));
    if (!finePointer()) return;
    const t = setTimeout(() => areaRef.current?.focus(), 50);
    return () => clearTimeout(t);
  }, [channelId, loadDraft, clearFiles, setEditingId]);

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

  const change = (value: string, caretAt: number) => {
    draft.keep(value);
    setCaret(caretAt);
    auto.reopen();
    notifyTyping();
  };

  /** A programmatic edit of the text, kept in the draft like typing. */
  const applyEdit = (edit: Edit) => {
    pendingSelection.current = [edit.selStart, edit.selEnd];
    draft.keep(edit.text);
    setCaret(edit.selEnd);
    auto.reopen();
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

  /** Escape in a picker: it closes and the focus goes back to its button. */
  const closePicker = (which: PickerName) => {
    setPopover(null);
    pickerButtons.current[which]?.focus();
  };
  /** A GIF or a sticker goes at once as a whole message, with the reply target and nothing else. */
  const sendWhole = (content: string) => {
    setPopover(null);
    if (sending || !content) return;
    onSend(content, replyTo?.id, undefined, null);
    if (replyTo) onCancelReply();
  };
  const pickerButton = (which: PickerName, label: string, icon: ReactNode) => (
    <button
      ref={(el) => {
        pickerButtons.current[which] = el;
      }}
      type="button"
      className="qn-composer-icon"
      title={label}
      aria-label={label}
      aria-expanded={popover === which}
      onClick={() => {
        if (which === 'gif') setGifQuery('');
        toggle(which);
      }}
    >
      {icon}
    </button>
  );

  const choose = (index: number) => {
    const c = auto.completion(index);
    if (c?.kind === 'instant') sender.sendInstant(c.text);
    else if (c) applyEdit(c.edit);
  };

  const keyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (auto.popupKey(e, choose)) return;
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
    if (e.key === 'ArrowUp') {
      const content = sender.editLast();
      if (content !== null) {
        e.preventDefault();
        pendingSelection.current = [content.length, content.length];
        draft.setText(content);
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
      sender.send();
    }
  };

  // --- rendering ------------------------------------------------------------------------------
  const toggle = (p: Exclude<Popover, null>) => setPopover((cur) => (cur === p ? null : p));
  const count = counter(text.length);
  const showToolbar = !narrow || text.trim() !== '';
  const expiryTitle = expiry === null ? 'Message éphémère' : `Message éphémère : ${expiryLabel(expiry)}`;
  const voiceOk = voiceSupported();

  return (
    <div className="qn-composer" onDragOver={(e) => e.preventDefault()} onDrop={files.drop}>
      <FileDropOverlay onFiles={(list) => void files.addFiles(list)} takesFiles={files.takesPageFiles} />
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
      {files.attachments.length > 0 && <PendingAttachments items={files.attachments} onRemove={files.remove} onLifetime={files.setLifetime} />}
      {auto.popup && <AutocompletePopup {...auto.popup} onChoose={choose} onHover={auto.setSelected} />}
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
      {popover === 'scheduled' && serverId && <ScheduledPopover serverId={serverId} channelId={channelId} text={text} onScheduled={draft.clear} />}
      {popover === 'poll' && serverId && <PollCreator serverId={serverId} channelId={channelId} />}
      {(popover === 'emoji' || popover === 'gif' || popover === 'sticker') && (
        <Suspense fallback={null}>
          {popover === 'emoji' && (
            <EmojiPicker
              serverId={serverId || undefined}
              onClose={() => closePicker('emoji')}
              onPick={(value) => {
                setPopover(null);
                insertAtCaret(value);
              }}
            />
          )}
          {popover === 'gif' && <GifPicker initialQuery={gifQuery} onClose={() => closePicker('gif')} onPick={sendWhole} />}
          {popover === 'sticker' && (
            <StickerPicker serverId={serverId || undefined} onClose={() => closePicker('sticker')} onPick={(s: StickerChoice) => sendWhole(stickerMessage(s))} />
          )}
        </Suspense>
      )}
      {showToolbar && <FormatToolbar onFormat={format} onLink={openLinkBox} />}
      {recording && <VoiceRecorder serverId={serverId} channelId={channelId} path={messagesPath} onClose={() => setRecording(false)} />}
      <div className="qn-composer-row">
        <input ref={fileRef} type="file" multiple hidden onChange={files.pick} />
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
          onPaste={files.paste}
        />
        {pickerButton('emoji', 'Emoji', <Smile size={18} aria-hidden />)}
        {pickerButton('gif', 'GIF', <span className="qn-composer-gif" aria-hidden="true">GIF</span>)}
        {!narrow && pickerButton('sticker', 'Stickers', <Sticker size={18} aria-hidden />)}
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
              toast.error(VOICE_UNAVAILABLE);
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
          disabled={sendDisabled(text, files.attachments.length > 0, sending)}
          onClick={sender.send}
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
