import { deriveMessageKey, exportPublicKey, generateKeyPair, keyFingerprint } from './e2eCrypto';
import { myKeyPairName, partnerKeyName, verifiedKeyName, type KeyStore } from './keyStore';
import { isVerified, mustPublish, trustVerdict } from './trust';
import type { E2eCalls } from './e2eApi';

export type PartnerKey =
  /** `pubKey`: the partner's public key it was derived from (JWK text) */
  | { status: 'ok'; key: CryptoKey; pubKey: string }
  /** the partner has no usable published key, or I have no pair */
  | { status: 'none' }
  /** the service serves another key than the one remembered; `served` is what to accept */
  | { status: 'changed'; served: string; wasVerified: boolean };

/**
 * One conversation page's keys for the signed-in user: their pair (made and published once), the partner keys
 * first seen (trust on first use) and the message keys derived, cached for the page's life.
 */
export function createE2eSession(meId: string, store: KeyStore, calls: E2eCalls) {
  const derived = new Map<string, { fingerprint: string; key: CryptoKey; pubKey: string }>();
  let making: Promise<CryptoKeyPair> | null = null;

  async function makePair(): Promise<CryptoKeyPair> {
    const name = myKeyPairName(meId);
    let pair = await store.get<CryptoKeyPair>(name);
    let created = false;
    if (!pair) {
      const fresh = await generateKeyPair();
      pair = await store.putIfAbsent(name, { publicKey: fresh.publicKey, privateKey: fresh.privateKey });
      created = pair.privateKey === fresh.privateKey;
    }
    const held = created ? null : await calls.fetchKey(meId).then((k) => k !== null, () => null);
    if (mustPublish(created, held)) await calls.publishKey(await exportPublicKey(pair.publicKey));
    return pair;
  }

  async function derive(partnerId: string, served: string, fingerprint: string): Promise<PartnerKey> {
    const pair = await store.get<CryptoKeyPair>(myKeyPairName(meId));
    if (!pair) return { status: 'none' };
    const key = await deriveMessageKey(pair.privateKey, served);
    derived.set(partnerId, { fingerprint, key, pubKey: served });
    return { status: 'ok', key, pubKey: served };
  }

  return {
    /** My pair, made, stored and published if there is none; published again when the service lost it. */
    ensureKeyPair(): Promise<CryptoKeyPair> {
      // a second click while the first is still making the pair waits for it
      making ??= makePair().finally(() => (making = null));
      return making;
    },

    /** The cached message key for the partner, without asking anyone. */
    cached: (partnerId: string): CryptoKey | null => derived.get(partnerId)?.key ?? null,

    /** Asks the service for the partner's key and checks it against the one first seen. */
    async partnerKey(partnerId: string): Promise<PartnerKey> {
      const served = await calls.fetchKey(partnerId).catch(() => null);
      const fingerprint = served === null ? null : keyFingerprint(served);
      if (served === null || fingerprint === null) return { status: 'none' };
      const hit = derived.get(partnerId);
      if (hit?.fingerprint === fingerprint) return { status: 'ok', key: hit.key, pubKey: hit.pubKey };
      const rememberedName = partnerKeyName(meId, partnerId);
      const remembered = await store.get<string>(rememberedName);
      const verdict = trustVerdict(remembered, served);
      if (verdict === 'changed') {
        derived.delete(partnerId);
        return { status: 'changed', served, wasVerified: isVerified(await store.get(verifiedKeyName(meId, partnerId)), remembered) };
      }
      if (verdict === 'first') await store.put(rememberedName, served);
      return derive(partnerId, served, fingerprint);
    },

    /** The user accepted the partner's new key: remember it and derive from it. */
    async acceptKey(partnerId: string, served: string): Promise<PartnerKey> {
      const fingerprint = keyFingerprint(served);
      if (fingerprint === null) return { status: 'none' };
      await store.put(partnerKeyName(meId, partnerId), served);
      return derive(partnerId, served, fingerprint);
    },

    /** My public key (JWK text), once the pair exists. */
    async myPublicKey(): Promise<string | null> {
      const pair = await store.get<CryptoKeyPair>(myKeyPairName(meId));
      return pair ? exportPublicKey(pair.publicKey) : null;
    },

    /** Whether the user marked this key of the partner as verified; a mark for another key does not count. */
    async isVerified(partnerId: string, pubKey: string): Promise<boolean> {
      return isVerified(await store.get(verifiedKeyName(meId, partnerId)), pubKey);
    },

    /** Marks this key of the partner as compared (or takes the mark back); one mark per partner, for one key. */
    async setVerified(partnerId: string, pubKey: string, verified: boolean): Promise<void> {
      const fingerprint = keyFingerprint(pubKey);
      if (verified && fingerprint === null) throw new Error('not a key');
      await store.put(verifiedKeyName(meId, partnerId), verified ? fingerprint : null);
    },
  };
}

export type E2eSession = ReturnType<typeof createE2eSession>;
