import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Dialog } from '../shared/Dialog';
import { CHANNEL_TYPE_INFO } from './channelTypes';
import { serverKeys } from './queryKeys';
import { errorText } from '../core/session/client';
import { createChannel, type NewChannel } from './serverApi';
import { isTextLike, type Category, type ChannelType } from './types';

interface Props {
  serverId: string;
  categories: Category[];
  /** preselected category */
  category?: Category | null;
  onClose: () => void;
}

const SLOWMODE: [string, number][] = [
  ['Désactivé', 0],
  ['5 secondes', 5],
  ['10 secondes', 10],
  ['30 secondes', 30],
  ['1 minute', 60],
  ['5 minutes', 300],
  ['1 heure', 3600],
];

export function CreateChannelModal({ serverId, categories, category, onClose }: Props) {
  const queryClient = useQueryClient();
  const [type, setType] = useState<ChannelType>('text');
  const [name, setName] = useState('');
  const [topic, setTopic] = useState('');
  const [categoryId, setCategoryId] = useState(category?.id ?? '');
  const [advanced, setAdvanced] = useState(false);
  const [nsfw, setNsfw] = useState(false);
  const [slowmode, setSlowmode] = useState(0);
  const [limit, setLimit] = useState(0);
  const textLike = isTextLike(type);

  const create = useMutation({
    mutationFn: () => {
      const body: NewChannel = { name: name.trim(), type };
      if (textLike && topic.trim()) body.topic = topic.trim();
      if (categoryId) body.category_id = categoryId;
      if (nsfw) body.is_nsfw = true;
      if (textLike && slowmode > 0) body.slowmode_delay = slowmode;
      if (!textLike && limit > 0) body.user_limit = limit;
      return createChannel(serverId, body);
    },
    onSuccess: async () => {
      await queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
      toast.success(`Canal #${name.trim()} créé !`);
      onClose();
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });

  return (
    <Dialog title="Créer un canal" onClose={onClose}>
      <h2>Créer un canal</h2>
      {category && <p>{`Dans : ${category.name}`}</p>}
      <div className="qn-dialog-grid" role="radiogroup" aria-label="Type de canal">
        {CHANNEL_TYPE_INFO.map(({ type: t, Icon, label, description, color }) => (
          <button key={t} type="button" role="radio" aria-checked={type === t} aria-label={label} className="qn-dialog-choice" onClick={() => setType(t)}>
            <Icon size={18} color={color} aria-hidden="true" />
            <strong>{label}</strong>
            <small>{description}</small>
          </button>
        ))}
      </div>
      <label>
        Nom du canal
        <input type="text" autoFocus placeholder="Nouveau canal 🎮" maxLength={100} value={name} onChange={(e) => setName(e.target.value)} />
      </label>
      {textLike && (
        <label>
          {type === 'forum' ? 'Description du forum' : 'Description (optionnel)'}
          <textarea
            maxLength={1024}
            placeholder={type === 'forum' ? 'À quoi sert ce forum ?' : 'Description du canal...'}
            value={topic}
            onChange={(e) => setTopic(e.target.value)}
          />
        </label>
      )}
      {categories.length > 0 && (
        <label>
          Catégorie
          <select value={categoryId} onChange={(e) => setCategoryId(e.target.value)}>
            <option value="">Aucune catégorie</option>
            {categories.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <button type="button" className="qn-dialog-back" aria-expanded={advanced} onClick={() => setAdvanced((a) => !a)}>
        Options avancées
      </button>
      {advanced && (
        <>
          <label className="qn-dialog-check">
            <span>
              <input type="checkbox" checked={nsfw} onChange={(e) => setNsfw(e.target.checked)} /> Canal NSFW
            </span>
            <small>Contenu adulte</small>
          </label>
          {textLike ? (
            <label>
              Mode lent
              <select value={slowmode} onChange={(e) => setSlowmode(Number(e.target.value))}>
                {SLOWMODE.map(([l, v]) => (
                  <option key={v} value={v}>
                    {l}
                  </option>
                ))}
              </select>
            </label>
          ) : (
            <label>
              {`Limite d'utilisateurs : ${limit === 0 ? 'Illimité' : limit}`}
              <input type="range" min={0} max={99} value={limit} aria-label="Limite d'utilisateurs" onChange={(e) => setLimit(Number(e.target.value))} />
            </label>
          )}
        </>
      )}
      <div className="qn-dialog-buttons">
        <button type="button" onClick={onClose}>
          Annuler
        </button>
        <button type="button" className="qn-primary" disabled={!name.trim() || create.isPending} onClick={() => create.mutate()}>
          {create.isPending ? 'Création...' : 'Créer le canal'}
        </button>
      </div>
    </Dialog>
  );
}
