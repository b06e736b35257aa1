import { Suspense, lazy, memo, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { AlarmClock, Bookmark, Copy, CornerUpLeft, Flag, Forward, Languages, Link2, Loader2, MessageSquare, Pencil, Pin, SmilePlus, Trash2 } from 'lucide-react';
import type { Message } from '../messageStore';
import { MarkdownContent, type EmojiMap } from '../markdown';
import { LinkPreviewCard, firstLink } from '../dialogs';
import { MessageAttachments } from './MessageAttachments';
import { parseSticker, stickerImageUrl } from '../pickers/stickerFormat';
import { StickerTile } from './StickerTile';
import { ReactionBar } from './ReactionBar';
import { useRowTouch } from './useRowTouch';
import './MessageRowExtras.css';
import { expiryText, replyPreview } from './listModel';
import { fullTime, shortTime, type UserSettings } from './timeLabels';
import { ServiceImage } from '../../core/session/ServiceImage';

const PollCard = lazy(() => import('../polls/PollCard'));

export type Density = 'normal' | 'compact' | 'ultra-compact';

/** Every callback is stable for the list's life, so a row re-renders only when its own props change. */
export interface RowActions {
  toggleReaction: (id: string, emoji: string) => void;
  addReaction: (id: string, emoji: string) => void;
  startEdit: (id: string) => void;
  saveEdit: (id: string, text: string) => void;
  cancelEdit: () => void;
  askDelete: (id: string) => void;
  reply: ((message: Message) => void) | null;
  openThread: ((id: string) => void) | null;
  pin: ((id: string, pinned: boolean) => void) | null;
  copyMarkdown: (id: string) => void;
  copyLink: (id: string) => void;
  openMenu: (id: string, x: number, y: number) => void;
  openAuthorMenu: (id: string, x: number, y: number) => void;
  jumpTo: (id: string) => void;
  save: (id: string) => void;
  forward: (id: string) => void;
  /** shows the translation, or hides it when shown */
  translate: (id: string) => void;
  closeTranslation: (id: string) => void;
  remind: (id: string, x: number, y: number) => void;
  /** only in a server */
  report: ((id: string) => void) | null;
  showReactors: (id: string, emoji: string, x: number, y: number) => void;
  openImage: (id: string, index: number) => void;
  openEdits: (id: string) => void;
  openProfile: (userId: string, x: number, y: number) => void;
  openDoubleBar: (id: string, x: number, y: number) => void;
}

export interface MessageRowProps {
  message: Message;
  grouped: boolean;
  dayLabel: string | null;
  marker: boolean;
  own: boolean;
  canDelete: boolean;
  editing: boolean;
  highlighted: boolean;
  animate: boolean;
  density: Density;
  settings: UserSettings;
  emojis: EmojiMap | undefined;
  quick: string[];
  actions: RowActions;
  /** the shown translation, if any */
  translation?: string;
  translating?: boolean;
  /** media hidden by the explicit-content filter */
  sensitive?: boolean;
}

function Expiry({ at }: { at: string }) {
  const [, tick] = useState(0);
  useEffect(() => {
    const t = setInterval(() => tick((n) => n + 1), 1000);
    return () => clearInterval(t);
  }, []);
  return <span className="qn-msg-expiry">⏱ {expiryText(at)}</span>;
}

function InlineEditor({ message, actions }: { message: Message; actions: RowActions }) {
  const [text, setText] = useState(message.content ?? '');
  const ref = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);
  const confirm = () => {
    const trimmed = text.trim();
    if (!trimmed) return actions.cancelEdit();
    if (trimmed !== (message.content ?? '')) actions.saveEdit(message.id, trimmed);
    else actions.cancelEdit();
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      confirm();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      actions.cancelEdit();
    }
  };
  return (
    <div className="qn-msg-edit">
      <textarea
        ref={ref}
        aria-label="Modifier le message"
        value={text}
        rows={Math.min(6, text.split('\n').length + 1)}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKey}
      />
      <div className="qn-msg-edit-hint">Entrée pour confirmer · Échap pour annuler</div>
      <div className="qn-msg-edit-buttons">
        <button type="button" onClick={confirm}>
          {' Enregistrer'}
        </button>
        <button type="button" onClick={actions.cancelEdit}>
          {' Annuler'}
        </button>
      </div>
    </div>
  );
}

type ToolbarProps = Pick<MessageRowProps, 'message' | 'own' | 'canDelete' | 'quick' | 'actions' | 'translating'> & { translated: boolean };

