import { describe, expect, test } from 'vitest';
import { base32Decode, base32Encode, totpCode, verifyTotp } from '../../src/domain/totp.js';

describe('TOTP', () => {
  // RFC 6238 appendix B vectors (SHA-1 secret "12345678901234567890"), last six digits.
  const secret = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';
  test.each([
    [59, '287082'],
    [1111111109, '081804'],
    [1234567890, '005924'],
    [2000000000, '279037'],
  ])('code at %i s is %s', (seconds, code) => {
    expect(totpCode(secret, seconds * 1000)).toBe(code);
  });

  test('base32 decodes the demo secret', () => {
    expect(base32Decode('JBSWY3DPEHPK3PXP').toString('latin1')).toBe('Hello!\xde\xad\xbe\xef');
  });

  // lengths that end on a partial group of five bits, and the RFC secret
  test.each([
    ['', ''],
    ['f', 'MY'],
    ['fooba', 'MZXW6YTB'],
    ['foobar', 'MZXW6YTBOI'],
    ['12345678901234567890', secret],
  ])('base32 encodes %j as %s, which decodes back', (text, encoded) => {
    expect(base32Encode(Buffer.from(text, 'latin1'))).toBe(encoded);
    expect(base32Decode(encoded).toString('latin1')).toBe(text);
  });

  test('accepts one step of drift either side, not two', () => {
    const now = 1_700_000_000_000;
    expect(verifyTotp(secret, totpCode(secret, now - 30_000), now)).toBe(true);
    expect(verifyTotp(secret, totpCode(secret, now + 30_000), now)).toBe(true);
    expect(verifyTotp(secret, totpCode(secret, now - 90_000), now)).toBe(false);
    expect(verifyTotp(secret, 'abcdef', now)).toBe(false);
  });
});
