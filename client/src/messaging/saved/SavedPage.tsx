import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { usePageTitle } from '../../shared/usePageTitle';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { useMediaSrc } from '../../core/session/media';
import { ServiceFileLink } from '../../core/session/ServiceFileLink';
import { MarkdownContent } from '../markdown';
import { useUserSettings } from '../queries';
import { fullTime, withDefaults } from '../list/timeLabels';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { CUT, cutText, groupItems, kindOf, messageRoute, sizeText, type SavedAttachment, type SavedItem, type SavedKind } from './savedModel';
import './saved.css';

const FILTERS: { key: SavedKind | 'all'; label: string }[] = [
  { key: 'all', label: 'Tout' },
  { key: 'text', label: 'Messages' },
  { key: 'image', label: 'Images' },
  { key: 'link', label: 'Liens' },
  { key: 'file', label: 'Fichiers' },
];

function Thumb({ a }: { a: SavedAttachment }) {
  const src = useMediaSrc(a.url);
  return (
    <a href={src} target="_blank" rel="noopener noreferrer" className="qn-saved-thumb">
      <img src={src} alt={a.filename} loading="lazy" />
    </a>
  );
}

// A saved file is downloaded: the desktop host opens no new window, and its page's links carry no credentials.
function FileChip({ a }: { a: SavedAttachment }) {
  return (
    <ServiceFileLink url={a.url} filename={a.filename} className="qn-saved-file">
      {a.filename} <span>{sizeText(a.size)}</span>
    </ServiceFileLink>
  );
}

function Card({ item, onRemove }: { item: SavedItem; onRemove: () => void }) {
  const navigate = useNavigate();
  const settings = withDefaults(useUserSettings().data);
  const [open, setOpen] = useState(false);
  const text = item.content ?? '';
  const long = text.length > CUT;
  const images = (item.attachments ?? []).filter((a) => (a.content_type ?? '').startsWith('image/') || /\.(png|jpe?g|gif|webp|svg|avif)$/i.test(a.filename));
  const files = (item.attachments ?? []).filter((a) => !images.includes(a));
  return (
    <article className="qn-saved-card" aria-label={`Message de ${item.author_username}`}>
      {item.server_name && (
        <div className="qn-saved-place">
          🔒 {item.server_name}
          {item.channel_name && <> › #{item.channel_name}</>}
        </div>
      )}
      <div className="qn-saved-head">
        <Avatar name={item.author_username} src={item.author_avatar} size={28} />
        <strong>{item.author_username}</strong>
        <time dateTime={item.created_at}>{fullTime(new Date(item.created_at), settings)}</time>
      </div>
      {text && <MarkdownContent content={open || !long ? text : cutText(text)} />}
      {long && (
        <button type="button" className="qn-link" onClick={() => setOpen((o) => !o)}>
          {open ? 'Réduire' : 'Voir plus'}
        </button>
      )}
      {(images.length > 0 || files.length > 0) && (
        <div className="qn-saved-files">
          {images.map((a) => (
            <Thumb key={a.url} a={a} />
          ))}
          {files.map((a) => (
            <FileChip key={a.url} a={a} />
          ))}
        </div>
      )}
      <footer>
        <span className="qn-saved-at">Sauvegardé le {fullTime(new Date(item.saved_at), settings)}</span>
        <button type="button" onClick={() => navigate(messageRoute(item))}>
          Aller au message
        </button>
        <button type="button" onClick={onRemove}>
          Retirer
        </button>
      </footer>
    </article>
  );
}

/** The user's saved messages, filtered by kind and grouped by when they were saved. */
export default function SavedPage() {
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  const qc = useQueryClient();
  const [filter, setFilter] = useState<SavedKind | 'all'>('all');
  const [oldest, setOldest] = useState(false);
  usePageTitle('Messages sauvegardés');
  const { data } = useQuery({ queryKey: sideKeys.saved(), queryFn: sideCalls.saved });
  const items = data ?? [];
  const shown = filter === 'all' ? items : items.filter((i) => kindOf(i) === filter);
  const groups = groupItems(shown, oldest);
  const remove = (i: SavedItem) =>
    sideCalls.unsave(i.message_id).then(
      () => {
        toast.success('Message retiré des sauvegardés');
        void qc.invalidateQueries({ queryKey: sideKeys.saved() });
      },
      () => toast.error('Erreur lors de la suppression'),
    );
  return (
    <main className="qn-saved" aria-label="Messages sauvegardés">
      <header className="qn-saved-top">
        {narrow && (
          <button type="button" onClick={() => navigate(-1)}>
            Retour
          </button>
        )}
        <h1>Messages sauvegardés</h1>
        <span className="qn-saved-count">{items.length}</span>
      </header>
      <div className="qn-saved-tools">
        <div role="tablist" aria-label="Filtrer">
          {FILTERS.map((f) => (
            <button key={f.key} type="button" role="tab" aria-selected={filter === f.key} onClick={() => setFilter(f.key)}>
              {f.label}
            </button>
          ))}
        </div>
        <select aria-label="Trier" value={oldest ? 'old' : 'new'} onChange={(e) => setOldest(e.target.value === 'old')}>
          <option value="new">Plus récent</option>
          <option value="old">Plus ancien</option>
        </select>
      </div>
      {shown.length === 0 ? (
        filter === 'all' ? (
          <div className="qn-saved-empty">
            <p>Aucun message sauvegardé</p>
            <p>Survole un message et clique sur l'icône Bookmark pour le sauvegarder.</p>
          </div>
        ) : (
          <p className="qn-saved-empty">Aucun message de type "{filter}"</p>
        )
      ) : (
        groups.map(([g, list]) => (
          <section key={g} className="qn-saved-group" aria-label={g}>
            <h2>
              {g} <span>{list.length}</span>
            </h2>
            {list.map((i) => (
              <Card key={i.id} item={i} onRemove={() => void remove(i)} />
            ))}
          </section>
        ))
      )}
    </main>
  );
}
