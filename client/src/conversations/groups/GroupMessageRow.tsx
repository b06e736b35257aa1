import { memo, useRef, useState, type KeyboardEvent } from 'react';
import { Copy, Link2, Pencil, Pin, Reply, Share2, SmilePlus, Trash2 } from 'lucide-react';
import { useMediaSrc } from '../../core/session/media';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { ServiceFileLink } from '../../core/session/ServiceFileLink';
import { shortDate, applyFormat, type Attachment, type FormatName } from '../../messaging';
import { LinkPreviewCard, MarkdownContent, QuickReactions, firstLink } from '../../messaging/views';
import { replyExcerpt, type GroupMessage } from './groupModel';

export interface RowHandlers {
  react: (id: string, emoji: string) => void;
  reply: (m: GroupMessage) => void;
  pin: (id: string) => void;
  copyText: (m: GroupMessage) => void;
  copyLink: (id: string) => void;
  share: ((m: GroupMessage) => void) | null;
  startEdit: (id: string) => void;
  saveEdit: (id: string, text: string) => void;
  cancelEdit: () => void;
  remove: (id: string) => void;
  openReply: (id: string) => void;
  openProfile: (userId: string, x: number, y: number) => void;
}

interface Props {
  message: GroupMessage;
  mine: boolean;
  editing: boolean;
  linkPreview: boolean;
  dateFormat: { time_format: string; date_format: string };
  handlers: RowHandlers;
}

const SWIPE_PX = 60;
const SWIPE_MAX_DY = 50;
const TAP_SLOP_PX = 10;
const DOUBLE_TAP_MS = 300;

/** Swipe right to reply, double tap for ❤️; any movement beyond a few pixels is no tap. */
function useBubbleTouch(message: GroupMessage, handlers: RowHandlers) {
  const start = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  const lastTap = useRef(0);
  return {
    onTouchStart: (e: React.TouchEvent) => {
      const t = e.touches[0];
      start.current = t && e.touches.length === 1 ? { x: t.clientX, y: t.clientY, moved: false } : null;
    },
    onTouchMove: (e: React.TouchEvent) => {
      const s = start.current;
      const t = e.touches[0];
      if (s && t && (Math.abs(t.clientX - s.x) > TAP_SLOP_PX || Math.abs(t.clientY - s.y) > TAP_SLOP_PX)) s.moved = true;
    },
    onTouchEnd: (e: React.TouchEvent) => {
      const s = start.current;
      start.current = null;
      const t = e.changedTouches[0];
      if (!s || !t) return;
      const dx = t.clientX - s.x;
      const dy = t.clientY - s.y;
      if (dx > SWIPE_PX && Math.abs(dy) < SWIPE_MAX_DY) {
        navigator.vibrate?.(10);
        handlers.reply(message);
        return;
      }
      if (s.moved) return;
      const now = Date.now();
      if (now - lastTap.current < DOUBLE_TAP_MS) {
        lastTap.current = 0;
        navigator.vibrate?.(15);
        handlers.react(message.id, '❤️');
      } else lastTap.current = now;
    },
  };
}

function ImageFile({ a }: { a: Attachment }) {
  const [loaded, setLoaded] = useState(false);
  const src = useMediaSrc(a.url);
  return (
    <a href={src} target="_blank" rel="noopener noreferrer" className="qn-gdm-image">
      <img src={src} alt={a.filename} loading="lazy" className={loaded ? 'qn-loaded' : ''} onLoad={() => setLoaded(true)} />
    </a>
  );
}

function FileLink({ a }: { a: Attachment }) {
  return (
    <ServiceFileLink className="qn-gdm-file" url={a.url} filename={a.filename}>
      📎 {a.filename}
    </ServiceFileLink>
  );
}

function Files({ files }: { files: Attachment[] }) {
  return (
    <div className="qn-gdm-files">
      {files.map((a) =>
        a.content_type?.startsWith('image/') ? (
          <ImageFile key={a.id} a={a} />
        ) : (
          <FileLink key={a.id} a={a} />
        ),
      )}
    </div>
  );
}

const SHORTCUTS: Record<string, FormatName> = { b: 'bold', i: 'italic', u: 'underline' };

function EditField({ initial, onSave, onCancel }: { initial: string; onSave: (text: string) => void; onCancel: () => void }) {
  const [text, setText] = useState(initial);
  const ref = useRef<HTMLTextAreaElement>(null);
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    const key = e.key.toLowerCase();
    const name = e.ctrlKey && !e.altKey ? (e.shiftKey ? (key === 'x' ? 'strike' : null) : SHORTCUTS[key]) : null;
    if (name) {
      e.preventDefault();
      const el = e.currentTarget;
      const edit = applyFormat(text, el.selectionStart, el.selectionEnd, name);
      setText(edit.text);
      requestAnimationFrame(() => ref.current?.setSelectionRange(edit.selStart, edit.selEnd));
      return;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      onCancel();
    } else if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      const trimmed = text.trim();
      if (trimmed) onSave(trimmed);
    }
  };
  return (
    <textarea
      ref={ref}
      className="qn-gdm-edit"
      aria-label="Modifier le message"
      value={text}
      autoFocus
      onChange={(e) => setText(e.target.value)}
      onKeyDown={onKey}
    />
  );
}

