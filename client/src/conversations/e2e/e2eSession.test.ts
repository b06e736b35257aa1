import { describe, expect, test, vi } from 'vitest';
import { decryptText, encryptText, exportPublicKey, generateKeyPair } from './e2eCrypto';
import { createE2eSession } from './e2eSession';
import { memoryKeyStore, myKeyPairName, partnerKeyName } from './keyStore';

/** A service that holds published keys in memory and counts publications. */
function fakeService() {
  const keys = new Map<string, string>();
  const published: string[] = [];
  return {
    keys,
    published,
    callsFor: (userId: string) => ({
      publishKey: vi.fn(async (pub: string) => {
        published.push(userId);
        keys.set(userId, pub);
      }),
      fetchKey: vi.fn(async (id: string) => keys.get(id) ?? null),
    }),
  };
}

async function bobWithKey(service: ReturnType<typeof fakeService>) {
  const pair = await generateKeyPair();
  service.keys.set('bob', await exportPublicKey(pair.publicKey));
  return pair;
}

describe('my key pair', () => {
  test('made and published once; later activations of the same user reuse it and publish nothing', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    const first = await createE2eSession('alice', store, service.callsFor('alice')).ensureKeyPair();
    // a reloaded page is a new session over the same store
    const again = await createE2eSession('alice', store, service.callsFor('alice')).ensureKeyPair();
    expect(again.privateKey).toBe(first.privateKey);
    expect(service.published).toEqual(['alice']);
  });

  test('two clicks at once make one pair', async () => {
    const service = fakeService();
    const session = createE2eSession('alice', memoryKeyStore(), service.callsFor('alice'));
    const [a, b] = await Promise.all([session.ensureKeyPair(), session.ensureKeyPair()]);
    expect(a.privateKey).toBe(b.privateKey);
    expect(service.published).toEqual(['alice']);
  });

  test('each user of the installation has a pair of their own', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    const alice = await createE2eSession('alice', store, service.callsFor('alice')).ensureKeyPair();
    const carol = await createE2eSession('carol', store, service.callsFor('carol')).ensureKeyPair();
    expect(carol.privateKey).not.toBe(alice.privateKey);
    expect([...store.entries.keys()].sort()).toEqual([myKeyPairName('alice'), myKeyPairName('carol')]);
    expect(service.published).toEqual(['alice', 'carol']);
  });

  test('a publication that failed is made at the next activation, and only then', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    const calls = service.callsFor('alice');
    calls.publishKey.mockRejectedValueOnce(new Error('503'));
    const session = createE2eSession('alice', store, calls);
    await expect(session.ensureKeyPair()).rejects.toThrow('503');
    expect(service.keys.has('alice')).toBe(false);
    await session.ensureKeyPair();
    await session.ensureKeyPair();
    expect(service.published).toEqual(['alice']);
  });

  test('a service that lost my key gets it again; one that cannot answer gets nothing on a guess', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    const calls = service.callsFor('alice');
    const pair = await createE2eSession('alice', store, calls).ensureKeyPair();
    service.keys.clear();
    await createE2eSession('alice', store, calls).ensureKeyPair();
    expect(service.keys.get('alice')).toBe(await exportPublicKey(pair.publicKey));
    calls.fetchKey.mockRejectedValueOnce(new Error('500'));
    await createE2eSession('alice', store, calls).ensureKeyPair();
    expect(service.published).toEqual(['alice', 'alice']);
  });
});

