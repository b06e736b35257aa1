export interface MemberLike {
  user_id: string;
  username?: string;
  nickname?: string | null;
}

export function memberGroups<M extends MemberLike>(members: M[], statusOf: (id: string) => string, query: string) {
  const q = query.trim().toLowerCase();
  const shown = q ? members.filter((m) => (m.nickname || m.username || '').toLowerCase().includes(q)) : members;
  const online = shown.filter((m) => ['online', 'idle', 'dnd'].includes(statusOf(m.user_id)));
  const offline = shown.filter((m) => !['online', 'idle', 'dnd'].includes(statusOf(m.user_id)));
  return { online, offline, empty: shown.length === 0 };
}
