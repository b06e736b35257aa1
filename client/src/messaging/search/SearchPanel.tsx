import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { Search, X } from 'lucide-react';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { Spinner } from '../../shared/Spinner';
import type { Message } from '../messageStore';
import { useUserSettings } from '../queries';
import { shortDate, withDefaults } from '../list/timeLabels';
import { usePanelSwipe } from '../usePanelSwipe';
import { markedExcerpt } from './excerpt';
import { searchKeys, searchMessages } from './searchApi';
import { MIN_QUERY, nextActive } from './searchModel';
import './SearchPanel.css';

export interface SearchPanelProps {
  /** empty for a direct conversation */
  serverId: string;
  channelId: string;
  channelName: string;
  onClose: () => void;
}

/** Finds messages of the open channel or conversation through the service and jumps to a chosen one. */
export function SearchPanel({ serverId, channelId, channelName, onClose }: SearchPanelProps) {
  const navigate = useNavigate();
  const [typed, setTyped] = useState('');
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(-1);
  const listRef = useRef<HTMLUListElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const settingsQuery = useUserSettings();
  const settings = useMemo(() => withDefaults(settingsQuery.data), [settingsQuery.data]);
  const swipe = usePanelSwipe(onClose);

  const results = useQuery({
    queryKey: searchKeys.results(channelId, query),
    queryFn: () => searchMessages(serverId, channelId, query),
    enabled: query.length >= MIN_QUERY,
  });
  const list = useMemo(() => results.data ?? [], [results.data]);
  // a new list: no result is chosen, so Enter submits again
  useEffect(() => setActive(-1), [list]);

  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    if (active < 0) return;
    const id = list[active]?.id;
    if (id) document.getElementById(`search-result-${id}`)?.scrollIntoView?.({ block: 'nearest' });
  }, [active, list]);

  const trimmed = typed.trim();
  const canSubmit = trimmed.length >= MIN_QUERY;
  const submit = () => {
    if (canSubmit) setQuery(trimmed);
  };
  const open = (m: Message) => {
    navigate(serverId ? `/servers/${serverId}/channels/${channelId}?highlight=${m.id}` : `/dms/${channelId}?highlight=${m.id}`);
    onClose();
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      setActive((cur) => nextActive(cur, e.key === 'ArrowDown' ? 1 : -1, list.length));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const chosen = active >= 0 ? list[active] : undefined;
      if (chosen) open(chosen);
      else submit();
    } else if (e.key === 'Escape') {
      // the panel's own field closes it; other fields only lose the focus (the host's rule)
      e.preventDefault();
      e.stopPropagation();
      e.nativeEvent.stopImmediatePropagation();
      onClose();
    }
  };

  const activeId = active >= 0 ? list[active]?.id : undefined;
  const committed = query.length >= MIN_QUERY;

  return (
    <aside className="qn-side-panel qn-search-panel" aria-label="Rechercher" {...swipe}>
      <header>
        <h2>Rechercher</h2>
        <button type="button" aria-label="Fermer la recherche" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      <form
        className="qn-search-form"
        role="search"
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        <input
          ref={inputRef}
          type="search"
          value={typed}
          placeholder="Rechercher dans #..."
          aria-label={`Rechercher des messages dans #${channelName}`}
          aria-controls="qn-search-results"
          aria-activedescendant={activeId ? `search-result-${activeId}` : undefined}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={onKey}
        />
        <button type="submit" aria-label="Lancer la recherche" title="Lancer la recherche" disabled={!canSubmit}>
          <Search size={16} aria-hidden="true" />
        </button>
      </form>
      {!committed ? (
        <div className="qn-search-hint">
          <p>Tapez votre recherche</p>
          <small>Minimum 2 caractères</small>
        </div>
      ) : (
        <>
          <div className="qn-search-status">
            <span>#{channelName}</span>
            {results.isFetching ? <Spinner /> : <span role="status">{list.length} résultat(s)</span>}
          </div>
          {!results.isFetching && list.length === 0 ? (
            <p className="qn-search-empty">Aucun résultat pour "{query}"</p>
          ) : (
            <ul id="qn-search-results" ref={listRef} role="listbox" aria-label="Résultats">
              {list.map((m, i) => {
                const author = m.author_username || 'inconnu';
                return (
                  <li
                    key={m.id}
                    id={`search-result-${m.id}`}
                    role="option"
                    aria-selected={i === active}
                    aria-label={`Message de ${author}`}
                    tabIndex={0}
                    className={`qn-search-card${i === active ? ' active' : ''}`}
                    onClick={() => open(m)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter' || e.key === ' ') {
                        e.preventDefault();
                        open(m);
                      }
                    }}
                  >
                    <span className="qn-search-author">
                      <Avatar name={author} src={m.author_avatar} size={24} />
                      <strong>{author}</strong>
                      {m.created_at && <small>{shortDate(new Date(m.created_at), settings)}</small>}
                    </span>
                    <p className="qn-search-excerpt">
                      {markedExcerpt(m.content, query).map((s, k) => (s.mark ? <mark key={k}>{s.text}</mark> : <span key={k}>{s.text}</span>))}
                    </p>
                  </li>
                );
              })}
            </ul>
          )}
        </>
      )}
    </aside>
  );
}

export default SearchPanel;
