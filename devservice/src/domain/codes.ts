// One-time codes: pending e-mail verification codes, second-factor codes used once, and the limits on guesses.
import { fail } from './errors.js';
import { checkPassword } from './passwords.js';
import { totpStep } from './totp.js';

export interface Codes {
  /** e-mail -> pending verification code */
  verifications: Map<string, { code: string; user_id: string }>;
  /** user id -> the last time step whose code was accepted; that code and older ones are spent */
  lastTotpStep: Map<string, number>;
  /** `${kind}:${account}` -> times of recent failed attempts */
  failures: Map<string, number[]>;
}

export function createCodes(): Codes {
  return { verifications: new Map(), lastTotpStep: new Map(), failures: new Map() };
}

export const MAX_FAILURES = 5;
export const FAILURE_WINDOW_MS = 10 * 60_000;

function recentFailures(codes: Codes, key: string, now: number): number[] {
  const times = (codes.failures.get(key) ?? []).filter((t) => t > now - FAILURE_WINDOW_MS);
  if (times.length) codes.failures.set(key, times);
  else codes.failures.delete(key);
  return times;
}

/** Refuses any attempt, right or wrong, while the account has used up its failures. */
export function requireAttemptsLeft(codes: Codes, key: string, now = Date.now()): void {
  const times = recentFailures(codes, key, now);
  if (times.length < MAX_FAILURES) return;
  // the wait until enough failures have aged out of the window
  const retryAfter = Math.max(1, Math.ceil((times[times.length - MAX_FAILURES]! + FAILURE_WINDOW_MS - now) / 1000));
  throw fail(429, `Trop de tentatives. Réessaie dans ${Math.ceil(retryAfter / 60)} min.`, { retry_after: retryAfter });
}

const MAX_PASSWORD_DELAY_MS = 5 * 60_000;

/**
 * Wrong passwords count per account like wrong codes, but past the limit they buy a wait rather than a lockout:
 * each further attempt comes at least this long after the last failure (1 s, doubling, 5 min at most), so
 * whoever guesses someone else's password slows them down without ever shutting them out.
 */
function passwordDelayMs(failures: number): number {
  return failures < MAX_FAILURES ? 0 : Math.min(1000 * 2 ** (failures - MAX_FAILURES), MAX_PASSWORD_DELAY_MS);
}

const waitText = (seconds: number) => (seconds < 60 ? `${seconds} s` : `${Math.ceil(seconds / 60)} min`);

/**
 * A password typed for this account (sign-in, password change, account deletion, second factor): 429 with
 * `retry_after` while the account waits, counted when wrong, clearing the count when right.
 */
export function tryPassword(codes: Codes, user: { id: string; password_hash: string }, password: unknown, now = Date.now()): boolean {
  const key = `password:${user.id}`;
  const times = recentFailures(codes, key, now);
  const wait = times.length ? times[times.length - 1]! + passwordDelayMs(times.length) - now : 0;
  if (wait > 0) {
    const retryAfter = Math.ceil(wait / 1000);
    throw fail(429, `Trop de tentatives. Réessaie dans ${waitText(retryAfter)}.`, { retry_after: retryAfter });
  }
  if (typeof password === 'string' && checkPassword(password, user.password_hash)) {
    clearFailures(codes, key);
    return true;
  }
  recordFailure(codes, key, now);
  return false;
}

export function recordFailure(codes: Codes, key: string, now = Date.now()): void {
  codes.failures.set(key, [...recentFailures(codes, key, now), now]);
}

export function clearFailures(codes: Codes, key: string): void {
  codes.failures.delete(key);
}

/** Accepts a code of a step later than the last one accepted for this user, and spends it. */
export function acceptTotp(codes: Codes, userId: string, secret: string, code: string, now = Date.now()): boolean {
  const step = totpStep(secret, code, now);
  if (step === undefined || step <= (codes.lastTotpStep.get(userId) ?? -Infinity)) return false;
  codes.lastTotpStep.set(userId, step);
  return true;
}

/** Accepts the pending code of this address once; answers the user id it verifies. */
export function takeVerification(codes: Codes, email: string, code: string): string | undefined {
  const pending = codes.verifications.get(email);
  if (!pending || !/^\d{4}$/.test(code) || pending.code !== code) return undefined;
  codes.verifications.delete(email);
  return pending.user_id;
}
