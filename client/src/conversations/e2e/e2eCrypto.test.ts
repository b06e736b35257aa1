import { describe, expect, test } from 'vitest';
import { decryptText, deriveMessageKey, encryptText, exportPublicKey, fromBase64url, generateKeyPair, keyFingerprint, toBase64url } from './e2eCrypto';

const subtle = globalThis.crypto.subtle;
const CURVE = { name: 'ECDH', namedCurve: 'P-256' };

async function pairOfKeys() {
  const a = await generateKeyPair();
  const b = await generateKeyPair();
  return {
    ab: await deriveMessageKey(a.privateKey, await exportPublicKey(b.publicKey)),
    ba: await deriveMessageKey(b.privateKey, await exportPublicKey(a.publicKey)),
    c: await generateKeyPair(),
    a,
  };
}

describe('key pair', () => {
  test('the private key cannot be exported; the public JWK carries no private part', async () => {
    const { privateKey, publicKey } = await generateKeyPair();
    expect(privateKey.extractable).toBe(false);
    expect(privateKey.usages.sort()).toEqual(['deriveBits', 'deriveKey']);
    await expect(subtle.exportKey('jwk', privateKey)).rejects.toThrow();
    const jwk = JSON.parse(await exportPublicKey(publicKey));
    expect(jwk).toMatchObject({ kty: 'EC', crv: 'P-256' });
    expect(jwk).not.toHaveProperty('d');
  });

  test('both sides derive a key that reads the other one’s messages; the message key is not extractable', async () => {
    const { ab, ba } = await pairOfKeys();
    expect(ab.extractable).toBe(false);
    expect(ab.algorithm).toMatchObject({ name: 'AES-GCM', length: 256 });
    expect(await decryptText(await encryptText('de a vers b', ab), ba)).toBe('de a vers b');
    expect(await decryptText(await encryptText('de b vers a', ba), ab)).toBe('de b vers a');
  });

  test.each([['not JSON'], ['{}'], ['{"kty":"EC","crv":"P-256","x":"AA","y":"AA"}']])('a partner key of %j derives nothing', async (text) => {
    const { privateKey } = await generateKeyPair();
    await expect(deriveMessageKey(privateKey, text)).rejects.toThrow();
  });
});

describe('round trips', () => {
  test.each([
    ['ASCII', 'hello bob'],
    ['accents', 'Ça va ? Déjà l’été à Noël, où êtes-vous ?'],
    ['emoji and joiners', '🔒🇫🇷👩‍👩‍👧 ok'],
    ['markdown', '**gras** `code`\n> citation'],
    ['4,000 characters', 'é'.repeat(2000) + 'a'.repeat(2000)],
    ['empty text', ''],
  ])('%s', async (_what, text) => {
    const { ab, ba } = await pairOfKeys();
    const sealed = await encryptText(text, ab);
    expect(sealed).toMatch(/^[A-Za-z0-9_-]+$/);
    expect(await decryptText(sealed, ba)).toBe(text);
  });

  test('the same text twice gives two ciphertexts that both decrypt', async () => {
    const { ab, ba } = await pairOfKeys();
    const one = await encryptText('même texte', ab);
    const two = await encryptText('même texte', ab);
    expect(one).not.toBe(two);
    expect(one.slice(0, 16)).not.toBe(two.slice(0, 16));
    expect([await decryptText(one, ba), await decryptText(two, ba)]).toEqual(['même texte', 'même texte']);
  });

  // 28 bytes of IV and tag plus the text: 28 % 3 = 1 needs "==", 29 % 3 = 2 needs "=", 30 none.
  test.each([
    ['', 2],
    ['a', 1],
    ['ab', 0],
  ])('a text of %j leaves out %i "=" of padding and still decrypts', async (text, missing) => {
    const { ab, ba } = await pairOfKeys();
    const sealed = await encryptText(text, ab);
    expect((4 - (sealed.length % 4)) % 4).toBe(missing);
    expect(await decryptText(sealed, ba)).toBe(text);
  });

  test('output never holds "+", "/" or "="', async () => {
    const { ab } = await pairOfKeys();
    const all = await Promise.all(Array.from({ length: 300 }, (_, i) => encryptText('x'.repeat(i % 40), ab)));
    expect(all.filter((c) => /[+/=]/.test(c))).toEqual([]);
  });
});

