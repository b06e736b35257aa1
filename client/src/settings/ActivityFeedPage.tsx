import { useState } from 'react';
import { useInfiniteQuery } from '@tanstack/react-query';
import { usePageTitle } from '../shared/usePageTitle';
import { Avatar } from '../shared/Avatar';
import { discoveryCalls, discoveryKeys } from './discovery/discoveryApi';
import { feedFilter, feedSentence, nextOffset, relativeFr, type FeedFilter } from './discovery/discoveryModel';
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
  const feed = useInfiniteQuery({
    queryKey: discoveryKeys.feed(),
    queryFn: ({ pageParam }) => discoveryCalls.feedPage(pageParam),
    initialPageParam: 0,
    getNextPageParam: (_last, pages) => nextOffset(pages),
  });
  const items = feedFilter(feed.data?.pages.flat() ?? [], filter);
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
      {feed.hasNextPage && !feed.isError && (
        <button type="button" className="qn-disc-more" disabled={feed.isFetchingNextPage} onClick={() => void feed.fetchNextPage()}>
          {feed.isFetchingNextPage ? 'Chargement...' : 'Voir plus'}
        </button>
      )}
    </section>
  );
}
