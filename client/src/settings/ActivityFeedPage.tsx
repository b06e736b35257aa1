import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { usePageTitle } from '../shared/usePageTitle';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { discoveryCalls, discoveryKeys } from './discovery/discoveryApi';
import { feedFilter, feedSentence, nextOffset, relativeFr, type FeedFilter, type FeedItem } from './discovery/discoveryModel';
import './discovery/discovery.css';

const FILTERS: ReadonlyArray<readonly [FeedFilter, string]> = [
  ['all', 'Tout'],
  ['friends', 'Amis'],
  ['servers', 'Serveurs'],
];
const MARKS: Record<string, string> = { server_join: '➕', friend_join_server: '👥', message_pin: '📌' };

export default function ActivityFeedPage() {
  usePageTitle('Activité récente');
  const [filter, setFilter] = useState<FeedFilter>('all');
  const qc = useQueryClient();
  // Pages are kept together under one key; a refetch starts again from the first page.
  const feed = useQuery({ queryKey: discoveryKeys.feed(), queryFn: async () => [await discoveryCalls.feedPage(0)] });
  const [moreState, setMoreState] = useState<'idle' | 'loading' | 'error'>('idle');
  const pages = feed.data ?? [];
  const next = nextOffset(pages);
  const loadMore = async () => {
    if (next === null) return;
    setMoreState('loading');
    try {
      const page = await discoveryCalls.feedPage(next);
      qc.setQueryData<FeedItem[][]>(discoveryKeys.feed(), (old) => [...(old ?? []), page]);
      setMoreState('idle');
    } catch {
      setMoreState('error');
    }
  };
  const items = feedFilter(pages.flat(), filter);
  return (
    <section className="qn-disc" aria-label="Activité">
      <header className="qn-disc-head">
        <h1>Activité</h1>
      </header>
      <div className="qn-disc-tabs" role="group" aria-label="Filtres">
        {FILTERS.map(([key, label]) => (
          <button key={key} type="button" aria-pressed={filter === key} onClick={() => setFilter(key)}>
            {label}
          </button>
        ))}
      </div>
      {feed.isLoading ? (
        <ul className="qn-disc-list" aria-busy="true" aria-label="Chargement">
          {[0, 1, 2, 3, 4, 5].map((i) => (
            <li key={i} className="qn-disc-row qn-disc-skeleton" data-testid="skeleton" />
          ))}
        </ul>
      ) : feed.isError ? (
        <p className="qn-disc-empty" role="alert">
          Erreur lors du chargement de l&apos;activité.
        </p>
      ) : items.length === 0 ? (
        <p className="qn-disc-empty">Aucune activité pour ce filtre</p>
      ) : (
        <ul className="qn-disc-list">
          {items.map((item) => (
            <li key={item.id} className="qn-disc-row">
              <Avatar name={item.actor?.username ?? ''} src={item.actor?.avatar} />
              <span className="qn-disc-mark" aria-hidden="true">
                {MARKS[item.type]}
              </span>
              <span>{feedSentence(item)}</span>
              <time dateTime={item.timestamp}>{relativeFr(item.timestamp)}</time>
            </li>
          ))}
        </ul>
      )}
      {moreState === 'error' && (
        <p className="qn-disc-empty" role="alert">
          Erreur lors du chargement de l&apos;activité.
        </p>
      )}
      {next !== null && !feed.isError && (
        <button type="button" className="qn-disc-more" disabled={moreState === 'loading'} onClick={() => void loadMore()}>
          {moreState === 'loading' ? 'Chargement...' : 'Voir plus'}
        </button>
      )}
    </section>
  );
}
