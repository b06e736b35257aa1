// Turning the second factor on and off. Codes go through codes.ts, so each is accepted once and guesses are limited.
import { randomBytes } from 'node:crypto';
import { acceptTotp, clearFailures, recordFailure, requireAttemptsLeft, tryPassword, type Codes } from './codes.js';
import { fail } from './errors.js';
import { sha256 } from './ids.js';
import { base32Encode } from './totp.js';
import type { User } from './users.js';

export const ISSUER = 'Quillnest';
const BACKUP_CODES = 8;

/** The key under which wrong second-factor codes of this account are counted (sign-in shares it). */
export const totpFailureKey = (userId: string) => `totp:${userId}`;

export function otpauthUrl(secret: string, account: string): string {
  const label = `${encodeURIComponent(ISSUER)}:${encodeURIComponent(account)}`;
  return `otpauth://totp/${label}?secret=${secret}&issuer=${encodeURIComponent(ISSUER)}&algorithm=SHA1&digits=6&period=30`;
}

/** Like the demo's: eight hexadecimal digits in two groups. */
const backupCode = () => {
  const hex = randomBytes(4).toString('hex');
  return `${hex.slice(0, 4)}-${hex.slice(4)}`;
};

/** A new secret and backup codes, pending until a code of the secret is confirmed; a second setup replaces the first. */
export function beginSetup(user: User) {
  if (user.totp_secret) throw fail(400, 'La double authentification est déjà activée');
  const secret = base32Encode(randomBytes(20));
  const backup_codes = Array.from({ length: BACKUP_CODES }, backupCode);
  user.totp_pending = { secret, backup_codes: backup_codes.map((c) => sha256(c)) };
  return { secret, qr_url: otpauthUrl(secret, user.email), backup_codes };
}

/** Checks a six-digit code of `secret` under the account's limit on guesses. */
function spendCode(codes: Codes, user: User, secret: string, code: unknown) {
  const key = totpFailureKey(user.id);
  requireAttemptsLeft(codes, key);
  if (typeof code !== 'string' || !acceptTotp(codes, user.id, secret, code.trim())) {
    recordFailure(codes, key);
    throw fail(400, 'Code invalide');
  }
  clearFailures(codes, key);
}

/**
 * Turning it on takes the account's password as well as a code: a session alone (a stolen one) must not be
 * able to put a second factor its owner does not hold between them and their account.
 */
export function confirmSetup(codes: Codes, user: User, code: unknown, password: unknown): void {
  if (user.totp_secret) throw fail(400, 'La double authentification est déjà activée');
  const pending = user.totp_pending;
  if (!pending) throw fail(400, 'Aucune activation en cours : recommence la configuration');
  if (typeof password !== 'string' || !password) throw fail(400, 'Mot de passe requis');
  if (!tryPassword(codes, user, password)) throw fail(400, 'Mot de passe incorrect');
  spendCode(codes, user, pending.secret, code);
  user.totp_secret = pending.secret;
  user.backup_codes = pending.backup_codes;
  user.totp_pending = null;
}

export function disable(codes: Codes, user: User, code: unknown): void {
  if (!user.totp_secret) throw fail(400, 'La double authentification n’est pas activée');
  spendCode(codes, user, user.totp_secret, code);
  user.totp_secret = null;
  user.backup_codes = [];
  user.totp_pending = null;
}
