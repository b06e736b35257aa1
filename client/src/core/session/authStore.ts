import { create } from 'zustand';
import client, { isRefusal } from './client';
import { credentials, type TokenAnswer } from './credentials';
import { runSignOutResets } from './signOutReset';

/** The signed-in user as `/users/me` returns it; later screens read more fields. */
export interface User {
  id: string;
  username: string;
  email?: string;
  discriminator?: string;
  avatar?: string | null;
  status?: string;
  totp_enabled?: boolean;
  [field: string]: unknown;
}

interface SessionAnswer extends TokenAnswer {
  user: User;
}

export interface AuthState {
  user: User | null;
  loading: boolean;
  login: (email: string, password: string, code?: string) => Promise<void>;
  register: (username: string, email: string, password: string) => Promise<void>;
  logout: () => Promise<void>;
  fetchMe: () => Promise<void>;
  updateMe: (partial: Partial<User>) => void;
}

/** Pauses before asking `/users/me` again when an answer gave no verdict on the session; tests shorten them. */
export const sessionTiming = { fetchMeRetryMs: [1_000, 3_000] as number[] };

export const useAuthStore = create<AuthState>()((set) => ({
  user: null,
  loading: true,

  login: async (email, password, code) => {
    const body: Record<string, string> = { email, password };
    if (code) body.totp_code = code;
    const { data } = await client.post<SessionAnswer>('/auth/login', body);
    credentials.store(data);
    set({ user: data.user });
  },

  register: async (username, email, password) => {
    const { data } = await client.post<SessionAnswer>('/auth/register', { username, email, password });
    credentials.store(data);
    set({ user: data.user });
  },

  logout: async () => {
    try {
      await client.post('/auth/logout', credentials.refreshBody());
    } catch {
      // Signing out never fails towards the user.
    }
    credentials.clear();
    runSignOutResets();
    set({ user: null });
  },

  fetchMe: async () => {
    if (!credentials.mayHaveSession()) {
      set({ loading: false });
      return;
    }
    for (let attempt = 0; ; attempt++) {
      try {
        const { data } = await client.get<User>('/users/me');
        set({ user: data, loading: false });
        return;
      } catch (err) {
        // Only a refusal ends the stored session; an unreachable service must not wipe drafts and preferences.
        if (isRefusal(err)) {
          credentials.clear();
          break;
        }
        // No verdict (network, time-out, 5xx, a renewal that could not be sent): ask again a little later.
        const wait = sessionTiming.fetchMeRetryMs[attempt];
        if (wait === undefined) break;
        await new Promise((r) => setTimeout(r, wait));
      }
    }
    set({ loading: false });
  },

  updateMe: (partial) => set((s) => (s.user ? { user: { ...s.user, ...partial } } : s)),
}));
