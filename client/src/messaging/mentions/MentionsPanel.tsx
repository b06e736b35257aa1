import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import toast from 'react-hot-toast';
import { messageKeys } from '../queryKeys';
import { fetchMentions, mentionAge, mentionExcerpt, type Mention } from './mentions';
import { useUnreadStore } from '../../core/notifications/unreadStore';
import './MentionsPanel.css';

/** The user's recent mentions; opening one goes to the message and marks its channel read. */
export function MentionsPanel({ onClose }: { onClose: () => void }) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { data: mentions = [] } = useQuery({
    queryKey: messageKeys.userMentions(),
    queryFn: fetchMentions,
    refetchInterval: 30_000,
    refetchIntervalInBackground: false,
  });
  const refresh = () => void queryClient.invalidateQueries({ queryKey: messageKeys.userMentions() });

  const open = (m: Mention) => {
    if (m.server_id && m.channel_id) {
      navigate(`/servers/${m.server_id}/channels/${m.channel_id}?highlight=${encodeURIComponent(m.message_id)}`);
    }
    if (m.channel_id) useUnreadStore.getState().markRead(m.channel_id, m.server_id ?? undefined);
    refresh();
    onClose();
  };

  const readAll = () => {
    const seen = new Set<string>();
    for (const m of mentions) {
      if (!m.channel_id || seen.has(m.channel_id)) continue;
      seen.add(m.channel_id);
      useUnreadStore.getState().markRead(m.channel_id, m.server_id ?? undefined);
    }
    refresh();
    toast.success('Tout marqué comme lu');
  };

  return (
    <section className="qn-mentions-panel" aria-label="Mentions récentes">
      <h2>Mentions récentes</h2>
      {mentions.length === 0 ? (
        <p className="qn-mentions-empty">Aucune mention récente</p>
      ) : (
        <ul>
          {mentions.map((m) => (
            <li key={m.message_id}>
              <button type="button" className="qn-mention-entry" onClick={() => open(m)}>
                <span className="qn-mention-where">
                  <strong>{m.author_username || "Quelqu'un"}</strong>
                  {m.channel_name && <> dans #{m.channel_name}</>}
                  {m.server_name && <> · {m.server_name}</>}
                  <span className="qn-mention-age">{mentionAge(m.created_at)}</span>
                </span>
                <span className="qn-mention-text">{mentionExcerpt(m.content)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="qn-mentions-readall" onClick={readAll} disabled={mentions.length === 0}>
        Tout marquer comme lu
      </button>
    </section>
  );
}
