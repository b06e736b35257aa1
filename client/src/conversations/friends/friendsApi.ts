import client from '../../core/session/client';

export interface FriendEntry {
  id: string;
  friend_id: string;
  username: string;
  discriminator: string;
  avatar: string | null;
  status: string;
  direction: string;
  user_status?: string | null;
  custom_status?: string | null;
}

export interface BlockedEntry {
  id: string;
  username: string;
  discriminator: string;
  avatar: string | null;
}

export interface Suggestion extends BlockedEntry {
  mutual_friends: number;
  mutual_servers: number;
}

export interface CallEntry {
  id: string;
  dm_id: string | null;
  other_user: { username: string; avatar: string | null };
  status: string;
  duration_s: number | null;
  direction: string;
  call_type: string;
  started_at: string;
}

export interface FriendInvite {
  user: { id: string; username: string; discriminator: string; avatar: string | null; status?: string | null };
}

export interface BulkResult {
  sent: number;
  already_friends: number;
  not_found: string[];
}

const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const enc = encodeURIComponent;

export const fetchFriends = async () => list<FriendEntry>((await client.get<{ friends?: unknown }>('/friends/v2', { params: { filter: 'all' } })).data?.friends);
export const fetchBlocked = async () => list<BlockedEntry>((await client.get('/friends/blocked')).data);
export const fetchSuggestions = async () => list<Suggestion>((await client.get('/friends/suggestions')).data);
export const fetchCalls = async () => list<CallEntry>((await client.get('/friends/calls')).data);
export const fetchFriendInvite = async (code: string) => (await client.get<FriendInvite>(`/friend-invite/${enc(code)}`)).data;

export const friendCalls = {
  requestByTag: (name: string) => client.post('/friends/by-name', { name }),
  accept: (id: string) => client.post(`/friends/${enc(id)}/accept`),
  decline: (id: string) => client.post(`/friends/${enc(id)}/decline`),
  cancel: (id: string) => client.delete(`/friends/${enc(id)}/cancel`),
  remove: (friendId: string) => client.delete(`/friends/${enc(friendId)}`),
  block: (friendId: string) => client.post(`/friends/block/${enc(friendId)}`),
  unblock: (id: string) => client.delete(`/friends/block/${enc(id)}`),
  createInvite: async () => String((await client.post<{ url?: unknown }>('/friends/invite')).data?.url ?? ''),
  inviteBulk: async (emails: string[], usernames: string[]) => (await client.post<BulkResult>('/friends/invite-bulk', { emails, usernames })).data,
  acceptInvite: (code: string) => client.post(`/friend-invite/${enc(code)}/accept`),
};
