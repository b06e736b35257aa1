import { useState } from 'react';
import { useParams } from 'react-router';
import { useQuery } from '@tanstack/react-query';
import client from '../core/session/client';
import { useAuthStore } from '../core/session/authStore';
import { MediaAvatar as Avatar } from '../core/session/MediaAvatar';
import { usePageTitle } from '../shared/usePageTitle';
import { PERIODS, activeDaysLabel, leaderboardKey, rankMark, type LeaderboardEntry, type Period } from './leaderboard/leaderboardModel';
import './leaderboard/leaderboard.css';

const fetchLeaderboard = async (serverId: string, period: Period) => {
  const data: unknown = (await client.get(`/servers/${encodeURIComponent(serverId)}/leaderboard`, { params: { period } })).data;
  return Array.isArray(data) ? (data as LeaderboardEntry[]) : [];
};

const count = new Intl.NumberFormat('fr-FR');

export default function LeaderboardPage() {
  const { serverId } = useParams();
  usePageTitle('Classement');
  const meId = useAuthStore((s) => s.user?.id);
  const [period, setPeriod] = useState<Period>('month');
  const board = useQuery({
    queryKey: leaderboardKey(serverId ?? '', period),
    queryFn: () => fetchLeaderboard(serverId!, period),
    enabled: !!serverId,
  });
  if (!serverId) return null;

  return (
    <main className="qn-leaderboard" aria-label="Classement">
      <h1>Classement</h1>
      <div className="qn-leaderboard-periods" role="tablist" aria-label="Période">
        {PERIODS.map(([value, label]) => (
          <button key={value} type="button" role="tab" aria-selected={period === value} onClick={() => setPeriod(value)}>
            {label}
          </button>
        ))}
      </div>
      {board.isPending ? (
        <p>Chargement du classement...</p>
      ) : board.isError ? (
        <p className="qn-leaderboard-empty">Impossible de charger le classement.</p>
      ) : board.data.length === 0 ? (
        <p className="qn-leaderboard-empty">Aucune activité sur cette période</p>
      ) : (
        <ol>
          {board.data.map((e, i) => {
            const me = meId != null && String(e.user_id) === String(meId);
            return (
              <li key={String(e.user_id)} className={me ? 'is-me' : undefined} aria-current={me ? 'true' : undefined}>
                <span className="qn-leaderboard-rank">{rankMark(i + 1)}</span>
                <Avatar name={e.username} src={e.avatar} size={36} />
                <span className="qn-leaderboard-name">
                  <strong>
                    {e.username}
                    {me && ' (vous)'}
                  </strong>
                  <small>{activeDaysLabel(e.active_days)}</small>
                </span>
                <span className="qn-leaderboard-count">
                  <strong>{count.format(e.messages)}</strong> messages
                </span>
              </li>
            );
          })}
        </ol>
      )}
    </main>
  );
}
