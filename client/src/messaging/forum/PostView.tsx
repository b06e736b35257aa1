import { Fragment, useEffect, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { ArrowLeft, Lock, Pencil, Pin, Share2, Trash2 } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { shareableOrigin } from '../../core/session/env';
import { ask } from '../../shared/confirm';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { ProfilePopover } from '../dialogs';
import { dayLabel, shortDate, withDefaults } from '../list/timeLabels';
import { useUserSettings } from '../queries';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { SideContent } from '../threads/SideContent';
import { SideMessageRow } from '../threads/SideMessageRow';
import { appendUrl, formatShortcut } from '../threads/sideText';
import { MAX_TEXT, keepUnsent, unsentText } from '../threads/threadModel';
import { useMediaAttach } from '../threads/useMediaAttach';
import type { ForumPost } from './forumModel';

interface Props {
  serverId: string;
  channelId: string;
  meId: string;
  post: ForumPost;
  onBack: () => void;
}

export const postLink = (serverId: string, channelId: string, postId: string) => `${shareableOrigin()}/servers/${serverId}/channels/${channelId}?post=${postId}`;

/** One forum post: its opening text, the replies and the reply box. */
export function PostView({ serverId, channelId, meId, post, onBack }: Props) {
  const qc = useQueryClient();
  const settings = withDefaults(useUserSettings().data);
  const { data } = useQuery({ queryKey: sideKeys.forumPost(post.id), queryFn: () => sideCalls.post(serverId, channelId, post.id) });
  const detail = data?.post;
  const replies = data?.replies ?? [];
  const [pinned, setPinned] = useState(post.pinned);
  const [locked, setLocked] = useState(post.locked);
  useEffect(() => {
    if (!detail) return;
    setPinned(!!detail.pinned);
    setLocked(!!detail.locked);
  }, [detail]);
  const draftKey = `post:${post.id}`;
  const [text, setTextState] = useState(() => unsentText(draftKey));
  const setText = (t: string) => {
    setTextState(t);
    keepUnsent(draftKey, t);
  };
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [editPost, setEditPost] = useState<string | null>(null);
  const [savingPost, setSavingPost] = useState(false);
  const [profile, setProfile] = useState<{ x: number; y: number } | null>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const creator = post.creator_id === meId;
  const media = useMediaAttach(serverId, channelId, (url) => setText(appendUrl(area.current?.value ?? text, url)));

  useEffect(() => {
    if (window.innerWidth >= 768) area.current?.focus();
  }, []);

  const refresh = () => {
    void qc.invalidateQueries({ queryKey: sideKeys.forumPost(post.id) });
    void qc.invalidateQueries({ queryKey: sideKeys.forum(channelId) });
  };
  const share = async () => {
    const url = postLink(serverId, channelId, post.id);
    if (navigator.share) {
      try {
        await navigator.share({ title: post.title, url });
        return;
      } catch {
        /* dismissed or refused: copy instead */
      }
    }
    if (!navigator.clipboard) return void toast.error('Impossible de copier');
    navigator.clipboard.writeText(url).then(
      () => toast.success('Lien du post copié'),
      () => toast.error('Impossible de copier'),
    );
  };
  const toggle = (field: 'pinned' | 'locked') => {
    const next = field === 'pinned' ? !pinned : !locked;
    sideCalls.patchPost(serverId, channelId, post.id, field === 'pinned' ? { pinned: next } : { locked: next }).then(
      () => {
        if (field === 'pinned') setPinned(next);
        else setLocked(next);
        toast.success(field === 'pinned' ? (next ? 'Post épinglé' : 'Post désépinglé') : next ? 'Post verrouillé' : 'Post déverrouillé');
        refresh();
      },
      (e) => toast.error(errorText(e, 'Permission refusée')),
    );
  };
  const remove = async () => {
    if (!(await ask({ message: 'Supprimer ce post et toutes ses réponses ?', danger: true, confirmLabel: 'Supprimer' }))) return;
    sideCalls.deletePost(serverId, channelId, post.id).then(
      () => {
        toast.success('Post supprimé');
        void qc.invalidateQueries({ queryKey: sideKeys.forum(channelId) });
        onBack();
      },
      (e) => toast.error(errorText(e, 'Impossible de supprimer')),
    );
  };
  const savePost = () => {
    if (editPost === null || !editPost.trim() || savingPost) return;
    setSavingPost(true);
    sideCalls
      .patchPost(serverId, channelId, post.id, { content: editPost.trim() })
      .then(
        () => {
          toast.success('Post modifié');
          setEditPost(null);
          refresh();
        },
        (e) => toast.error(errorText(e, 'Impossible de modifier le post')),
      )
      .finally(() => setSavingPost(false));
  };
  const send = () => {
    const content = text.trim();
    if (!content || busy) return;
    if (content.length > MAX_TEXT) return void toast.error(`Réponse trop longue : ${content.length}/${MAX_TEXT} caractères`);
    setBusy(true);
    sideCalls
      .reply(serverId, channelId, post.id, content)
      .then(
        () => {
          toast.success('Réponse ajoutée !');
          setText('');
          refresh();
        },
        (e) => toast.error(errorText(e, 'Erreur')),
      )
      .finally(() => setBusy(false));
  };

  const content = detail?.content ?? post.content;
  let lastDay = '';
  return (
    <article className="qn-post" aria-label={post.title}>
      <header className="qn-post-head">
        <button type="button" onClick={onBack}>
          <ArrowLeft size={16} aria-hidden="true" /> Retour
        </button>
        {pinned && <Pin size={14} aria-label="Épinglé" />}
        {locked && <Lock size={14} aria-label="Verrouillé" />}
        <h2>{post.title}</h2>
        <span className="qn-post-by">
          par {post.creator_username} · {shortDate(new Date(post.created_at), settings)}
        </span>
        <span className="qn-post-actions">
          <button type="button" aria-label="Partager le lien du post" title="Partager le lien du post" onClick={() => void share()}>
            <Share2 size={16} aria-hidden="true" />
          </button>
          <button type="button" onClick={() => toggle('pinned')}>
            {pinned ? 'Désépingler' : 'Épingler'}
          </button>
          <button type="button" onClick={() => toggle('locked')}>
            {locked ? 'Déverrouiller' : 'Verrouiller'}
          </button>
          {creator && (
            <button type="button" className="qn-danger" aria-label="Supprimer le post" title="Supprimer le post" onClick={() => void remove()}>
              <Trash2 size={16} aria-hidden="true" />
            </button>
          )}
        </span>
      </header>
      <div className="qn-post-scroll">
        {content && (
          <section className="qn-post-opening">
            <div className="qn-post-author">
              <button type="button" className="qn-side-avatar" aria-label={`Profil de ${post.creator_username}`} onClick={(e) => setProfile({ x: e.clientX + 12, y: e.clientY - 40 })}>
                <Avatar name={post.creator_username} src={post.creator_avatar ?? null} size={32} />
              </button>
              <strong>{post.creator_username}</strong>
              <time dateTime={post.created_at}>{shortDate(new Date(post.created_at), settings)}</time>
              {creator && editPost === null && (
                <button type="button" aria-label="Modifier le post" title="Modifier le post" onClick={() => setEditPost(content)}>
                  <Pencil size={14} aria-hidden="true" />
                </button>
              )}
            </div>
            {editPost !== null ? (
              <div className="qn-post-edit">
                <textarea
                  aria-label="Modifier le post"
                  autoFocus
                  value={editPost}
                  onChange={(e) => setEditPost(e.target.value)}
                  onKeyDown={(e) => {
                    if (formatShortcut(e, (t) => setEditPost(t))) return;
                    if (e.key === 'Escape') {
                      e.preventDefault();
                      setEditPost(null);
                    } else if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
                      e.preventDefault();
                      savePost();
                    }
                  }}
                />
                <p className="qn-hint">Échap pour annuler · Ctrl+Entrée pour enregistrer</p>
                <button type="button" onClick={() => setEditPost(null)}>
                  Annuler
                </button>
                <button type="button" disabled={!editPost.trim() || savingPost} onClick={savePost}>
                  {savingPost ? 'Enregistrement...' : 'Enregistrer'}
                </button>
              </div>
            ) : (
              <SideContent content={content} linkPreview={settings.link_preview} />
            )}
          </section>
        )}
        <section className="qn-post-replies" aria-label="Réponses">
          {replies.length === 0 && <p className="qn-side-empty">Aucune réponse. Soyez le premier !</p>}
          {replies.map((r) => {
            const day = dayLabel(new Date(r.created_at));
            const divider = day !== lastDay;
            lastDay = day;
            return (
              <Fragment key={r.id}>
                {divider && (
                  <div className="qn-day-divider" role="separator" aria-label={day} data-date-label={day}>
                    <span>{day}</span>
                  </div>
                )}
                <SideMessageRow
                  message={r}
                  meId={meId}
                  serverId={serverId}
                  settings={settings}
                  texts={{ edited: 'Réponse modifiée', react: 'Réagir à la réponse' }}
                  when={(d) => shortDate(d, settings)}
                  editing={editing === r.id}
                  onStartEdit={() => setEditing(r.id)}
                  onEndEdit={() => setEditing(null)}
                  onReact={(emoji) => void sideCalls.reactReply(serverId, channelId, post.id, r.id, emoji).then(refresh, (e) => toast.error(errorText(e, 'Impossible de réagir')))}
                  onEdit={(c) =>
                    void sideCalls.editReply(serverId, channelId, post.id, r.id, c).then(
                      () => {
                        toast.success('Réponse modifiée');
                        setEditing(null);
                        refresh();
                      },
                      () => toast.error('Impossible de modifier'),
                    )
                  }
                  onDelete={() =>
                    void sideCalls.deleteReply(serverId, channelId, post.id, r.id).then(
                      () => {
                        toast.success('Réponse supprimée');
                        refresh();
                      },
                      () => toast.error('Impossible de supprimer'),
                    )
                  }
                />
              </Fragment>
            );
          })}
        </section>
      </div>
      {locked ? (
        <p className="qn-thread-closed">
          <Lock size={14} aria-hidden="true" /> Ce post est verrouillé
        </p>
      ) : (
        <div className="qn-thread-composer" onDrop={media.onDrop} onDragOver={media.onDragOver}>
          <div className="qn-thread-inputrow">
            {media.button}
            <textarea
              ref={area}
              data-composer="forum-reply"
              aria-label="Écrire une réponse"
              placeholder="Écrire une réponse..."
              value={text}
              onPaste={media.onPaste}
              onChange={(e) => setText(e.target.value)}
              onKeyDown={(e) => {
                if (formatShortcut(e, setText)) return;
                if (e.key === 'Enter' && !e.shiftKey) {
                  e.preventDefault();
                  send();
                }
              }}
            />
            <button type="button" disabled={!text.trim() || busy} onClick={send}>
              Répondre
            </button>
          </div>
        </div>
      )}
      {profile && <ProfilePopover userId={post.creator_id} x={profile.x} y={profile.y} onClose={() => setProfile(null)} />}
    </article>
  );
}
