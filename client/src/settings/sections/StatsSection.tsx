import { useQuery } from '@tanstack/react-query';
import client from '../../core/session/client';
import { accountKeys } from './accountKeys';
import { frenchNumber } from './accountModel';
import { relativeTime } from './accountFormat';
import './account.css';

const TILES = [
  ['messages_sent', 'Messages envoyés', '💬'],
  ['servers_joined', 'Serveurs rejoints', '🌐'],
  ['friends_count', 'Amis', '👥'],
  ['reactions_given', 'Réactions données', '⚡'],
  ['reactions_received', 'Réactions reçues', '❤️'],
] as const;

const fetchStats = async () => (await client.get<Record<string, unknown>>('/users/me/stats')).data ?? {};

export default function StatsSection() {
  const { data: stats = {} } = useQuery({ queryKey: accountKeys.myStats(), queryFn: fetchStats, staleTime: 5 * 60_000 });
  const since = relativeTime(stats.member_since);
  return (
    <div className="qn-acc">
      <h2>Statistiques</h2>
      <div className="qn-acc-tiles">
        {TILES.map(([field, label, mark]) => (
          <div key={field} className="qn-acc-tile">
            <span aria-hidden="true">{mark}</span>
            <strong>{frenchNumber(stats[field])}</strong>{' '}
            {label}
          </div>
        ))}
      </div>
      {since && <p className="qn-acc-muted">Membre depuis {since}</p>}
    </div>
  );
}
