import { useMemo } from 'react';
import { useNavigate } from 'react-router';
import { X } from 'lucide-react';
import { shortTime, useUserSettings, withDefaults } from '../messaging';
import { ATTACHMENT_ONLY, type PinEntry } from './dmModel';

interface Props {
  dmId: string;
  pins: PinEntry[];
  loading: boolean;
  onUnpin: (messageId: string) => void;
  onClose: () => void;
}

export function DmPinsPanel({ dmId, pins, loading, onUnpin, onClose }: Props) {
  const navigate = useNavigate();
  const settingsQuery = useUserSettings();
  const settings = useMemo(() => withDefaults(settingsQuery.data), [settingsQuery.data]);
  return (
    <aside className="qn-dm-panel" aria-label="Messages épinglés">
      <header>
        <h2>Messages épinglés — {pins.length}</h2>
        <button type="button" aria-label="Fermer" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      {loading ? (
        <p>Chargement...</p>
      ) : pins.length === 0 ? (
        <div className="qn-dm-panel-empty">
          <p>Aucun message épinglé.</p>
          <small>Utilise l'épingle sur un message.</small>
        </div>
      ) : (
        <ul>
          {pins.map((p) => {
            const at = p.message?.created_at ? new Date(p.message.created_at) : null;
            return (
              <li key={p.id} className="qn-dm-pin">
                <button type="button" className="qn-dm-pin-open" onClick={() => navigate(`/dms/${encodeURIComponent(dmId)}?highlight=${encodeURIComponent(p.message_id)}`)}>
                  <span>
                    <strong>{p.message?.sender_name ?? ''}</strong> {at && !Number.isNaN(at.getTime()) && <small>{shortTime(at, settings)}</small>}
                  </span>
                  <span className="qn-dm-pin-content">{p.message?.content || ATTACHMENT_ONLY}</span>
                </button>
                <button type="button" onClick={() => onUnpin(p.message_id)}>
                  Désépingler
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </aside>
  );
}
