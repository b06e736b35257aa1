import { useQuery } from '@tanstack/react-query';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';
import { figure, hourBars, presencePercent, topChannels } from './statsModel';
import { PercentBar } from './PercentBar';
import { Tile } from './Tile';
import './admin.css';

const AXIS = [0, 6, 12, 18, 23];

/** The admin panel's statistics: figures, presence, newcomers, busiest channels and today's hours. */
export function StatsPanel({ serverId }: { serverId: string }) {
  const stats = useQuery({ queryKey: adminKeys.statsFull(serverId), queryFn: () => adminApi.stats(serverId), refetchInterval: 60_000, staleTime: 30_000, retry: false });
  const s = stats.data;
  const percent = presencePercent(s?.online_count, s?.member_count);
  const top = topChannels(s?.top_channels);
  return (
    <section className="qn-admin-section">
      <h2>Statistiques du serveur</h2>
      <p className="qn-admin-lead">Actualisées toutes les minutes.</p>
      {stats.isError ? (
        <p role="alert">Impossible de charger les statistiques.</p>
      ) : (
        <>
          <dl className="qn-stats-tiles">
            <Tile label="Membres total" value={figure(s?.member_count)} />
            <Tile label="En ligne" value={figure(s?.online_count)} sub={`${percent}% du serveur`} />
            <Tile label="Messages aujourd'hui" value={figure(s?.message_count_today)} />
            <Tile label="Messages cette semaine" value={figure(s?.message_count_week)} />
          </dl>
          <PercentBar label="Taux de présence" percent={percent} caption={`${percent}%`} />
          <dl className="qn-stats-tiles">
            <Tile label="Nouveaux aujourd'hui" value={figure(s?.new_members_today)} />
            <Tile label="Nouveaux cette semaine" value={figure(s?.new_members_week)} />
          </dl>
          <h3>Top salons actifs</h3>
          {stats.isPending ? (
            <ol className="qn-stats-top" aria-busy="true" aria-label="Chargement des salons">
              {[0, 1, 2, 3, 4].map((i) => (
                <li key={i} className="qn-stats-placeholder" />
              ))}
            </ol>
          ) : (
            <ol className="qn-stats-top">
              {top.map((c, i) => (
                <li key={c.id}>
                  <span className="qn-stats-rank">{i + 1}</span>
                  <span className="qn-stats-name">{`#${c.name}`}</span>
                  <span className="qn-stats-bar" aria-hidden="true">
                    <span style={{ width: `${c.width}%` }} />
                  </span>
                  <span>{`${c.messages} msg`}</span>
                </li>
              ))}
            </ol>
          )}
          <h3>Activité par heure (aujourd'hui)</h3>
          {stats.isPending ? (
            <div className="qn-stats-hours qn-stats-placeholder" aria-busy="true" aria-label="Chargement de l'activité" />
          ) : (
            <>
              <ol className="qn-stats-hours" aria-label="Messages par heure">
                {hourBars(s?.active_hours).map((b) => (
                  <li key={b.hour} title={`${b.hour}h: ${b.count}`}>
                    <span className="qn-stats-hour-bar" style={{ height: `${b.height}%` }} />
                    <span className="qn-admin-sr">{`${b.hour}h: ${b.count}`}</span>
                  </li>
                ))}
              </ol>
              <div className="qn-stats-axis" aria-hidden="true">
                {AXIS.map((h) => (
                  <span key={h}>{`${h}h`}</span>
                ))}
              </div>
            </>
          )}
        </>
      )}
    </section>
  );
}
