import { useRef, useState, type PointerEvent } from 'react';
import { Pencil, SmilePlus, Trash2 } from 'lucide-react';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { ProfilePopover } from '../dialogs';
import { EmojiPicker } from '../pickers/EmojiPicker';
import { shortTime, type UserSettings } from '../list/timeLabels';
import { formatShortcut } from './sideText';
import { SideContent } from './SideContent';
import { authorName, chipName, isOwn, type SideMessage } from './threadModel';

export interface RowTexts {
  /** title of "(modifié)" */
  edited: string;
  /** accessible name of the react button */
  react: string;
}

interface Props {
  message: SideMessage;
  meId: string;
  serverId: string;
  settings: UserSettings;
  texts: RowTexts;
  editing: boolean;
  onStartEdit: () => void;
  onEndEdit: () => void;
  onReact: (emoji: string) => void;
  onEdit: (text: string) => void;
  onDelete: () => void;
  /** shown instead of the time pattern, e.g. a short date for forum replies */
  when?: (d: Date) => string;
}

const TAP_MS = 300;
const TAP_MOVE = 10;

/** A thread message or forum reply: author, time, content with media, reactions, own edit and delete, double tap ❤️. */
export function SideMessageRow({ message: m, meId, serverId, settings, texts, editing, onStartEdit, onEndEdit, onReact, onEdit, onDelete, when }: Props) {
  const own = isOwn(m, meId);
  const name = authorName(m);
  const authorId = m.author_id ?? m.user_id;
  const [picker, setPicker] = useState(false);
  const [profile, setProfile] = useState<{ x: number; y: number } | null>(null);
  const [draft, setDraft] = useState(m.content);
  const tap = useRef<{ t: number; x: number; y: number } | null>(null);
  const down = useRef<{ x: number; y: number } | null>(null);
  const created = new Date(m.created_at);

  const onPointerDown = (e: PointerEvent) => {
    if (e.pointerType !== 'touch') return;
    down.current = { x: e.clientX, y: e.clientY };
  };
  const onPointerUp = (e: PointerEvent) => {
    const d = down.current;
    down.current = null;
    if (e.pointerType !== 'touch' || !d || Math.hypot(e.clientX - d.x, e.clientY - d.y) >= TAP_MOVE) return;
    const now = Date.now();
    const last = tap.current;
    if (last && now - last.t <= TAP_MS && Math.hypot(e.clientX - last.x, e.clientY - last.y) < TAP_MOVE) {
      tap.current = null;
      navigator.vibrate?.(15);
      onReact('❤️');
    } else tap.current = { t: now, x: e.clientX, y: e.clientY };
  };

  return (
    <article className="qn-side-row" aria-label={name} onPointerDown={onPointerDown} onPointerUp={onPointerUp}>
      <button
        type="button"
        className="qn-side-avatar"
        aria-label={`Profil de ${name}`}
        onClick={(e) => authorId && setProfile({ x: e.clientX + 12, y: e.clientY - 40 })}
      >
        <Avatar name={name} src={m.author?.avatar ?? null} size={32} />
      </button>
      <div className="qn-side-body">
        <header>
          <strong className={own ? 'qn-side-me' : undefined}>{name}</strong>
          <time dateTime={m.created_at}>{when ? when(created) : shortTime(created, settings)}</time>
          {m.edited_at && <span title={texts.edited}>(modifié)</span>}
          <span className="qn-side-tools">
            <button type="button" title="Réagir" aria-label={texts.react} onClick={() => setPicker((p) => !p)}>
              <SmilePlus size={14} aria-hidden="true" />
            </button>
            {own && (
              <>
                <button type="button" title="Modifier" aria-label="Modifier" onClick={() => (setDraft(m.content), onStartEdit())}>
                  <Pencil size={14} aria-hidden="true" />
                </button>
                <button type="button" title="Supprimer" aria-label="Supprimer" onClick={onDelete}>
                  <Trash2 size={14} aria-hidden="true" />
                </button>
              </>
            )}
          </span>
        </header>
        {editing ? (
          <textarea
            className="qn-side-edit"
            aria-label="Modifier le message"
            autoFocus
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (formatShortcut(e, setDraft)) return;
              if (e.key === 'Escape') {
                e.preventDefault();
                e.stopPropagation();
                onEndEdit();
              } else if (e.key === 'Enter' && !e.shiftKey) {
                e.preventDefault();
                if (draft.trim()) onEdit(draft.trim());
              }
            }}
          />
        ) : (
          <SideContent content={m.content} linkPreview={settings.link_preview} />
        )}
        {(m.reactions ?? []).length > 0 && (
          <div className="qn-side-chips">
            {(m.reactions ?? []).map((r) => (
              <button
                key={r.emoji}
                type="button"
                className={r.me ? 'qn-chip qn-chip-me' : 'qn-chip'}
                aria-pressed={r.me}
                title={(r.users ?? []).join(', ')}
                aria-label={chipName(r)}
                onClick={() => onReact(r.emoji)}
              >
                {r.emoji} {r.count}
              </button>
            ))}
          </div>
        )}
        {picker && (
          <div className="qn-side-picker">
            <EmojiPicker
              serverId={serverId}
              label="Réagir"
              onPick={(e) => {
                setPicker(false);
                onReact(e);
              }}
              onClose={() => setPicker(false)}
            />
          </div>
        )}
      </div>
      {profile && authorId && <ProfilePopover userId={authorId} x={profile.x} y={profile.y} onClose={() => setProfile(null)} />}
    </article>
  );
}
