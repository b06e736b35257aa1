/** The next or previous entry, wrapping; with no current one, the first going down and the last going up. */
export function cycle<T>(list: readonly T[], current: number, down: boolean): T | undefined {
  if (list.length === 0) return undefined;
  if (current < 0) return down ? list[0] : list[list.length - 1];
  return list[(current + (down ? 1 : list.length - 1)) % list.length];
}

export function serverToOpen(servers: readonly { id: string }[], currentId: string | null, down: boolean): string | undefined {
  return cycle(
    servers,
    servers.findIndex((s) => s.id === currentId),
    down,
  )?.id;
}

interface CycledChannel {
  id: string;
  type: string;
  hidden?: boolean;
  archived?: boolean;
}

/** Among readable text channels, the unread ones when there are any, else all of them. */
export function channelToOpen(
  channels: readonly CycledChannel[],
  counts: Record<string, number>,
  currentId: string | null,
  down: boolean,
): string | undefined {
  const candidates = channels.filter((c) => !c.archived && !c.hidden && (c.type === 'text' || c.type === 'announcement'));
  const unread = candidates.filter((c) => (counts[c.id] ?? 0) > 0);
  const pool = unread.length > 0 ? unread : candidates;
  return cycle(
    pool,
    pool.findIndex((c) => c.id === currentId),
    down,
  )?.id;
}

