import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { MarkdownContent } from './markdown';
import { messageCalls } from './messageApi';
import { messageKeys } from './queryKeys';
import { shortDate, type UserSettings } from './list/timeLabels';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  settings: UserSettings;
  onClose: () => void;
}

export function PinnedPanel({ serverId, channelId, channelName, settings, onClose }: Props) {
  const navigate = useNavigate();
  const qc = useQueryClient();
  const { data, isLoading } = useQuery({ queryKey: messageKeys.pinned(channelId), queryFn: () => messageCalls.pins(serverId, channelId) });
  const pins = data ?? [];
  const unpin = (id: string) =>
    messageCalls.unpin(serverId, channelId, id).then(
      () => {
        void qc.invalidateQueries({ queryKey: messageKeys.pinned(channelId) });
        toast.success('Message désépinglé');
      },
      () => toast.error('Impossible de désépingler'),
    );
  return (
    <aside className="qn-side-panel qn-pinned" aria-label="Messages épinglés">
      <header>
        <h2>Messages épinglés</h2>
        <button type="button" aria-label="Fermer" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      {isLoading ? (
        <p>Chargement...</p>
      ) : pins.length === 0 ? (
        <div className="qn-pinned-empty">
          <p>Aucun message épinglé</p>
          <small>Survole un message → bouton pin</small>
        </div>
      ) : (
        <ul>
          {pins.map((m) => {
            const author = m.author_username || 'inconnu';
            return (
              <li key={m.id} className="qn-pin-card">
                <button
                  type="button"
                  className="qn-pin-open"
                  onClick={() => {
                    navigate(`/servers/${serverId}/channels/${channelId}?highlight=${m.id}`);
                    onClose();
                  }}
                >
                  <span className="qn-pin-author">
                    <Avatar name={author} src={m.author_avatar} size={24} />
                    <strong>{author}</strong> {m.created_at && <small>{shortDate(new Date(m.created_at), settings)}</small>}
                  </span>
                  <div className="qn-pin-content">
                    <MarkdownContent content={m.content ?? ''} />
                  </div>
                </button>
                <button type="button" aria-label={`Désépingler le message de ${author}`} onClick={() => void unpin(m.id)}>
                  <X size={14} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <footer>
        #{channelName} · {pins.length} épinglé(s)
      </footer>
    </aside>
  );
}