describe('partner keys', () => {
  test('no published key, or one that is not a key, derives nothing', async () => {
    const service = fakeService();
    const session = createE2eSession('alice', memoryKeyStore(), service.callsFor('alice'));
    await session.ensureKeyPair();
    expect(await session.partnerKey('bob')).toEqual({ status: 'none' });
    service.keys.set('bob', '{"broken"');
    expect(await session.partnerKey('bob')).toEqual({ status: 'none' });
    expect(session.cached('bob')).toBeNull();
  });

  test('the first key is remembered silently and derives the key both sides share', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    const bob = await bobWithKey(service);
    const session = createE2eSession('alice', store, service.callsFor('alice'));
    const alice = await session.ensureKeyPair();
    const got = await session.partnerKey('bob');
    if (got.status !== 'ok') throw new Error(got.status);
    expect(store.entries.get(partnerKeyName('alice', 'bob'))).toBe(service.keys.get('bob'));
    expect(session.cached('bob')).toBe(got.key);
    // bob's side, derived independently
    const bobStore = memoryKeyStore();
    await bobStore.put(myKeyPairName('bob'), bob);
    const bobSide = await createE2eSession('bob', bobStore, service.callsFor('bob')).partnerKey('alice');
    expect(service.keys.get('alice')).toBe(await exportPublicKey(alice.publicKey));
    if (bobSide.status !== 'ok') throw new Error(bobSide.status);
    expect(await decryptText(await encryptText('salut', got.key), bobSide.key)).toBe('salut');
  });

  test('a changed key is refused until accepted; acceptance replaces the remembered one', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    await bobWithKey(service);
    const session = createE2eSession('alice', store, service.callsFor('alice'));
    await session.ensureKeyPair();
    expect((await session.partnerKey('bob')).status).toBe('ok');
    const first = store.entries.get(partnerKeyName('alice', 'bob'));

    await bobWithKey(service);
    const served = service.keys.get('bob')!;
    expect(await session.partnerKey('bob')).toEqual({ status: 'changed', served, wasVerified: false });
    expect(session.cached('bob')).toBeNull();
    // a reload does not forget the first key
    expect((await createE2eSession('alice', store, service.callsFor('alice')).partnerKey('bob')).status).toBe('changed');
    expect(store.entries.get(partnerKeyName('alice', 'bob'))).toBe(first);

    expect((await session.acceptKey('bob', served)).status).toBe('ok');
    expect(store.entries.get(partnerKeyName('alice', 'bob'))).toBe(served);
    expect((await session.partnerKey('bob')).status).toBe('ok');
  });

  test('what one user remembered does not speak for another user of the installation', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    await bobWithKey(service);
    const alice = createE2eSession('alice', store, service.callsFor('alice'));
    await alice.ensureKeyPair();
    await alice.partnerKey('bob');
    await bobWithKey(service);
    const carol = createE2eSession('carol', store, service.callsFor('carol'));
    await carol.ensureKeyPair();
    expect((await carol.partnerKey('bob')).status).toBe('ok');
    expect((await alice.partnerKey('bob')).status).toBe('changed');
  });
});

describe('verified marks', () => {
  test('kept per partner key: a new key of the partner is not verified, and the warning knows the old one was', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    await bobWithKey(service);
    const first = service.keys.get('bob')!;
    const session = createE2eSession('alice', store, service.callsFor('alice'));
    await session.ensureKeyPair();
    expect(await session.partnerKey('bob')).toMatchObject({ status: 'ok', pubKey: first });
    expect(await session.isVerified('bob', first)).toBe(false);
    await session.setVerified('bob', first, true);
    expect(await session.isVerified('bob', first)).toBe(true);
    // the mark outlives the page
    expect(await createE2eSession('alice', store, service.callsFor('alice')).isVerified('bob', first)).toBe(true);
    // and is alice's alone
    expect(await createE2eSession('carol', store, service.callsFor('carol')).isVerified('bob', first)).toBe(false);

    await bobWithKey(service);
    const second = service.keys.get('bob')!;
    expect(await session.partnerKey('bob')).toEqual({ status: 'changed', served: second, wasVerified: true });
    expect(await session.isVerified('bob', second)).toBe(false);
    expect((await session.acceptKey('bob', second)).status).toBe('ok');
    expect(await session.isVerified('bob', second)).toBe(false);

    // a third key after an unverified second: the warning says the old one was not verified
    await bobWithKey(service);
    expect(await session.partnerKey('bob')).toMatchObject({ status: 'changed', wasVerified: false });
  });

  test('taking the mark back; a text that is no key cannot be marked', async () => {
    const service = fakeService();
    const store = memoryKeyStore();
    await bobWithKey(service);
    const bob = service.keys.get('bob')!;
    const session = createE2eSession('alice', store, service.callsFor('alice'));
    await session.setVerified('bob', bob, true);
    await session.setVerified('bob', bob, false);
    expect(await session.isVerified('bob', bob)).toBe(false);
    await expect(session.setVerified('bob', 'garbage', true)).rejects.toThrow();
    expect(await session.isVerified('bob', bob)).toBe(false);
  });

  test('my public key is the one of my stored pair, none before it exists', async () => {
    const service = fakeService();
    const session = createE2eSession('alice', memoryKeyStore(), service.callsFor('alice'));
    expect(await session.myPublicKey()).toBeNull();
    const pair = await session.ensureKeyPair();
    expect(await session.myPublicKey()).toBe(await exportPublicKey(pair.publicKey));
  });
});
