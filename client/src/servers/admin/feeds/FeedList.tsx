import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Trash2 } from 'lucide-react';
import { errorText } from '../../../core/session/client';
import { feedKeys, feedTypeLabel } from './feedModel';
import { feedsApi } from './feedsApi';

const checkedAt = new Intl.DateTimeFormat('fr-FR', { dateStyle: 'short', timeStyle: 'short' });

export function FeedList({ serverId, channelId }: { serverId: string; channelId: string }) {
  const queryClient = useQueryClient();
  const key = feedKeys.feeds(serverId, channelId);
  const feeds = useQuery({ queryKey: key, queryFn: () => feedsApi.list(serverId, channelId), enabled: channelId !== '' });
  const refresh = () => void queryClient.invalidateQueries({ queryKey: key });
  const remove = useMutation({
    mutationFn: (id: string) => feedsApi.remove(serverId, id),
    onSuccess: () => {
      refresh();
      toast.success('Flux supprimé');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur suppression')),
  });
  const toggle = useMutation({
    mutationFn: (id: string) => feedsApi.toggle(serverId, id),
    onSuccess: refresh,
    onError: (e) => toast.error(errorText(e, 'Erreur toggle')),
  });

  if (feeds.isPending) return <p>Chargement...</p>;
  if (feeds.isError) return <p className="qn-settings-empty">{errorText(feeds.error, 'Impossible de charger les flux.')}</p>;
  if (feeds.data.length === 0) return <p className="qn-settings-empty">Aucun flux abonné sur ce canal.</p>;
  return (
    <ul className="qn-settings-list" aria-label="Flux abonnés">
      {feeds.data.map((f) => (
        <li key={f.id} className={f.enabled ? undefined : 'qn-feed-off'}>
          <span className="qn-settings-badge">{feedTypeLabel(f.feed_type)}</span>
          <span className="qn-settings-grow">
            <strong>{f.name}</strong>
            <small className="qn-feed-url">{f.feed_url}</small>
            {f.last_checked_at && <small>{`Vérifié : ${checkedAt.format(new Date(f.last_checked_at))}`}</small>}
          </span>
          <input
            type="checkbox"
            role="switch"
            aria-label={`${f.enabled ? 'Désactiver' : 'Activer'} le flux ${f.name}`}
            checked={f.enabled}
            disabled={toggle.isPending}
            onChange={() => toggle.mutate(f.id)}
          />
          <button type="button" aria-label={`Supprimer le flux ${f.name}`} onClick={() => remove.mutate(f.id)}>
            <Trash2 size={14} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );
}
