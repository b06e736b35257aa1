import { useEffect, useRef, useState, type UIEvent } from 'react';
import { X } from 'lucide-react';
import { Spinner } from '../../shared/Spinner';
import { createGifSearch, gifValue, type GifItem, type GifState } from './gifSearch';
import { PickerFrame } from './PickerFrame';

const TENOR_KEY: string = __TENOR_KEY__;
const NEAR_END_PX = 80;

export interface GifPickerProps {
  /** the text after /giphy, searched at once */
  initialQuery?: string;
  /** the GIF's URL, or a demo tile's title */
  onPick: (value: string) => void;
  onClose: () => void;
}

/** Trending and searched GIFs from Tenor, in two columns; demo tiles when Tenor cannot be reached. */
export function GifPicker({ initialQuery = '', onPick, onClose }: GifPickerProps) {
  const [text, setText] = useState(initialQuery);
  const [state, setState] = useState<GifState | null>(null);
  const search = useRef<ReturnType<typeof createGifSearch> | null>(null);

  useEffect(() => {
    const s = createGifSearch({ key: TENOR_KEY, fetch: (...a) => window.fetch(...a), onChange: setState });
    search.current = s;
    if (initialQuery.trim()) s.type(initialQuery);
    else s.start();
    return () => s.dispose();
    // the first query only: later ones come from typing
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const change = (value: string) => {
    setText(value);
    search.current?.type(value);
  };
  const onScroll = (e: UIEvent<HTMLDivElement>) => {
    const el = e.currentTarget;
    if (el.scrollHeight - el.scrollTop - el.clientHeight <= NEAR_END_PX) void search.current?.more();
  };

  const items = state?.items ?? [];
  const columns: GifItem[][] = [items.filter((_, i) => i % 2 === 0), items.filter((_, i) => i % 2 === 1)];
  const tile = (g: GifItem) => (
    <button key={g.id} type="button" className="qn-gif-tile" aria-label={g.title || 'GIF'} title={g.title} onClick={() => onPick(gifValue(g))}>
      {g.preview ? <img src={g.preview} alt="" loading="lazy" /> : <span className="qn-gif-emoji" aria-hidden="true">{g.emoji}</span>}
      {!g.preview && <span className="qn-gif-title">{g.title}</span>}
    </button>
  );

  return (
    <PickerFrame label="GIF" onClose={onClose} className="qn-gif-picker">
      <div className="qn-picker-search-row">
        <input
          className="qn-picker-search"
          type="search"
          placeholder="Chercher un GIF..."
          aria-label="Chercher un GIF..."
          value={text}
          autoFocus
          onChange={(e) => change(e.target.value)}
        />
        {text && (
          <button type="button" aria-label="Effacer la recherche" onClick={() => change('')}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
      </div>
      {state?.demo && <p className="qn-gif-note">Mode démo — Tenor inaccessible</p>}
      {!state?.demo && !state?.query && <div className="qn-picker-caption">Trending</div>}
      <div className="qn-picker-scroll" onScroll={onScroll}>
        {!state || state.loading ? (
          <p className="qn-picker-empty">Chargement...</p>
        ) : items.length === 0 ? (
          <p className="qn-picker-empty">Aucun GIF trouvé</p>
        ) : (
          <div className="qn-gif-columns">
            {columns.map((col, i) => (
              <div key={i} className="qn-gif-column">
                {col.map(tile)}
              </div>
            ))}
          </div>
        )}
        {state?.loadingMore && (
          <div className="qn-gif-more" aria-label="Chargement de GIFs supplémentaires">
            <Spinner />
          </div>
        )}
      </div>
    </PickerFrame>
  );
}

export default GifPicker;
