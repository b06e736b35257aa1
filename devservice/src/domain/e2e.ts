// Encrypted direct messages: the public keys users publish and the ciphertext the service relays without reading.
import { createPublicKey } from 'node:crypto';
import type { DmRec } from './dms.js';
import { fail } from './errors.js';
import type { Ids } from './ids.js';
import type { Users } from './users.js';

export interface E2eMessageRec {
  id: string;
  dm_id: string;
  sender_id: string;
  /** opaque to the service: checked for shape only */
  ciphertext: string;
  created_at: string;
}

export interface E2e {
  /** user id -> the public key they published last (JWK as JSON text) */
  pubkeys: Map<string, string>;
  /** conversation id -> its encrypted messages, oldest first */
  messages: Map<string, E2eMessageRec[]>;
}

export function createE2e(): E2e {
  return { pubkeys: new Map(), messages: new Map() };
}

export const MAX_PUBKEY_BYTES = 1024;
/** IV (12 bytes) and tag (16 bytes) at least */
export const MIN_CIPHERTEXT_BYTES = 28;
export const MAX_CIPHERTEXT_BYTES = 64 * 1024;

const BASE64URL = /^[A-Za-z0-9_-]*$/;

/** Byte length of unpadded base64url text, or null when it is not that. */
export function base64urlBytes(text: string): number | null {
  if (!BASE64URL.test(text) || text.length % 4 === 1) return null;
  return Math.floor((text.length * 3) / 4);
}

const coordinate = (v: unknown) => typeof v === 'string' && base64urlBytes(v) === 32;

/** The JSON text of a P-256 public JWK, returned as given; anything else (a private part included) is refused. */
export function validPublicKey(raw: unknown): string {
  const bad = () => fail(400, 'Clé publique invalide');
  if (typeof raw !== 'string' || Buffer.byteLength(raw, 'utf8') > MAX_PUBKEY_BYTES) throw bad();
  let jwk: unknown;
  try {
    jwk = JSON.parse(raw);
  } catch {
    throw bad();
  }
  if (!jwk || typeof jwk !== 'object' || Array.isArray(jwk)) throw bad();
  const k = jwk as Record<string, unknown>;
  if (k.kty !== 'EC' || k.crv !== 'P-256' || 'd' in k || !coordinate(k.x) || !coordinate(k.y)) throw bad();
  try {
    // also refuses a point that is not on the curve
    createPublicKey({ key: { kty: 'EC', crv: 'P-256', x: k.x as string, y: k.y as string }, format: 'jwk' });
  } catch {
    throw bad();
  }
  return raw;
}

export function validCiphertext(raw: unknown): string {
  const n = typeof raw === 'string' ? base64urlBytes(raw) : null;
  if (n === null || n < MIN_CIPHERTEXT_BYTES || n > MAX_CIPHERTEXT_BYTES) throw fail(400, 'Message chiffré invalide');
  return raw as string;
}

/** A second installation publishing replaces the first key: the newest wins. */
export function publishKey(state: { e2e: E2e }, userId: string, pubKey: string): void {
  state.e2e.pubkeys.set(userId, validPublicKey(pubKey));
}

export const publicKeyOf = (state: { e2e: E2e }, userId: string): string | undefined => state.e2e.pubkeys.get(userId);

export function e2eMessages(state: { e2e: E2e }, dmId: string): E2eMessageRec[] {
  let list = state.e2e.messages.get(dmId);
  if (!list) state.e2e.messages.set(dmId, (list = []));
  return list;
}

export function addE2eMessage(state: { e2e: E2e; ids: Ids }, dm: DmRec, senderId: string, ciphertext: string, now = new Date()): E2eMessageRec {
  const rec: E2eMessageRec = { id: state.ids.next(), dm_id: dm.id, sender_id: senderId, ciphertext: validCiphertext(ciphertext), created_at: now.toISOString() };
  e2eMessages(state, dm.id).push(rec);
  return rec;
}

/** The message as the history and the live event carry it. */
export function e2eMessageView(state: { users: Users }, rec: E2eMessageRec) {
  const sender = state.users.byId.get(rec.sender_id);
  return {
    id: rec.id,
    ciphertext: rec.ciphertext,
    sender_id: rec.sender_id,
    sender_username: sender?.username ?? 'Utilisateur',
    sender_avatar: sender?.avatar ?? null,
    created_at: rec.created_at,
  };
}

/** Changes one character of a stored ciphertext (tests of tampering); false when there is no such message. */
export function tamperE2eMessage(state: { e2e: E2e }, messageId: string, at?: number): boolean {
  for (const list of state.e2e.messages.values()) {
    const rec = list.find((m) => m.id === messageId);
    if (!rec) continue;
    // past the IV by default, so the tag check is what fails
    const i = Math.min(Math.max(0, at ?? 20), rec.ciphertext.length - 1);
    const c = rec.ciphertext[i];
    rec.ciphertext = rec.ciphertext.slice(0, i) + (c === 'A' ? 'B' : 'A') + rec.ciphertext.slice(i + 1);
    return true;
  }
  return false;
}
