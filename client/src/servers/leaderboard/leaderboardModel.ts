export type Period = 'week' | 'month' | 'all';

export interface LeaderboardEntry {
  user_id: string | number;
  username: string;
  avatar: string | null;
  messages: number;
  active_days: number;
}

export const PERIODS: [Period, string][] = [
  ['week', '7 jours'],
  ['month', '30 jours'],
  ['all', 'Tout'],
];

export const leaderboardKey = (serverId: string, period: Period) => ['leaderboard', serverId, period] as const;

const MEDALS = ['🥇', '🥈', '🥉'];

/** 1-based rank as shown: a medal for the podium, "#n" after. */
export const rankMark = (rank: number) => MEDALS[rank - 1] ?? `#${rank}`;

export const activeDaysLabel = (n: number) => (n >= 2 ? `${n} jours actifs` : `${n} jour actif`);
