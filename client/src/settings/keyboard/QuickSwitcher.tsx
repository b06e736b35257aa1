import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Hash, Loader2, Search, User, Users } from 'lucide-react';
import { fetchServers, iconOf, serverKeys, type ServerDetail, type ChannelType } from '../../servers';
import { conversationCalls, conversationKeys } from '../../conversations';
import { useKeyboardNav } from './useKeyboardNav';
import { globalQuery, itemPath, readHistory, switcherItems, withQuery, writeHistory, type SwitcherItem } from './switcherModel';
import { isEmptyResult, quickSearch, type QuickSearchResult } from './quickSearch';
import './keyboard.css';
import { ServiceImage } from '../../core/session/ServiceImage';

interface Props {
  onClose: () => void;
}

type Row = { key: string; path: string; render: () => React.ReactNode };

export default function QuickSwitcher({ onClose }: Props) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [text, setText] = useState('');
  const [history, setHistory] = useState(readHistory);
  const [found, setFound] = useState<QuickSearchResult | null>(null);
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const global = text.startsWith('?');
  const query = globalQuery(text);

  const { data: servers = [] } = useQuery({ queryKey: serverKeys.servers(), queryFn: fetchServers, staleTime: 30_000 });
  const { data: dms = [] } = useQuery({ queryKey: conversationKeys.dms(), queryFn: conversationCalls.list, staleTime: 30_000 });

  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    if (!query) return;
    const ctl = new AbortController();
    setBusy(true);
    quickSearch(query, ctl.signal).then(
      (r) => {
        setFound(r);
        setBusy(false);
      },
      () => {
        if (!ctl.signal.aborted) setBusy(false);
      },
    );
    return () => {
      ctl.abort();
      setBusy(false);
    };
  }, [query]);

  const items = useMemo(
    () =>
      global
        ? []
        : switcherItems(text, servers, (id) => queryClient.getQueryData<ServerDetail>(serverKeys.server(id))?.channels, dms),
    [global, text, servers, dms, queryClient],
  );

  const remember = () => {
    if (!text.trim()) return;
    const next = withQuery(history, text);
    setHistory(next);
    writeHistory(next);
  };
  const open = (path: string) => {
    remember();
    onClose();
    navigate(path);
  };

  const rows: Row[] = global
    ? searchRows(found)
    : items.map((item) => ({ key: `${item.type}-${item.id}`, path: itemPath(item), render: () => <SwitcherRow item={item} /> }));
  const nav = useKeyboardNav(rows, (r) => open(r.path));

  const onKeyDown = (e: React.KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onClose();
      return;
    }
    if (e.key === 'Enter') remember();
    nav.onKeyDown(e);
  };

  const showHistory = !text && history.length > 0;
  const setHistoryTo = (next: string[]) => {
    setHistory(next);
    writeHistory(next);
  };

  return (
    <div className="qn-kb-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="qn-kb-box" role="dialog" aria-modal="true" aria-label={global ? 'Recherche globale' : 'Navigation rapide'}>
        <div className="qn-kb-field">
          {busy ? <Loader2 size={18} className="qn-kb-spin" aria-label="Recherche en cours" /> : <Search size={18} aria-hidden="true" />}
          <input
            ref={inputRef}
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={onKeyDown}
            placeholder={global ? '? Rechercher messages, utilisateurs, canaux...' : 'Aller à... (? pour rechercher)'}
            aria-label={global ? 'Recherche globale' : 'Navigation rapide'}
          />
        </div>
        {showHistory && (
          <div className="qn-kb-history">
            <div className="qn-kb-heading">
              Recherches récentes
              <button type="button" className="qn-kb-link" onClick={() => setHistoryTo([])}>
                Effacer tout
              </button>
            </div>
            {history.map((h) => (
              <div key={h} className="qn-kb-history-row">
                <button type="button" className="qn-kb-history-text" onClick={() => setText(h)}>
                  {h}
                </button>
                <button type="button" className="qn-kb-link" aria-label={`Retirer ${h}`} onClick={() => setHistoryTo(history.filter((x) => x !== h))}>
                  ✕
                </button>
              </div>
            ))}
          </div>
        )}
        <div className="qn-kb-list" role="listbox">
          {global && !query && <div className="qn-kb-empty">Tapez votre recherche...</div>}
          {global && query && found && isEmptyResult(found) && !busy && <div className="qn-kb-empty">Aucun résultat</div>}
          {!global && rows.length === 0 && (text !== '' || history.length === 0) && <div className="qn-kb-empty">Aucun résultat</div>}
          {rows.map((r, i) => (
            <div
              key={r.key}
              role="option"
              aria-selected={i === nav.index}
              className={`qn-kb-item${i === nav.index ? ' qn-kb-active' : ''}`}
              onMouseEnter={() => nav.setIndex(i)}
              onClick={() => open(r.path)}
            >
              {r.render()}
            </div>
          ))}
        </div>
        <div className="qn-kb-footer">
          {global ? (
            <span>Commencez par ? pour rechercher · Esc pour fermer</span>
          ) : (
            <>
              <span>↑↓ naviguer</span>
              <span>Entrée ouvrir</span>
              <span>Échap fermer</span>
            </>
          )}
        </div>
      </div>
    </div>
  );
}

function SwitcherRow({ item }: { item: SwitcherItem }) {
  const Icon = item.type === 'dm' ? User : item.type === 'group' ? Users : iconOf((item.channelType ?? 'text') as ChannelType);
  return (
    <>
      <Icon size={16} aria-hidden="true" />
      <span className="qn-kb-label">{item.name}</span>
      {item.serverName && <span className="qn-kb-sub">{item.serverName}</span>}
    </>
  );
}

function searchRows(found: QuickSearchResult | null): Row[] {
  if (!found) return [];
  const rows: Row[] = [];
  const heading = (title: string) => <div className="qn-kb-heading">{title}</div>;
  found.messages.forEach((m, i) =>
    rows.push({
      key: `m-${m.id}`,
      path: `/servers/${m.server_id}/channels/${m.channel_id}`,
      render: () => (
        <div className="qn-kb-stack">
          {i === 0 && heading('Messages')}
          <span className="qn-kb-label">{m.author_username}</span>
          <span className="qn-kb-sub">dans #{m.channel_name}</span>
          <span className="qn-kb-text">{m.content}</span>
        </div>
      ),
    }),
  );
  found.users.forEach((u, i) =>
    rows.push({
      key: `u-${u.id}`,
      path: `/users/${u.id}`,
      render: () => (
        <div className="qn-kb-stack">
          {i === 0 && heading('Utilisateurs')}
          <span className="qn-kb-row">
            {u.avatar ? <ServiceImage src={u.avatar} alt="" className="qn-kb-avatar" /> : <span className="qn-kb-avatar">{(u.username[0] ?? '?').toUpperCase()}</span>}
            <span className="qn-kb-label">{u.username}</span>
          </span>
        </div>
      ),
    }),
  );
  found.channels.forEach((c, i) =>
    rows.push({
      key: `c-${c.id}`,
      path: `/servers/${c.server_id}/channels/${c.id}`,
      render: () => (
        <div className="qn-kb-stack">
          {i === 0 && heading('Canaux')}
          <span className="qn-kb-row">
            <Hash size={16} aria-hidden="true" />
            <span className="qn-kb-label">{c.name}</span>
            <span className="qn-kb-sub">• {c.server_name}</span>
          </span>
        </div>
      ),
    }),
  );
  return rows;
}
