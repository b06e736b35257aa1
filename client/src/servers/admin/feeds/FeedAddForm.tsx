import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../../core/session/client';
import { FEED_TYPES, canAddFeed, feedKeys, type FeedType } from './feedModel';
import { feedsApi } from './feedsApi';

export function FeedAddForm({ serverId, channelId }: { serverId: string; channelId: string }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [type, setType] = useState<FeedType>('rss');
  const add = useMutation({
    mutationFn: () => feedsApi.add(serverId, channelId, { name: name.trim(), feed_url: url.trim(), feed_type: type }),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: feedKeys.feeds(serverId, channelId) });
      setName('');
      setUrl('');
      setType('rss');
      toast.success('Flux RSS ajouté');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur création flux')),
  });
  return (
    <div className="qn-settings-block">
      <h3>Ajouter un flux</h3>
      <input type="text" aria-label="Nom du flux" placeholder="Nom du flux (ex: Hacker News)" maxLength={100} value={name} onChange={(e) => setName(e.target.value)} />
      <input type="text" aria-label="URL du flux" placeholder="URL du flux (https://...)" maxLength={2048} value={url} onChange={(e) => setUrl(e.target.value)} />
      <select aria-label="Type de flux" value={type} onChange={(e) => setType(e.target.value as FeedType)}>
        {FEED_TYPES.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <button type="button" className="qn-settings-primary" disabled={!canAddFeed(name, url) || add.isPending} onClick={() => add.mutate()}>
        {add.isPending ? 'Ajout...' : 'Ajouter le flux'}
      </button>
    </div>
  );
}
