import { isDesktopHost } from './env';

/** Tokens as the service hands them out at sign-in, registration, verification and renewal. */
export interface TokenAnswer {
  access_token?: string;
  refresh_token?: string;
}

/**
 * How this client proves who it is. The desktop host's page lives on its own scheme, where the service's
 * cookie never reaches, so it keeps bearer tokens in local storage; a browser relies on the service's
 * HttpOnly cookie and stores nothing. Everything that differs between the two goes through here.
 */
export const credentials = {
  /** bearer mode: the desktop host */
  get bearer(): boolean {
    return isDesktopHost();
  },

  /** The Authorization header to send, if any. */
  authorization(): string | null {
    if (!isDesktopHost()) return null;
    const token = localStorage.getItem('access_token');
    return token ? `Bearer ${token}` : null;
  },

  /** Keeps what a sign-in or renewal returned; a missing refresh token keeps the stored one. */
  store(answer: TokenAnswer | null | undefined): void {
    if (!isDesktopHost() || !answer) return;
    if (answer.access_token) localStorage.setItem('access_token', answer.access_token);
    if (answer.refresh_token) localStorage.setItem('refresh_token', answer.refresh_token);
  },

  /** The body of `/auth/refresh` and `/auth/logout`: the refresh token in bearer mode, the cookie otherwise. */
  refreshBody(): { refresh_token?: string | null } {
    return isDesktopHost() ? { refresh_token: localStorage.getItem('refresh_token') } : {};
  },

  /** False only when the host has no token at all, so asking the service who we are is pointless. */
  mayHaveSession(): boolean {
    return !isDesktopHost() || !!localStorage.getItem('access_token');
  },

  /** Ends the stored session. In the host, local storage holds the session and is emptied whole. */
  clear(): void {
    if (isDesktopHost()) localStorage.clear();
  },
};
