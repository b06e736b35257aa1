export const MIN_QUERY = 2;

/** The active result after an arrow key: down stops at the last, up goes back to none (−1). */
export function nextActive(current: number, step: 1 | -1, count: number): number {
  if (count === 0) return -1;
  return Math.max(-1, Math.min(count - 1, current + step));
}
