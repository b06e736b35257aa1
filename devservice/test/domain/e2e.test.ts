import { generateKeyPairSync, randomBytes } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { base64urlBytes, validCiphertext, validPublicKey } from '../../src/domain/e2e.js';

const pair = () => generateKeyPairSync('ec', { namedCurve: 'P-256' });
const publicJwk = () => pair().publicKey.export({ format: 'jwk' }) as Record<string, unknown>;
const b64u = (n: number) => randomBytes(n).toString('base64url');

describe('public keys', () => {
  test('the JSON text of a P-256 public JWK is kept exactly as sent', () => {
    const text = JSON.stringify({ ...publicJwk(), ext: true, key_ops: [] });
    expect(validPublicKey(text)).toBe(text);
  });

  const good = publicJwk();
  test.each([
    ['not text', good],
    ['not JSON', '{kty: EC'],
    ['a JSON array', JSON.stringify([good])],
    ['JSON null', 'null'],
    ['another curve', JSON.stringify({ ...good, crv: 'P-384' })],
    ['an RSA key', JSON.stringify({ ...good, kty: 'RSA' })],
    ['with its private part', JSON.stringify(pair().privateKey.export({ format: 'jwk' }))],
    ['with an empty private part', JSON.stringify({ ...good, d: '' })],
    ['x of 31 bytes', JSON.stringify({ ...good, x: b64u(31) })],
    ['y in standard base64', JSON.stringify({ ...good, y: Buffer.from(String(good.y), 'base64url').toString('base64') })],
    ['a point off the curve', JSON.stringify({ ...good, y: b64u(32) })],
    ['over 1 KiB', JSON.stringify({ ...good, pad: 'x'.repeat(1024) })],
  ])('%s is refused', (_what, raw) => {
    expect(() => validPublicKey(raw)).toThrow('Clé publique invalide');
  });
});

describe('ciphertext', () => {
  test.each([
    [0, 0],
    [2, 1],
    [3, 2],
    [4, 3],
    [38, 28],
  ])('%i characters of base64url are %i bytes', (chars, bytes) => {
    expect(base64urlBytes('A'.repeat(chars))).toBe(bytes);
  });

  test.each([
    ['28 bytes (IV and tag of an empty text)', b64u(28), true],
    ['27 bytes', b64u(27), false],
    ['64 KiB', b64u(64 * 1024), true],
    ['one byte over 64 KiB', b64u(64 * 1024 + 1), false],
    ['with padding', `${b64u(29)}==`, false],
    ['with "+" or "/"', `${b64u(30)}+/`, false],
    ['a length no encoding gives', `${b64u(30)}A`, false],
    ['a number', 12345, false],
  ])('%s', (_what, raw, ok) => {
    if (ok) expect(validCiphertext(raw)).toBe(raw);
    else expect(() => validCiphertext(raw)).toThrow('Message chiffré invalide');
  });
});
