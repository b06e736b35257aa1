import { useQuery } from '@tanstack/react-query';
import { format } from 'date-fns';
import { useUserSettings } from '../../messaging';
import { CallRow } from './CallRow';
import { fetchCalls } from './friendsApi';
import { friendKeys } from './friendKeys';

function timeOfDay(iso: string, timeFormat: unknown): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return format(d, timeFormat === '12h' ? 'hh:mm a' : 'HH:mm');
}

export function CallsTab() {
  const { data = [] } = useQuery({ queryKey: friendKeys.calls(), queryFn: fetchCalls, staleTime: 30_000 });
  const settings = useUserSettings().data as { time_format?: unknown } | undefined;
  return (
    <section className="qn-friends-section">
      <h2>{`Appels récents — ${data.length}`}</h2>
      {data.length === 0 ? (
        <div className="qn-friends-empty">
          <p>Aucun appel pour le moment</p>
          <p>Lance un appel vocal ou vidéo depuis une conversation privée</p>
        </div>
      ) : (
        <ul className="qn-friend-list">
          {data.map((c) => (
            <CallRow key={c.id} call={c} time={timeOfDay(c.started_at, settings?.time_format)} />
          ))}
        </ul>
      )}
    </section>
  );
}
