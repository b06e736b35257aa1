import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { ServiceImage } from '../../core/session/ServiceImage';
import { GLOBAL_STICKER_CATEGORIES, GLOBAL_STICKERS } from './globalStickers';
import { PickerFrame } from './PickerFrame';
import { MAX_SERVER_STICKERS, MAX_STICKER_NAME, STICKER_TYPES, addServerSticker, fetchServerStickers, stickerKeys } from './stickerApi';
import type { StickerChoice } from './stickerFormat';

export interface StickerPickerProps {
  /** with a server, its stickers' tab */
  serverId?: string;
  onPick: (sticker: StickerChoice) => void;
  onClose: () => void;
}

/** The server's uploaded stickers and the built-in emoji stickers. */
export function StickerPicker({ serverId, onPick, onClose }: StickerPickerProps) {
  const [tab, setTab] = useState<'server' | 'global'>(serverId ? 'server' : 'global');
  const [category, setCategory] = useState(GLOBAL_STICKER_CATEGORIES[0]!);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const qc = useQueryClient();
  const sid = serverId ?? '';
  const stickers = useQuery({ queryKey: stickerKeys.server(sid), queryFn: () => fetchServerStickers(sid), staleTime: 30_000, enabled: !!serverId && tab === 'server' });
  const list = stickers.data ?? [];
  const upload = useMutation({
    mutationFn: () => addServerSticker(sid, name.trim(), file!),
    onSuccess: () => {
      toast.success('Sticker ajouté');
      setName('');
      setFile(null);
      setAdding(false);
      void qc.invalidateQueries({ queryKey: stickerKeys.server(sid) });
    },
    onError: (err) => toast.error(errorText(err, 'Erreur upload')),
  });

  return (
    <PickerFrame label="Stickers" onClose={onClose} className="qn-sticker-picker">
      <div className="qn-picker-tabs" role="tablist" aria-label="Stickers">
        {serverId && (
          <button type="button" role="tab" aria-selected={tab === 'server'} onClick={() => setTab('server')}>
            Serveur
          </button>
        )}
        <button type="button" role="tab" aria-selected={tab === 'global'} onClick={() => setTab('global')}>
          Global
        </button>
      </div>
      {tab === 'server' && serverId ? (
        <>
          <div className="qn-picker-scroll">
            {list.length === 0 && !stickers.isLoading ? (
              <p className="qn-picker-empty">Aucun sticker — les admins peuvent en ajouter via le bouton ci-dessous.</p>
            ) : (
              <div className="qn-picker-grid qn-sticker-grid" role="group" aria-label="Stickers du serveur">
                {list.map((s) => (
                  <button key={s.id} type="button" aria-label={s.name} title={s.name} onClick={() => onPick({ id: s.id, name: s.name, url: s.url, category: 'server' })}>
                    <ServiceImage src={s.url} alt="" loading="lazy" />
                  </button>
                ))}
              </div>
            )}
          </div>
          {adding && (
            <form
              className="qn-sticker-form"
              aria-label="Ajouter un sticker"
              onSubmit={(e) => {
                e.preventDefault();
                if (name.trim() && file && !upload.isPending) upload.mutate();
              }}
            >
              <input aria-label="Nom du sticker" placeholder="Nom du sticker" maxLength={MAX_STICKER_NAME} value={name} onChange={(e) => setName(e.target.value)} />
              <input aria-label="Fichier du sticker" type="file" accept={STICKER_TYPES.join(',')} onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
              <small>PNG / WEBP / GIF — max 512KB</small>
              <button type="submit" disabled={!name.trim() || !file || upload.isPending}>
                {upload.isPending ? 'Upload...' : 'Uploader'}
              </button>
            </form>
          )}
          <div className="qn-sticker-footer">
            <button type="button" aria-expanded={adding} onClick={() => setAdding((v) => !v)}>
              Ajouter
            </button>
            <span>
              {list.length}/{MAX_SERVER_STICKERS}
            </span>
          </div>
        </>
      ) : (
        <>
          <div className="qn-picker-tabs" role="tablist" aria-label="Catégories de stickers">
            {GLOBAL_STICKER_CATEGORIES.map((c) => (
              <button key={c} type="button" role="tab" aria-selected={c === category} onClick={() => setCategory(c)}>
                {c}
              </button>
            ))}
          </div>
          <div className="qn-picker-grid qn-global-stickers" role="group" aria-label={category}>
            {GLOBAL_STICKERS.filter((s) => s.category === category).map((s) => (
              <button key={s.id} type="button" aria-label={s.name} title={s.name} onClick={() => onPick(s)}>
                {s.emoji}
              </button>
            ))}
          </div>
        </>
      )}
    </PickerFrame>
  );
}

export default StickerPicker;
