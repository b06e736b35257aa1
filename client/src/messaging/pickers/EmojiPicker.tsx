import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ServiceImage } from '../../core/session/ServiceImage';
import { customEmojisQuery } from '../queries';
import { EMOJI_CATEGORIES, searchEmojis } from './emojiData';
import { PickerFrame } from './PickerFrame';
import { readRecentEmojis, recordRecentEmoji } from './recentEmojis';

export interface EmojiPickerProps {
  /** with a server, the tab of its custom emojis */
  serverId?: string;
  /** a standard emoji, or ":<name>:" for a custom one */
  onPick: (value: string) => void;
  onClose: () => void;
  label?: string;
}

/** Standard emojis by category with the recent ones, and the server's custom emojis. */
export function EmojiPicker({ serverId, onPick, onClose, label = 'Emoji' }: EmojiPickerProps) {
  const [tab, setTab] = useState<'standard' | 'server'>('standard');
  const [category, setCategory] = useState(0);
  const [query, setQuery] = useState('');
  const [recent] = useState(readRecentEmojis);
  const custom = useQuery({ ...customEmojisQuery(serverId ?? ''), enabled: !!serverId && tab === 'server' });
  const customList = custom.data ?? [];

  const found = useMemo(() => searchEmojis(query), [query]);
  const searching = query.trim() !== '';
  const pickStandard = (e: string) => {
    recordRecentEmoji(e);
    onPick(e);
  };
  const grid = (list: string[], caption: string) => (
    <div className="qn-picker-grid qn-emoji-grid" role="group" aria-label={caption}>
      {list.map((e) => (
        <button key={e} type="button" aria-label={e} title={e} onClick={() => pickStandard(e)}>
          {e}
        </button>
      ))}
    </div>
  );
  const q = query.trim().toLowerCase();
  const customShown = customList.filter((c) => c.name.toLowerCase().includes(q));

  return (
    <PickerFrame label={label} onClose={onClose} className="qn-emoji-picker-box">
      <input
        className="qn-picker-search"
        type="search"
        placeholder="Rechercher un emoji..."
        aria-label="Rechercher un emoji..."
        value={query}
        autoFocus
        onChange={(e) => setQuery(e.target.value)}
      />
      {serverId && (
        <div className="qn-picker-tabs" role="tablist" aria-label="Emojis">
          <button type="button" role="tab" aria-selected={tab === 'standard'} onClick={() => setTab('standard')}>
            Standard
          </button>
          <button type="button" role="tab" aria-selected={tab === 'server'} onClick={() => setTab('server')}>
            {customList.length > 0 ? `Serveur (${customList.length})` : 'Serveur'}
          </button>
        </div>
      )}
      {tab === 'server' && serverId ? (
        customShown.length === 0 ? (
          <div className="qn-picker-empty">
            <p>Aucun emoji personnalisé</p>
            <small>Ajoutez-en dans les paramètres du serveur</small>
          </div>
        ) : (
          <div className="qn-picker-grid qn-custom-grid" role="group" aria-label="Emojis du serveur">
            {customShown.map((c) => (
              <button key={c.id} type="button" aria-label={`:${c.name}:`} title={`:${c.name}:`} onClick={() => onPick(`:${c.name}:`)}>
                <ServiceImage src={c.url} alt="" width={28} height={28} loading="lazy" />
              </button>
            ))}
          </div>
        )
      ) : searching ? (
        found.length ? grid(found, 'Résultats') : <p className="qn-picker-empty">Aucun résultat</p>
      ) : (
        <>
          <div className="qn-picker-tabs qn-emoji-cats" role="tablist" aria-label="Catégories">
            {EMOJI_CATEGORIES.map((c, i) => (
              <button key={c.name} type="button" role="tab" aria-selected={i === category} aria-label={c.name} title={c.name} onClick={() => setCategory(i)}>
                {c.icon}
              </button>
            ))}
          </div>
          <div className="qn-picker-scroll">
            {recent.length > 0 && (
              <>
                <div className="qn-picker-caption">Récents</div>
                {grid(recent, 'Récents')}
              </>
            )}
            <div className="qn-picker-caption">{EMOJI_CATEGORIES[category]!.name}</div>
            {grid(EMOJI_CATEGORIES[category]!.emojis, EMOJI_CATEGORIES[category]!.name)}
          </div>
        </>
      )}
    </PickerFrame>
  );
}

export default EmojiPicker;
