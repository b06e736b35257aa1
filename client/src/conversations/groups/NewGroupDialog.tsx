import { useDeferredValue, useState } from 'react';
import { useNavigate } from 'react-router';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Check, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { Dialog } from '../../shared/Dialog';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { groupCalls } from '../conversationApi';
import { conversationKeys } from '../queryKeys';
import { canCreate, createLabel, MAX_SELECTED, pickId, toggleSelected, type FriendPick } from './groupModel';
import './NewGroupDialog.css';

/** "Nouveau groupe": pick 2 to 10 friends, then create and open the group. */
export default function NewGroupDialog({ onClose }: { onClose: () => void }) {
  const qc = useQueryClient();
  const navigate = useNavigate();
  const [text, setText] = useState('');
  const q = useDeferredValue(text);
  const [selected, setSelected] = useState<FriendPick[]>([]);
  const [busy, setBusy] = useState(false);
  const friends = useQuery({ queryKey: conversationKeys.friendsSearch(q), queryFn: () => groupCalls.friends(q), staleTime: 10_000 });
  const chosen = new Set(selected.map(pickId));

  const create = async () => {
    if (!canCreate(selected, busy)) return;
    setBusy(true);
    try {
      const id = await groupCalls.create(selected.map(pickId));
      void qc.invalidateQueries({ queryKey: conversationKeys.dms() });
      navigate(`/dms/groups/${encodeURIComponent(id)}`);
      onClose();
    } catch (err) {
      toast.error(errorText(err, 'Erreur création groupe'));
      setBusy(false);
    }
  };

  return (
    <Dialog title={`Nouveau groupe (max ${MAX_SELECTED})`} onClose={onClose}>
      <div className="qn-newgroup">
        <header>
          <h2>Nouveau groupe (max {MAX_SELECTED})</h2>
          <button type="button" aria-label="Fermer" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </header>
        {selected.length > 0 && (
          <ul className="qn-newgroup-chips" aria-label="Sélection">
            {selected.map((f) => (
              <li key={pickId(f)}>
                {f.username}
                <button type="button" aria-label={`Retirer ${f.username}`} onClick={() => setSelected((s) => toggleSelected(s, f))}>
                  <X size={12} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
        )}
        <input
          autoFocus
          type="search"
          aria-label="Chercher des amis"
          placeholder="Chercher des amis..."
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        <ul className="qn-newgroup-list" aria-label="Amis">
          {friends.data?.length === 0 && <li className="qn-newgroup-empty">Aucun ami trouvé</li>}
          {(friends.data ?? []).map((f) => {
            const on = chosen.has(pickId(f));
            return (
              <li key={pickId(f)}>
                <button type="button" aria-pressed={on} onClick={() => setSelected((s) => toggleSelected(s, f))}>
                  <Avatar name={f.username} src={f.avatar} size={24} />
                  <span>{f.username}</span>
                  {on && <Check size={14} aria-hidden="true" />}
                </button>
              </li>
            );
          })}
        </ul>
        <button type="button" className="qn-newgroup-create" disabled={!canCreate(selected, busy)} onClick={() => void create()}>
          {createLabel(selected.length, busy)}
        </button>
      </div>
    </Dialog>
  );
}
