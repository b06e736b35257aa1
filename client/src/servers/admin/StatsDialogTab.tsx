import { useQuery } from '@tanstack/react-query';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';
import { figure, presencePercent } from './statsModel';
import { PercentBar } from './PercentBar';
import { Tile } from './Tile';
import './admin.css';

/** The settings dialog's statistics: four figures and the share of members online. */
export function StatsDialogTab({ serverId }: { serverId: string }) {
  const stats = useQuery({ queryKey: adminKeys.stats(serverId), queryFn: () => adminApi.stats(serverId), refetchInterval: 30_000, staleTime: 15_000, retry: false });
  const s = stats.data;
  const percent = presencePercent(s?.online_count, s?.member_count);
  return (
    <div className="qn-settings-panel">
      <h2>Statistiques du serveur</h2>
      <p>Données actualisées toutes les 30 secondes.</p>
      {stats.isError ? (
        <p role="alert">Impossible de charger les statistiques.</p>
      ) : (
        <>
          <dl className="qn-stats-tiles">
            <Tile label="Membres total" value={figure(s?.member_count)} />
            <Tile label="En ligne (5 min)" value={figure(s?.online_count)} />
            <Tile label="Messages (7j)" value={figure(s?.message_count_week)} />
            <Tile label="Canaux" value={figure(s?.channel_count)} />
          </dl>
          <PercentBar label="Taux d'activité" percent={percent} caption={`${percent}% en ligne`} />
        </>
      )}
    </div>
  );
}
