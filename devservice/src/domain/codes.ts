// One-time codes: pending e-mail verification codes, second-factor codes used once, and the limit on guesses.
import { fail } from './errors.js';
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