function Toolbar({ message, own, canDelete, quick, actions, translated, translating }: ToolbarProps) {
  const [picking, setPicking] = useState(false);
  const id = message.id;
  return (
    <div className="qn-msg-toolbar" role="toolbar" aria-label="Actions du message">
      <button type="button" title="Réagir" aria-label="Réagir" onClick={() => setPicking((v) => !v)}>
        <SmilePlus size={16} aria-hidden="true" />
      </button>
      {picking && (
        <div className="qn-msg-quick" role="group" aria-label="Réactions rapides">
          {quick.map((e) => (
            <button
              key={e}
              type="button"
              aria-label={`Réagir avec ${e}`}
              onClick={() => {
                setPicking(false);
                actions.addReaction(id, e);
              }}
            >
              {e}
            </button>
          ))}
        </div>
      )}
      <button type="button" title="Sauvegarder" aria-label="Sauvegarder" onClick={() => actions.save(id)}>
        <Bookmark size={16} aria-hidden="true" />
      </button>
      <button type="button" title="Copier en Markdown" aria-label="Copier en Markdown" onClick={() => actions.copyMarkdown(id)}>
        <Copy size={16} aria-hidden="true" />
      </button>
      <button type="button" title="Copier le lien" aria-label="Copier le lien" onClick={() => actions.copyLink(id)}>
        <Link2 size={16} aria-hidden="true" />
      </button>
      <button type="button" title="Transférer" aria-label="Transférer" onClick={() => actions.forward(id)}>
        <Forward size={16} aria-hidden="true" />
      </button>
      {actions.reply && (
        <button type="button" title="Répondre" aria-label="Répondre" onClick={() => actions.reply!(message)}>
          <CornerUpLeft size={16} aria-hidden="true" />
        </button>
      )}
      {actions.openThread && (
        <button type="button" title="Ouvrir thread" aria-label="Ouvrir thread" onClick={() => actions.openThread!(id)}>
          <MessageSquare size={16} aria-hidden="true" />
        </button>
      )}
      {actions.pin && (
        <button
          type="button"
          title={message.pinned ? 'Désépingler' : 'Épingler'}
          aria-label={message.pinned ? 'Désépingler' : 'Épingler'}
          onClick={() => actions.pin!(id, !!message.pinned)}
        >
          <Pin size={16} aria-hidden="true" />
        </button>
      )}
      {own && (
        <button type="button" title="Modifier" aria-label="Modifier" onClick={() => actions.startEdit(id)}>
          <Pencil size={16} aria-hidden="true" />
        </button>
      )}
      <button
        type="button"
        title={translated ? 'Masquer la traduction' : 'Traduire en français'}
        aria-label={translated ? 'Masquer la traduction' : 'Traduire en français'}
        aria-busy={translating}
        onClick={() => actions.translate(id)}
      >
        {translating ? <Loader2 size={16} className="qn-spin" aria-hidden="true" /> : <Languages size={16} aria-hidden="true" />}
      </button>
      <button
        type="button"
        title="Me rappeler"
        aria-label="Me rappeler"
        onClick={(e) => {
          const r = e.currentTarget.getBoundingClientRect();
          actions.remind(id, r.left, r.bottom + 4);
        }}
      >
        <AlarmClock size={16} aria-hidden="true" />
      </button>
      {!own && actions.report && (
        <button type="button" title="Signaler ce message" aria-label="Signaler ce message" onClick={() => actions.report!(id)}>
          <Flag size={16} aria-hidden="true" />
        </button>
      )}
      {(own || canDelete) && (
        <button type="button" className="qn-danger" title="Supprimer" aria-label="Supprimer" onClick={() => actions.askDelete(id)}>
          <Trash2 size={16} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}

function MessageRowImpl(props: MessageRowProps) {
  const { message: m, grouped, dayLabel, marker, own, canDelete, editing, highlighted, animate, density, settings, emojis, actions } = props;
  const [hover, setHover] = useState(false);
  const [revealed, setRevealed] = useState(false);
  const touch = useRowTouch(m, actions);
  const parsed = parseSticker(m.content);
  // an image sticker whose address is neither an upload nor http(s) stays plain text
  const sticker = parsed && (parsed.kind === 'emoji' || stickerImageUrl(parsed.url)) ? parsed : null;
  const link = settings.link_preview && m.content && !sticker && !m.attachments?.length && !m.poll_id ? firstLink(m.content) : null;
  const created = m.created_at ? new Date(m.created_at) : null;
  const times = settings.show_timestamps;
  const name = m.author_username || 'inconnu';
  const bare = grouped || density === 'ultra-compact';
  const preview = m.reply_to ? replyPreview(m.reply_to_content) : null;

  const onContext = (e: MouseEvent) => {
    e.preventDefault();
    actions.openMenu(m.id, e.clientX, e.clientY);
  };
  const authorMenu = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    actions.openAuthorMenu(m.id, e.clientX, e.clientY);
  };
  const profile = (e: MouseEvent) => {
    // the list's own click handler closes popovers; this one has just opened
    e.stopPropagation();
    if (m.author_id) actions.openProfile(m.author_id, e.clientX + 12, e.clientY - 40);
  };

  return (
    <>
      {dayLabel && (
        <div className="qn-day-divider" role="separator" aria-label={dayLabel} data-date-label={dayLabel}>
          <span>{dayLabel}</span>
        </div>
      )}
      {marker && (
        <div className="qn-unread-marker" role="separator" aria-label="Nouveaux messages">
          <span>Nouveaux messages</span>
        </div>
      )}
      <article
        id={`msg-${m.id}`}
        data-msg-row=""
        aria-label={`${name}${created ? `, ${fullTime(created, settings)}` : ''}`}
        className={[
          'qn-msg',
          grouped ? 'qn-msg-grouped' : '',
          `qn-density-${density}`,
          highlighted ? 'qn-msg-flash' : '',
          animate ? 'qn-msg-enter' : '',
          m.expires_at ? 'qn-msg-ephemeral' : '',
        ].join(' ')}
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => setHover(false)}
        onFocus={() => setHover(true)}
        onContextMenu={onContext}
        onDoubleClick={(e) => {
          // quick presses on the row's own controls are not a request for the bar
          if (editing || (e.target as Element).closest?.('button, a, textarea, input')) return;
          actions.openDoubleBar(m.id, e.clientX, e.clientY);
        }}
        {...touch.handlers}
        style={touch.slide ? { transform: `translateX(${touch.slide}px)` } : undefined}
      >
        {density !== 'ultra-compact' && (
          <div className="qn-msg-gutter">
            {grouped ? (
              hover && created && times !== 'never' && <time className="qn-msg-hover-time">{shortTime(created, settings)}</time>
            ) : (
              <button type="button" className="qn-avatar" aria-label={`Profil de ${name}`} onClick={profile} onContextMenu={authorMenu}>
                {m.author_avatar ? <ServiceImage src={m.author_avatar} alt="" loading="lazy" decoding="async" /> : name.charAt(0).toUpperCase()}
              </button>
            )}
          </div>
        )}
        <div className="qn-msg-body">
          {!bare && (
            <header className="qn-msg-header">
              <span
                className="qn-msg-author"
                role="button"
                tabIndex={0}
                onClick={profile}
                onKeyDown={(e) => {
                  const r = e.currentTarget.getBoundingClientRect();
                  if (e.key === 'Enter' && m.author_id) actions.openProfile(m.author_id, r.left + 12, r.bottom);
                }}
                onContextMenu={authorMenu}
              >
                {name}
              </span>
              {m.author_verified && (
                <span className="qn-badge" title="Utilisateur vérifié">
                  ✓
                </span>
              )}
              {m.author_is_bot && <span className="qn-badge qn-badge-bot">BOT</span>}
              {created && times !== 'never' && (times !== 'hover' || hover) && (
                <time className="qn-msg-time" dateTime={m.created_at}>
                  {fullTime(created, settings)}
                </time>
              )}
              {m.expires_at && <Expiry at={m.expires_at} />}
            </header>
          )}
          {editing ? (
            <InlineEditor message={m} actions={actions} />
          ) : (
            <>
              {m.pinned && <div className="qn-msg-pinned">Épinglé</div>}
              {m.reply_to && (
                <button type="button" className="qn-msg-reply" onClick={() => actions.jumpTo(m.reply_to!)}>
                  <span aria-hidden="true">↱ </span>
                  <strong>{m.reply_to_username || 'inconnu'}</strong> {preview ?? <em>Message original supprimé</em>}
                </button>
              )}
              {m.forward_from_id && <div className="qn-msg-forward">Transféré de @{m.forward_from_username || 'inconnu'}</div>}
              {m.content ? (
                <div className="qn-msg-content">
                  {sticker ? <StickerTile sticker={sticker} /> : <MarkdownContent content={m.content} emojis={emojis} />}
                  {m.edited_at && (
                    <>
                      {' '}
                      <button type="button" className="qn-msg-edited" title="Voir l'historique des modifications" onClick={() => actions.openEdits(m.id)}>
                        (modifié)
                      </button>
                    </>
                  )}
                  {bare && m.expires_at && <Expiry at={m.expires_at} />}
                  {props.translation !== undefined && (
                    <div className="qn-msg-translation">
                      <span>Traduction : {props.translation}</span>
                      <button type="button" aria-label="Fermer la traduction" onClick={() => actions.closeTranslation(m.id)}>
                        ✕
                      </button>
                    </div>
                  )}
                </div>
              ) : null}
              {m.poll_id && m.server_id && m.channel_id && (
                <Suspense fallback={null}>
                  <PollCard serverId={m.server_id} channelId={m.channel_id} pollId={m.poll_id} />
                </Suspense>
              )}
              {(m.attachments?.length ?? 0) > 0 && (
                <MessageAttachments
                  attachments={m.attachments!}
                  blurred={!!props.sensitive && !revealed}
                  onReveal={() => setRevealed(true)}
                  onOpenImage={(i) => actions.openImage(m.id, i)}
                />
              )}
              {link && <LinkPreviewCard url={link} />}
              <ReactionBar messageId={m.id} reactions={m.reactions ?? []} emojis={emojis} actions={actions} />
            </>
          )}
        </div>
        {hover && !editing && (
          <Toolbar
            message={m}
            own={own}
            canDelete={canDelete}
            quick={props.quick}
            actions={actions}
            translated={props.translation !== undefined}
            translating={props.translating}
          />
        )}
      </article>
    </>
  );
}

export const MessageRow = memo(MessageRowImpl);
