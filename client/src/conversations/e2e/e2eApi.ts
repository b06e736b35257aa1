import client from '../../core/session/client';

/** An encrypted message as the service stores and relays it. */
export interface EncryptedMessage {
  id?: unknown;
  ciphertext?: unknown;
  sender_id?: unknown;
  sender_username?: unknown;
  sender_avatar?: unknown;
  created_at?: unknown;
}

const status = (err: unknown) => (err as { response?: { status?: number } })?.response?.status;
const dm = (id: string) => `/dms/${encodeURIComponent(id)}/e2e`;

export const e2eKeys = {
  messages: (dmId: string) => ['e2e_messages', dmId] as const,
};

export const e2eCalls = {
  publishKey: async (pubKey: string): Promise<void> => {
    await client.post('/users/me/pubkey', { pub_key: pubKey });
  },
  /** The user's published key (JWK text), null when they have none; other failures throw. */
  fetchKey: async (userId: string): Promise<string | null> => {
    try {
      const pub = (await client.get<{ pub_key?: unknown }>(`/users/${encodeURIComponent(userId)}/pubkey`)).data?.pub_key;
      return typeof pub === 'string' ? pub : null;
    } catch (err) {
      if (status(err) === 404) return null;
      throw err;
    }
  },
  history: async (dmId: string) => {
    const data = (await client.get<unknown>(dm(dmId))).data;
    return Array.isArray(data) ? (data as EncryptedMessage[]) : [];
  },
  send: async (dmId: string, ciphertext: string) => (await client.post<Omit<EncryptedMessage, 'ciphertext'> | undefined>(dm(dmId), { ciphertext })).data ?? {},
};

export type E2eCalls = Pick<typeof e2eCalls, 'publishKey' | 'fetchKey'>;
