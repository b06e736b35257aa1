import { useState } from 'react';
import { usePresenceStore } from '../../core/gateway/presenceStore';
import { FriendRow } from './FriendRow';
import { liveStatus, matchesSearch } from './friendModel';
import type { FriendEntry } from './friendsApi';
import type { useFriendActions } from './useFriendActions';

interface Props {
  onlineOnly: boolean;
  friends: FriendEntry[];
  loading: boolean;
  actions: ReturnType<typeof useFriendActions>;
}

/** The "En ligne" and "Tous" tabs. */
export function FriendList({ onlineOnly, friends, loading, actions }: Props) {
  const statuses = usePresenceStore((s) => s.statuses);
  const [query, setQuery] = useState('');
  const shown = friends.filter((f) => (!onlineOnly || liveStatus(f, statuses) === 'online') && matchesSearch(f, query));
  return (
    <section className="qn-friends-section">
      <input
        type="search"
        className="qn-friends-search"
        placeholder="Rechercher un ami..."
        aria-label="Rechercher un ami..."
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      <h2>{`${onlineOnly ? 'En ligne' : 'Tous les amis'} — ${shown.length}`}</h2>
      {loading ? (
        <ul className="qn-friend-list" aria-busy="true">
          {[0, 1, 2].map((i) => (
            <li key={i} className="qn-friend-row qn-friend-skeleton" aria-hidden="true" />
          ))}
        </ul>
      ) : shown.length === 0 ? (
        <p className="qn-friends-empty">{onlineOnly ? 'Aucun ami en ligne' : "Aucun ami pour l'instant"}</p>
      ) : (
        <ul className="qn-friend-list">
          {shown.map((f) => (
            <FriendRow
              key={f.id}
              friend={f}
              status={liveStatus(f, statuses)}
              onMessage={() => void actions.openDm(f.friend_id)}
              onRemove={() => actions.remove.mutate(f.friend_id)}
              onBlock={() => actions.block.mutate(f.friend_id)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
