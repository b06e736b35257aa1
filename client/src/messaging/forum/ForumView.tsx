import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowLeft, Lock, MessagesSquare, Pin, Plus, X } from 'lucide-react';
import { useGatewayStore } from '../../core/gateway/gateway';
import { textField } from '../../core/gateway/fields';
import { useDrawerOpener, useDrawerStore } from '../../core/shell/drawerStore';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { usePageTitle } from '../../shared/usePageTitle';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { dateOnly, withDefaults } from '../list/timeLabels';
import { useUserSettings } from '../queries';
import { sideCalls } from '../sideApi';
import { sideKeys } from '../sideKeys';
import { useTypeToFocus } from '../useTypeToFocus';
import { repliesText, visiblePosts, type ForumPost, type ForumSort } from './forumModel';
import { NewPostDialog } from './NewPostDialog';
import { PostView } from './PostView';
import '../threads/threads.css';
import './forum.css';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  topic: string | null;
  meId: string;
}

/** The first lines of a post as plain text. */
const plain = (s: string | null | undefined) => (s ?? '').replace(/\/uploads\/\S+/g, '').replace(/[*_~`>#|]/g, '').trim();

function Card({ post, onOpen, onTag, settings }: { post: ForumPost; onOpen: () => void; onTag: (t: string) => void; settings: ReturnType<typeof withDefaults> }) {
  return (
    <li className="qn-forum-card">
      <button type="button" className="qn-forum-open" onClick={onOpen}>
        <Avatar name={post.creator_username} src={post.creator_avatar ?? null} size={32} />
        <span className="qn-forum-card-main">
          <span className="qn-forum-card-title">
            {post.pinned && <Pin size={12} aria-label="Épinglé" />}
            {post.locked && <Lock size={12} aria-label="Verrouillé" />}
            {post.title}
          </span>
          <span className="qn-forum-card-by">
            {post.creator_username} · {dateOnly(new Date(post.created_at), settings)}
            {post.last_reply_at && <> · Dernière réponse {dateOnly(new Date(post.last_reply_at), settings)}</>}
          </span>
          {post.content && <span className="qn-forum-card-text">{plain(post.content)}</span>}
        </span>
        <span className="qn-forum-card-count">{repliesText(post.reply_count)}</span>
      </button>
      {post.tags.length > 0 && (
        <span className="qn-forum-card-tags">
          {post.tags.slice(0, 3).map((t) => (
            <button key={t} type="button" title={`Filtrer par #${t}`} onClick={() => onTag(t)}>
              #{t}
            </button>
          ))}
        </span>
      )}
    </li>
  );
}

/** A forum channel: the posts with search, tag filter and sort, or the open post, kept in the address. */
export default function ForumView({ serverId, channelId, channelName, topic, meId }: Props) {
  const narrow = useNarrowWindow();
  const qc = useQueryClient();
  const settings = withDefaults(useUserSettings().data);
  const [params, setParams] = useSearchParams();
  const [query, setQuery] = useState('');
  const [tag, setTag] = useState<string | null>(null);
  const [sort, setSort] = useState<ForumSort>('recent');
  const [creating, setCreating] = useState(false);
  const { data, isLoading } = useQuery({ queryKey: sideKeys.forum(channelId), queryFn: () => sideCalls.posts(serverId, channelId) });
  const posts = data ?? [];
  const openId = params.get('post');
  const open = openId ? posts.find((p) => p.id === openId) : undefined;
  usePageTitle(open ? open.title : `#${channelName}`);
  useDrawerOpener(narrow && !open);
  useTypeToFocus(!!open);

  const setOpen = (id: string | null) =>
    setParams(
      (cur) => {
        const next = new URLSearchParams(cur);
        if (id) next.set('post', id);
        else next.delete('post');
        return next;
      },
      { replace: true },
    );

  // a post deleted elsewhere while open closes; its list entry goes with the refetch
  useEffect(
    () =>
      useGatewayStore.getState().on('FORUM_POST_DELETE', (m) => {
        if (textField(m.channel_id) !== channelId) return;
        const pid = textField(m.post_id);
        if (pid && new URLSearchParams(window.location.search).get('post') === pid) setOpen(null);
        void qc.invalidateQueries({ queryKey: sideKeys.forum(channelId) });
      }),
    [channelId], // eslint-disable-line react-hooks/exhaustive-deps
  );

  if (open) return <PostView key={open.id} serverId={serverId} channelId={channelId} meId={meId} post={open} onBack={() => setOpen(null)} />;

  const shown = visiblePosts(posts, query, tag, sort);
  return (
    <section className="qn-forum" aria-label={`#${channelName}`}>
      <header className="qn-forum-head">
        {narrow && (
          <button type="button" aria-label="Retour aux canaux" onClick={() => useDrawerStore.getState().setDrawerOpen(true)}>
            <ArrowLeft size={16} aria-hidden="true" />
          </button>
        )}
        <MessagesSquare size={18} aria-hidden="true" />
        <h1>{channelName}</h1>
        {topic && <span className="qn-forum-topic">{topic}</span>}
        <button type="button" className="qn-forum-new" onClick={() => setCreating(true)}>
          <Plus size={14} aria-hidden="true" /> Nouveau post
        </button>
      </header>
      <div className="qn-forum-tools">
        <input
          type="search"
          aria-label="Rechercher un post"
          placeholder="Rechercher un post..."
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Escape') {
              e.preventDefault();
              setQuery('');
              setTag(null);
              e.currentTarget.blur();
            }
          }}
        />
        {query && (
          <button type="button" aria-label="Effacer la recherche" onClick={() => setQuery('')}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
        {tag && (
          <button type="button" className="qn-forum-filter" title="Retirer le filtre" onClick={() => setTag(null)}>
            #{tag}
          </button>
        )}
        <div role="group" aria-label="Trier les posts" className="qn-forum-sort">
          <button type="button" aria-pressed={sort === 'recent'} onClick={() => setSort('recent')}>
            Récents
          </button>
          <button type="button" aria-pressed={sort === 'active'} onClick={() => setSort('active')}>
            Actifs
          </button>
        </div>
      </div>
      {isLoading ? (
        <ul className="qn-forum-list" aria-label="Chargement des posts">
          {[0, 1, 2].map((i) => (
            <li key={i} className="qn-forum-card qn-forum-skeleton" />
          ))}
        </ul>
      ) : posts.length === 0 ? (
        <div className="qn-side-empty">
          <p>Aucun post pour l'instant</p>
          <p>Soyez le premier à poster dans ce forum !</p>
          <button type="button" onClick={() => setCreating(true)}>
            Créer un post
          </button>
        </div>
      ) : shown.length === 0 ? (
        <p className="qn-side-empty">Aucun post ne correspond à la recherche.</p>
      ) : (
        <ul className="qn-forum-list">
          {shown.map((p) => (
            <Card key={p.id} post={p} settings={settings} onOpen={() => setOpen(p.id)} onTag={(t) => setTag((cur) => (cur === t ? null : t))} />
          ))}
        </ul>
      )}
      {creating && <NewPostDialog serverId={serverId} channelId={channelId} onClose={() => setCreating(false)} />}
    </section>
  );
}