describe('what does not decrypt gives null, never an exception', () => {
  const swap = (s: string, i: number) => s.slice(0, i) + (s[i] === 'A' ? 'B' : 'A') + s.slice(i + 1);

  test('altered, truncated, re-headed or foreign ciphertext', async () => {
    const { ab, ba, c, a } = await pairOfKeys();
    const sealed = await encryptText('secret', ab);
    const other = await encryptText('secret', ab);
    const foreign = await deriveMessageKey(c.privateKey, await exportPublicKey(a.publicKey));
    const cases: [string, unknown, CryptoKey][] = [
      ['one character of the IV changed', swap(sealed, 3), ba],
      ['one character of the body changed', swap(sealed, 17), ba],
      ['one character of the tag changed', swap(sealed, sealed.length - 3), ba],
      ['truncated by one byte', toBase64url(fromBase64url(sealed)!.subarray(0, -1)), ba],
      ['cut to the IV alone', sealed.slice(0, 16), ba],
      ['IV of another ciphertext', other.slice(0, 16) + sealed.slice(16), ba],
      ['another partner’s key', sealed, foreign],
      ['standard base64 characters', sealed.replace(/^./, '+'), ba],
      ['padding added', `${sealed}=`, ba],
      ['white space', ` ${sealed}`, ba],
      ['empty', '', ba],
      ['not text', 42, ba],
      ['a length no encoding gives', `${sealed.slice(0, 37)}`, ba],
    ];
    const got = await Promise.all(cases.map(async ([what, text, key]) => [what, await decryptText(text, key)]));
    expect(got).toEqual(cases.map(([what]) => [what, null]));
  });

  test('bytes that are not UTF-8 count as a failure', async () => {
    const { ab, ba } = await pairOfKeys();
    const iv = new Uint8Array(12);
    const sealed = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, ab, new Uint8Array([0xff, 0xfe])));
    const text = toBase64url(new Uint8Array([...iv, ...sealed]));
    expect(await decryptText(text, ba)).toBeNull();
  });
});

describe('base64url', () => {
  test.each([
    ['', []],
    ['AA', [0]],
    ['AAE', [0, 1]],
    ['-_-_', [251, 255, 191]],
    ['A', null],
    ['AA==', null],
    ['+/+/', null],
    ['AA AA', null],
  ])('%j', (text, bytes) => {
    const got = fromBase64url(text);
    expect(got === null ? null : [...got]).toEqual(bytes);
    if (got) expect(toBase64url(got)).toBe(text);
  });

  test('two spellings of one public key share a fingerprint', async () => {
    const { publicKey } = await generateKeyPair();
    const text = await exportPublicKey(publicKey);
    const { x, y, crv, kty } = JSON.parse(text);
    expect(keyFingerprint(JSON.stringify({ y, x, kty, crv }))).toBe(keyFingerprint(text));
    expect(keyFingerprint('nope')).toBeNull();
  });
});

// Two fixed test-only key pairs and a message one of them sealed. If the derivation constants or the format
// change, clients can no longer read what was stored before: this must fail first.
const ALICE_TEST_JWK = {
  kty: 'EC',
  crv: 'P-256',
  x: 'gS5MZQRRQF5EKBz3QgkZYhlVVuecRIde2DrbN_QKUa0',
  y: 'EGA5YixiZADht91vb5edhrl3pdMvB6LZaH48V7b87sU',
  d: 'cLuR2NxsHWDsCKFlqKVZVBw_sPxYGK2uSn_b8aym94E',
};
const BOB_TEST_JWK = {
  kty: 'EC',
  crv: 'P-256',
  x: 'hvQ2YDlfG8d1iqEFX3ydclZ6o1C7lO4tRpKEsWose7c',
  y: '9JYZbwV1WNus0_VOIenfUc5_DtpzfAzivDo2RIv2phk',
  d: '6RHLhjn62gpqr9SumFtqf8WljBUK9LqonYmtGbQepdg',
};
const VECTOR_TEXT = 'Rendez-vous à 18 h, côté café 🔒 — ne le dis à personne';
const VECTOR_CIPHERTEXT =
  '8B8cQbb_ByhBL5_DpjxTOqwZ3LPwUuEAP318IVJykCk5r72QKYv1im9ji6MeFaZ0ckc7SaBLZ9ZTQM_Qcid8OaCq3Lq3xVKajxPKMfmEQpn0NQuYYaNT0ghUON0';

describe('interoperability vector', () => {
  const privateOf = (jwk: JsonWebKey) => subtle.importKey('jwk', jwk, CURVE, false, ['deriveKey', 'deriveBits']);
  const publicOf = ({ d: _private, ...pub }: JsonWebKey) => JSON.stringify(pub);

  test.each([
    ['alice', ALICE_TEST_JWK, BOB_TEST_JWK],
    ['bob', BOB_TEST_JWK, ALICE_TEST_JWK],
  ])('%s reads the stored message', async (_who, mine, theirs) => {
    const key = await deriveMessageKey(await privateOf(mine), publicOf(theirs));
    expect(await decryptText(VECTOR_CIPHERTEXT, key)).toBe(VECTOR_TEXT);
  });
});
