import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Command, X } from 'lucide-react';
import { fetchServers, serverKeys } from '../../servers';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import { readRecentChannels } from '../../core/preferences/recentChannels';
import { useNarrowWindow } from '../../shared/useNarrowWindow';
import { useKeyboardNav } from './useKeyboardNav';
import { grouped, paletteItems, type PaletteItem } from './paletteModel';
import { quickSearch } from './quickSearch';
import './keyboard.css';

interface Props {
  open: boolean;
  onClose: () => void;
}

export default function CommandPalette({ open, onClose }: Props) {
  const navigate = useNavigate();
  const narrow = useNarrowWindow();
  const [text, setText] = useState('');
  const [debounced, setDebounced] = useState('');
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    setText('');
    setDebounced('');
    const t = setTimeout(() => inputRef.current?.focus(), 50);
    return () => clearTimeout(t);
  }, [open]);

  useEffect(() => {
    const t = setTimeout(() => setDebounced(text), 200);
    return () => clearTimeout(t);
  }, [text]);

  const { data: servers = [] } = useQuery({ queryKey: serverKeys.servers(), queryFn: fetchServers, staleTime: 30_000, enabled: open });
  const { data: found } = useQuery({
    queryKey: ['cmd_search', debounced],
    queryFn: ({ signal }) => quickSearch(debounced, signal),
    staleTime: 10_000,
    enabled: open && debounced.length >= 2,
  });
  const recent = useMemo(() => (open ? readRecentChannels() : []), [open]);
  const items = useMemo(
    () => paletteItems({ text: debounced, servers, recent, found: debounced.length >= 2 ? found : undefined, narrow }),
    [debounced, servers, recent, found, narrow],
  );

  const run = (item: PaletteItem) => {
    const r = item.run;
    if ('go' in r) {
      onClose();
      navigate(r.go);
    } else if ('event' in r) {
      window.dispatchEvent(new Event(r.event));
      if (r.close) onClose();
    } else {
      useUnreadStore.getState().markAllRead();
      toast.success('Tout est marqué comme lu');
    }
  };
  const nav = useKeyboardNav(items, run, open);

  useEffect(() => {
    if (nav.index < 0) return;
    listRef.current?.querySelector(`[data-index="${nav.index}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [nav.index]);

  if (!open) return null;
  return (
    <div className="qn-kb-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="qn-kb-box" role="dialog" aria-modal="true" aria-label="Palette de commandes">
        <div className="qn-kb-field">
          <Command size={18} aria-hidden="true" />
          <input
            ref={inputRef}
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={nav.onKeyDown}
            placeholder="Rechercher ou saisir une commande..."
            aria-label="Palette de commandes"
          />
          {text && (
            <button type="button" className="qn-kb-link" aria-label="Effacer la recherche" title="Effacer la recherche" onClick={() => setText('')}>
              <X size={16} aria-hidden="true" />
            </button>
          )}
        </div>
        <div className="qn-kb-list" role="listbox" ref={listRef}>
          {items.length === 0 && <div className="qn-kb-empty">Aucun résultat</div>}
          {grouped(items).map((g) => (
            <div key={g.category} role="group" aria-label={g.category}>
              <div className="qn-kb-heading">{g.category}</div>
              {g.entries.map(({ item, index }) => (
                <div
                  key={item.id}
                  data-index={index}
                  role="option"
                  aria-selected={index === nav.index}
                  className={`qn-kb-item${index === nav.index ? ' qn-kb-active' : ''}`}
                  onMouseEnter={() => nav.setIndex(index)}
                  onClick={() => run(item)}
                >
                  {item.online !== undefined && <span className={`qn-kb-dot${item.online ? ' qn-kb-online' : ''}`} aria-hidden="true" />}
                  <span className="qn-kb-label">{item.label}</span>
                  {item.sublabel && <span className="qn-kb-sub">{item.sublabel}</span>}
                </div>
              ))}
            </div>
          ))}
        </div>
        <div className="qn-kb-footer">
          <span>↑↓ naviguer</span>
          <span>Entrée ouvrir</span>
          <span>Échap fermer</span>
        </div>
      </div>
    </div>
  );
}
