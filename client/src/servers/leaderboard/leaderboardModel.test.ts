import { expect, test } from 'vitest';
import { activeDaysLabel, rankMark } from './leaderboardModel';

test.each([
  [1, '🥇'],
  [2, '🥈'],
  [3, '🥉'],
  [4, '#4'],
  [12, '#12'],
])('rank %i shows %s', (rank, mark) => {
  expect(rankMark(rank)).toBe(mark);
});

test.each([
  [0, '0 jour actif'],
  [1, '1 jour actif'],
  [2, '2 jours actifs'],
  [30, '30 jours actifs'],
])('%i active days read "%s"', (n, text) => {
  expect(activeDaysLabel(n)).toBe(text);
});