function Reactions({ message, onToggle }: { message: GroupMessage; onToggle: (emoji: string) => void }) {
  const list = message.reactions ?? [];
  if (list.length === 0) return null;
  return (
    <div className="qn-gdm-reactions">
      {list.map((r) => (
        <button
          key={r.emoji}
          type="button"
          className={r.me ? 'qn-gdm-chip qn-gdm-chip-mine' : 'qn-gdm-chip'}
          aria-pressed={r.me}
          title={(r.users ?? []).join(', ')}
          onClick={() => onToggle(r.emoji)}
        >
          {r.emoji} {r.count}
        </button>
      ))}
    </div>
  );
}

function Actions({ message, mine, handlers }: { message: GroupMessage; mine: boolean; handlers: RowHandlers }) {
  const [picking, setPicking] = useState(false);
  const icon = (label: string, Icon: typeof Copy, action: () => void) => (
    <button type="button" aria-label={label} title={label} onClick={action}>
      <Icon size={14} aria-hidden="true" />
    </button>
  );
  return (
    <div className="qn-gdm-actions">
      {icon('Réagir', SmilePlus, () => setPicking((p) => !p))}
      {icon('Répondre', Reply, () => handlers.reply(message))}
      {icon('Épingler / désépingler', Pin, () => handlers.pin(message.id))}
      {message.content && icon('Copier le texte', Copy, () => handlers.copyText(message))}
      {icon('Copier le lien', Link2, () => handlers.copyLink(message.id))}
      {handlers.share && icon('Partager', Share2, () => handlers.share?.(message))}
      {mine && icon('Modifier', Pencil, () => handlers.startEdit(message.id))}
      {mine && icon('Supprimer', Trash2, () => handlers.remove(message.id))}
      {picking && (
        <QuickReactions
          className="qn-gdm-picker"
          onPick={(e) => {
            setPicking(false);
            handlers.react(message.id, e);
          }}
        />
      )}
    </div>
  );
}

/** One message as a bubble: mine on the right without a name, the others' on the left with theirs. */
export const GroupMessageRow = memo(function GroupMessageRow({ message, mine, editing, linkPreview, dateFormat, handlers }: Props) {
  const touch = useBubbleTouch(message, handlers);
  const name = message.sender_username || 'Utilisateur';
  const at = new Date(message.created_at);
  const files = message.attachments ?? [];
  const link = linkPreview && message.content && files.length === 0 ? firstLink(message.content) : null;
  return (
    <div className={mine ? 'qn-gdm-row qn-gdm-mine' : 'qn-gdm-row'} data-gdm-row={message.id} id={`gdm-${message.id}`} {...touch}>
      <button
        type="button"
        className="qn-gdm-avatar"
        aria-label={`Profil de ${name}`}
        onClick={(e) => handlers.openProfile(message.sender_id, e.clientX, e.clientY)}
      >
        <Avatar name={name} src={message.sender_avatar} size={32} />
      </button>
      <div className="qn-gdm-bubble">
        {!mine && <div className="qn-gdm-author">{name}</div>}
        {message.reply_to && (
          <button type="button" className="qn-gdm-quote" onClick={() => handlers.openReply(message.reply_to!)}>
            <strong>{message.reply_to_username ?? ''}</strong> {replyExcerpt(message.reply_to_content)}
          </button>
        )}
        {editing ? (
          <EditField initial={message.content ?? ''} onSave={(t) => handlers.saveEdit(message.id, t)} onCancel={handlers.cancelEdit} />
        ) : (
          message.content && (
            <div className="qn-gdm-content">
              <MarkdownContent content={message.content} />
              {message.edited_at && <span className="qn-gdm-edited"> (modifié)</span>}
            </div>
          )
        )}
        {files.length > 0 && <Files files={files} />}
        {link && <LinkPreviewCard url={link} />}
        <Reactions message={message} onToggle={(emoji) => handlers.react(message.id, emoji)} />
        <time className="qn-gdm-time" dateTime={message.created_at}>
          {Number.isNaN(at.getTime()) ? '' : shortDate(at, dateFormat)}
        </time>
      </div>
      <Actions message={message} mine={mine} handlers={handlers} />
    </div>
  );
});
