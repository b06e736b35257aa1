// What two people compare, out of band, to know that each client encrypts for the other's key and nobody else's.
import { fromBase64url } from './e2eCrypto';

const GROUPS_PER_KEY = 6;
const GROUP_DIGITS = 5;

/** The uncompressed point (0x04 ‖ x ‖ y) of a P-256 public JWK given as JSON text; null when it is none. */
function publicPoint(pubKey: string): Uint8Array<ArrayBuffer> | null {
  let k: unknown;
  try {
    k = JSON.parse(pubKey);
  } catch {
    return null;
  }
  if (!k || typeof k !== 'object') return null;
  const { kty, crv, x, y } = k as Record<string, unknown>;
  if (kty !== 'EC' || crv !== 'P-256' || typeof x !== 'string' || typeof y !== 'string') return null;
  const xs = fromBase64url(x);
  const ys = fromBase64url(y);
  if (xs?.length !== 32 || ys?.length !== 32) return null;
  const point = new Uint8Array(65);
  point[0] = 4;
  point.set(xs, 1);
  point.set(ys, 33);
  return point;
}

/**
 * One key's half of the number: SHA-256 of its point (so any JSON spelling of one key gives the same digits),
 * read five bytes at a time, each as five decimal digits. Null for a text that is no P-256 public key.
 */
export async function keyDigits(pubKey: string): Promise<string | null> {
  const point = publicPoint(pubKey);
  if (!point) return null;
  const hash = new Uint8Array(await globalThis.crypto.subtle.digest('SHA-256', point));
  let digits = '';
  for (let g = 0; g < GROUPS_PER_KEY; g++) {
    let v = 0;
    // 40 bits: exact in a double
    for (const b of hash.subarray(g * 5, g * 5 + 5)) v = v * 256 + b;
    digits += String(v % 10 ** GROUP_DIGITS).padStart(GROUP_DIGITS, '0');
  }
  return digits;
}

/** 60 digits, the lower half first, so both participants see the same number whoever computes it. */
export async function safetyNumber(myKey: string, partnerKey: string): Promise<string | null> {
  const [a, b] = await Promise.all([keyDigits(myKey), keyDigits(partnerKey)]);
  if (a === null || b === null) return null;
  return a < b ? a + b : b + a;
}

export const digitGroups = (digits: string): string[] => digits.match(new RegExp(`\\d{1,${GROUP_DIGITS}}`, 'g')) ?? [];
