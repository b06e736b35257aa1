import type { CallEntry, FriendEntry } from './friendsApi';

export const STATUS_LABEL: Record<string, string> = { online: 'En ligne', idle: 'Absent', dnd: 'Ne pas déranger', offline: 'Hors ligne' };
export const statusLabel = (status: string) => STATUS_LABEL[status] ?? 'Hors ligne';

export const tagOf = (u: { username: string; discriminator: string }) => `${u.username}#${u.discriminator}`;

export function splitFriends(entries: FriendEntry[]) {
  return {
    friends: entries.filter((e) => e.status === 'accepted'),
    received: entries.filter((e) => e.status === 'pending' && e.direction !== 'sent'),
    sent: entries.filter((e) => e.status === 'pending' && e.direction === 'sent'),
  };
}

/** The presence store's word when it knows the user (its `getStatus` says offline for strangers), else the service's. */
export function liveStatus(friend: FriendEntry, statuses: Record<string, string>): string {
  return statuses[friend.friend_id] ?? friend.user_status ?? 'offline';
}

export const onlineFriends = (friends: FriendEntry[], statuses: Record<string, string>) =>
  friends.filter((f) => liveStatus(f, statuses) === 'online');

export function matchesSearch(friend: FriendEntry, query: string): boolean {
  const q = query.trim().toLowerCase();
  return !q || friend.username.toLowerCase().includes(q) || tagOf(friend).toLowerCase().includes(q);
}

export const plural = (n: number, one: string, many: string) => `${n} ${n > 1 ? many : one}`;

export function mutualText(s: { mutual_friends: number; mutual_servers: number }): string {
  const parts: string[] = [];
  if (s.mutual_friends > 0) parts.push(plural(s.mutual_friends, 'ami en commun', 'amis en commun'));
  if (s.mutual_servers > 0) parts.push(plural(s.mutual_servers, 'serveur en commun', 'serveurs en commun'));
  return parts.join(' · ');
}

export const formatDuration = (seconds: number) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;

/** What a call row says after its direction, and whether it is drawn as a missed call. */
export function callOutcome(call: Pick<CallEntry, 'status' | 'duration_s'>): { text: string; missed: boolean } {
  switch (call.status) {
    case 'ended':
      return { text: typeof call.duration_s === 'number' && call.duration_s >= 0 ? formatDuration(call.duration_s) : 'Terminé', missed: false };
    case 'missed':
      return { text: 'Manqué', missed: true };
    case 'declined':
      return { text: 'Refusé', missed: true };
    default:
      return { text: 'En cours', missed: false };
  }
}

export const callDirection = (direction: string) => (direction === 'outgoing' ? 'Sortant' : 'Entrant');
