// The wire format and the key agreement of encrypted direct messages. Nothing else handles key material.
import { HKDF_INFO, HKDF_SALT_HEX, IV_BYTES } from './e2eParams.mjs';

const hexBytes = (hex: string) => Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16));
const HKDF_SALT = hexBytes(HKDF_SALT_HEX);
const INFO = new TextEncoder().encode(HKDF_INFO);
const CURVE = { name: 'ECDH', namedCurve: 'P-256' } as const;

function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error('WebCrypto is not available here');
  return s;
}

export function toBase64url(bytes: Uint8Array): string {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** null for anything that is not unpadded base64url. */
export function fromBase64url(text: string): Uint8Array<ArrayBuffer> | null {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const std = text.replace(/-/g, '+').replace(/_/g, '/');
  const padded = std + '='.repeat((4 - (std.length % 4)) % 4);
  try {
    return Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/** A new ECDH P-256 pair whose private half can never be exported. */
export async function generateKeyPair(): Promise<CryptoKeyPair> {
  return subtle().generateKey(CURVE, false, ['deriveKey', 'deriveBits']);
}

/** The public half as JWK JSON text, the form the service stores. */
export async function exportPublicKey(key: CryptoKey): Promise<string> {
  return JSON.stringify(await subtle().exportKey('jwk', key));
}

/** The message key shared with the owner of `partnerPubKey` (JWK JSON text); throws when that text is no key. */
export async function deriveMessageKey(myPrivate: CryptoKey, partnerPubKey: string): Promise<CryptoKey> {
  const jwk = JSON.parse(partnerPubKey) as JsonWebKey;
  const theirs = await subtle().importKey('jwk', jwk, CURVE, false, []);
  const bits = await subtle().deriveBits({ name: 'ECDH', public: theirs }, myPrivate, 256);
  const material = await subtle().importKey('raw', bits, 'HKDF', false, ['deriveKey']);
  return subtle().deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: HKDF_SALT, info: INFO }, material, { name: 'AES-GCM', length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
}

/** IV ‖ AES-GCM output, base64url without padding; a fresh IV every time. */
export async function encryptText(text: string, key: CryptoKey): Promise<string> {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const sealed = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(text)));
  const out = new Uint8Array(iv.length + sealed.length);
  out.set(iv);
  out.set(sealed, iv.length);
  return toBase64url(out);
}

/** The text, or null when the ciphertext is malformed, altered or for another key. Never throws. */
export async function decryptText(ciphertext: unknown, key: CryptoKey): Promise<string | null> {
  const bytes = typeof ciphertext === 'string' ? fromBase64url(ciphertext) : null;
  // IV and a 16-byte tag at least
  if (!bytes || bytes.length < IV_BYTES + 16) return null;
  try {
    const plain = await subtle().decrypt({ name: 'AES-GCM', iv: bytes.subarray(0, IV_BYTES) }, key, bytes.subarray(IV_BYTES));
    return new TextDecoder('utf-8', { fatal: true }).decode(plain);
  } catch {
    return null;
  }
}

/** The canonical identity of a public key (its point), so that two JSON spellings of one key compare equal. */
export function keyFingerprint(pubKey: string): string | null {
  try {
    const k = JSON.parse(pubKey) as Record<string, unknown>;
    return typeof k.x === 'string' && typeof k.y === 'string' ? `${String(k.crv)}:${k.x}:${k.y}` : null;
  } catch {
    return null;
  }
}
