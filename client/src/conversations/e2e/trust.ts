import { keyFingerprint } from './e2eCrypto';

export type TrustVerdict =
  /** nothing remembered for this partner: remember this key and use it */
  | 'first'
  | 'same'
  /** the service now serves another key than the one first seen: use nothing until the user accepts it */
  | 'changed';

/** Trust on first use: compares the partner key the service serves with the one remembered (both JWK text). */
export function trustVerdict(remembered: string | undefined, served: string): TrustVerdict {
  if (remembered === undefined) return 'first';
  const was = keyFingerprint(remembered);
  return was !== null && was === keyFingerprint(served) ? 'same' : 'changed';
}

/**
 * Whether the user's verified mark (the identity of the partner key they compared, see `keyFingerprint`) is for
 * this key: a mark made for an earlier key says nothing about a later one.
 */
export function isVerified(mark: unknown, pubKey: string | null | undefined): boolean {
  if (typeof mark !== 'string' || !pubKey) return false;
  return mark === keyFingerprint(pubKey);
}

/**
 * Whether to publish my public key: always for a pair just made, and later whenever the service holds none for me
 * (a publication that failed, a service that lost its data), never while it holds one. `serviceHasMine` is null
 * when the service could not be asked: nothing is published on a guess.
 */
export function mustPublish(pairCreated: boolean, serviceHasMine: boolean | null): boolean {
  return pairCreated || serviceHasMine === false;
}
