import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ExternalLink } from 'lucide-react';
import { serverKeys } from '../../queryKeys';
import { settingsApi } from '../../settings/settingsApi';
import { finderUrl } from './feedModel';
import { FeedAddForm } from './FeedAddForm';
import { FeedList } from './FeedList';
import { GithubWebhookSection } from './GithubWebhookSection';
import './feeds.css';

const FINDER_URL = finderUrl(__FEED_FINDER_URL__);

/** The settings dialog's feeds tab: RSS feeds and the GitHub webhook URL of a channel. */
export function FeedsTab({ serverId }: { serverId: string }) {
  const [channelId, setChannelId] = useState('');
  const { data: channels = [] } = useQuery({ queryKey: serverKeys.serverChannels(serverId), queryFn: () => settingsApi.channels(serverId) });
  const textChannels = channels.filter((c) => c.type === 'text' || c.type === 'announcement');

  return (
    <div className="qn-settings-panel qn-feeds">
      <h2>Flux RSS / YouTube / GitHub</h2>
      <p>Abonnez un canal à des flux RSS, YouTube ou GitHub. Les nouveaux contenus sont postés automatiquement toutes les 5 minutes.</p>
      {FINDER_URL && (
        // A new-window link goes to the desktop's opener in the host; no referrer either way.
        <a className="qn-feeds-finder" href={FINDER_URL} target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer">
          <span>Accédez à votre agrégateur de flux RSS personnel pour trouver et copier des URLs de flux.</span>
          <strong>
            Ouvrir l'agrégateur <ExternalLink size={14} aria-hidden="true" />
          </strong>
        </a>
      )}
      <label className="qn-settings-field">
        <span>Canal à surveiller</span>
        <select value={channelId} onChange={(e) => setChannelId(e.target.value)}>
          <option value="">Sélectionner un canal</option>
          {textChannels.map((c) => (
            <option key={c.id} value={c.id}>{`#${c.name}`}</option>
          ))}
        </select>
      </label>
      {channelId && (
        <>
          <FeedAddForm serverId={serverId} channelId={channelId} />
          <FeedList serverId={serverId} channelId={channelId} />
        </>
      )}
      {/* Keyed by channel: choosing another channel forgets the secret and its URL. */}
      <GithubWebhookSection key={channelId} serverId={serverId} channelId={channelId} />
    </div>
  );
}
