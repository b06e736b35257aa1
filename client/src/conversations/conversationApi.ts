import client from '../core/session/client';

export const conversationCalls = {
  /** opens (or finds) the direct conversation with a user and returns its id */
  openDm: async (uid: string) => String((await client.post<{ dm_id: unknown }>(`/dms/${encodeURIComponent(uid)}`)).data.dm_id),
};
