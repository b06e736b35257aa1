import axios, { AxiosHeaders, type AxiosError, type InternalAxiosRequestConfig } from 'axios';
import { credentials, type TokenAnswer } from './credentials';
import { SERVICE_ORIGIN, isDesktopHost } from './env';

/** Absolute origin of the service; empty in a browser, where the service serves the page itself. */
export const SERVER_URL = isDesktopHost() ? SERVICE_ORIGIN : '';

export const apiBaseUrl = () => (isDesktopHost() ? `${SERVICE_ORIGIN}/api` : '/api');

const AUTH_PATHS = ['/auth/login', '/auth/register', '/auth/refresh'];
const PUBLIC_PAGES = new Set(['/', '/login', '/register', '/verify-email']);
/** Invitation pages serve signed-out visitors too: a refused renewal there leaves them on the page. */
const OPEN_PAGES = /^\/(friend-)?invite\//;

type RetriableConfig = InternalAxiosRequestConfig & { _retried?: boolean };

const client = axios.create({
  baseURL: apiBaseUrl(),
  withCredentials: true,
  // No fixed Content-Type: axios sends JSON for objects and lets FormData (uploads) set its own boundary.
  timeout: 30_000,
});

client.interceptors.request.use((config) => {
  config.baseURL = apiBaseUrl();
  const authorization = credentials.authorization();
  if (authorization) config.headers.set('Authorization', authorization);
  return config;
});

/** `refused`: the service turned the refresh token down; `unreachable`: no verdict (network, time-out, 5xx). */
export type RenewalResult = 'renewed' | 'refused' | 'unreachable';

let renewal: Promise<RenewalResult> | null = null;

/** Set on a 401 whose renewal could not reach the service: the session's fate is still unknown. */
const UNDECIDED = Symbol('session undecided');

/** The service answered, and refused: the only failure that ends the session. */
export function isRefusal(err: unknown): boolean {
  if ((err as { [UNDECIDED]?: boolean })?.[UNDECIDED]) return false;
  const status = (err as AxiosError)?.response?.status;
  return typeof status === 'number' && status >= 400 && status < 500;
}

/** Runs outside the instance so its own 401 can never start another renewal. */
async function renew(): Promise<RenewalResult> {
  try {
    const res = await axios.post<TokenAnswer>(`${apiBaseUrl()}/auth/refresh`, credentials.refreshBody(), {
      withCredentials: true,
      timeout: 30_000,
    });
    if (res.data?.access_token) credentials.store(res.data);
    return 'renewed';
  } catch (err) {
    return isRefusal(err) ? 'refused' : 'unreachable';
  }
}

export function sharedRenewal(): Promise<RenewalResult> {
  renewal ??= renew().finally(() => {
    renewal = null;
  });
  return renewal;
}

/** Kept apart so tests can replace the full page load. */
export const navigation = {
  toLogin: () => window.location.assign('/login'),
};

client.interceptors.response.use(undefined, async (error: AxiosError) => {
  const config = error.config as RetriableConfig | undefined;
  const path = config?.url ?? '';
  const authCall = AUTH_PATHS.some((p) => path.includes(p));
  const publicPage = PUBLIC_PAGES.has(window.location.pathname);
  if (error.response?.status !== 401 || !config || authCall || publicPage || config._retried) throw error;

  const result = await sharedRenewal();
  if (result === 'refused') {
    credentials.clear();
    if (!OPEN_PAGES.test(window.location.pathname)) navigation.toLogin();
    throw error;
  }
  // A service that cannot be reached gives no verdict on the session: keep it (and every local key).
  if (result === 'unreachable') throw Object.assign(error, { [UNDECIDED]: true });
  const headers = AxiosHeaders.from(config.headers);
  const authorization = credentials.authorization();
  if (authorization) headers.set('Authorization', authorization);
  return client({ ...config, headers, _retried: true } as RetriableConfig);
});

/** The service's French `error` text of a failed call, or the caller's fallback. */
export function errorText(err: unknown, fallback: string): string {
  const data = (err as AxiosError<{ error?: unknown }>)?.response?.data;
  return data && typeof data.error === 'string' && data.error ? data.error : fallback;
}

export default client;
