import { useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { appendUrl } from '../threads/sideText';
import { useMediaAttach } from '../threads/useMediaAttach';
import { SideDialogForm } from '../threads/SideDialogForm';
import { MAX_TAG, MAX_TAGS, MAX_TITLE, addTag } from './forumModel';

interface Props {
  serverId: string;
  channelId: string;
  onClose: () => void;
}

export function NewPostDialog({ serverId, channelId, onClose }: Props) {
  const qc = useQueryClient();
  const [title, setTitle] = useState('');
  const [content, setContent] = useState('');
  const [tags, setTags] = useState<string[]>([]);
  const [tagText, setTagText] = useState('');
  const [busy, setBusy] = useState(false);
  const contentRef = useRef<HTMLTextAreaElement>(null);
  const offered = useQuery({ queryKey: sideKeys.forumTags(channelId), queryFn: () => sideCalls.tags(channelId) }).data ?? [];
  const media = useMediaAttach(serverId, channelId, (url) => setContent((c) => appendUrl(contentRef.current?.value ?? c, url)));
  const addTyped = () => {
    setTags((t) => addTag(t, tagText));
    setTagText('');
  };
  const submit = () => {
    if (!title.trim() || busy) return;
    setBusy(true);
    sideCalls
      .createPost(serverId, channelId, { title: title.trim(), ...(content.trim() ? { content: content.trim() } : {}), tags })
      .then(
        () => {
          toast.success('Post créé !');
          void qc.invalidateQueries({ queryKey: sideKeys.forum(channelId) });
          onClose();
        },
        (e) => toast.error(errorText(e, 'Erreur')),
      )
      .finally(() => setBusy(false));
  };
  return (
    <SideDialogForm title="Nouveau post" onSubmit={submit} onClose={onClose} canSubmit={!!title.trim()} busy={busy} submitLabel="Publier" busyLabel="Publication...">
      <label>
        Titre *
        <input autoFocus placeholder="Titre du post..." maxLength={MAX_TITLE} value={title} onChange={(e) => setTitle(e.target.value)} />
      </label>
      <label>
        Contenu
        <textarea
          ref={contentRef}
          placeholder="Décrivez votre post... (Ctrl+Entrée pour publier)"
          value={content}
          onChange={(e) => setContent(e.target.value)}
          onPaste={media.onPaste}
          onDrop={media.onDrop}
          onDragOver={media.onDragOver}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
              e.preventDefault();
              submit();
            }
          }}
        />
      </label>
      <div className="qn-forum-attach">
        {media.button}
        <span className="qn-hint">Image ou vidéo — insérée dans le contenu, affichée en direct</span>
      </div>
      <fieldset className="qn-forum-tags">
        <legend>Tags</legend>
        {offered.length > 0 ? (
          <div className="qn-forum-offered">
            {offered.map((t) => (
              <button key={t} type="button" disabled={tags.includes(t) || tags.length >= MAX_TAGS} onClick={() => setTags((c) => addTag(c, t))}>
                #{t}
              </button>
            ))}
          </div>
        ) : (
          <div className="qn-forum-tagfield">
            <input
              aria-label="Ajouter un tag"
              placeholder="Ajouter un tag..."
              maxLength={MAX_TAG}
              value={tagText}
              onChange={(e) => setTagText(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  addTyped();
                }
              }}
            />
            <button type="button" onClick={addTyped}>
              Ajouter le tag
            </button>
          </div>
        )}
        {tags.length > 0 && (
          <div className="qn-forum-chosen">
            {tags.map((t) => (
              <span key={t} className="qn-forum-chip">
                #{t}
                <button type="button" aria-label={`Retirer le tag ${t}`} onClick={() => setTags((c) => c.filter((x) => x !== t))}>
                  <X size={12} aria-hidden="true" />
                </button>
              </span>
            ))}
          </div>
        )}
      </fieldset>
    </SideDialogForm>
  );
}
