import { describe, expect, test } from 'vitest';
import { exportPublicKey, generateKeyPair } from './e2eCrypto';
import { digitGroups, keyDigits, safetyNumber } from './safetyNumber';

// Two fixed keys and their digits, worked out apart from this code (SHA-256 of 0x04 ‖ x ‖ y, 5 bytes → 5 digits).
const ANN = '{"kty":"EC","x":"iiyigRvcgPX_ipr-P-aqEViWx_BCyQDcEB7JNbgYTvM","y":"A8B-XXxjbKmAVBcfF9dVmeHhQr_V9w_Gt7kg86gNVUA","crv":"P-256"}';
const BEN = '{"kty":"EC","x":"UAQVDt4qfr8DJWQkf9J5-WaxWrswyWNsKhrZk7bDsKc","y":"MVlUyXsnshnEwdssSW0YbS-Bc_jwAagIuxhpAVz-Pms","crv":"P-256"}';
const ANN_DIGITS = '756058153611382371431487470213';
const BEN_DIGITS = '260229448210544998282374535426';

const freshKey = async () => exportPublicKey((await generateKeyPair()).publicKey);

describe('safety number', () => {
  test('fixed keys give fixed digits, the lower half first, whoever computes it', async () => {
    expect(await keyDigits(ANN)).toBe(ANN_DIGITS);
    expect(await keyDigits(BEN)).toBe(BEN_DIGITS);
    expect(await safetyNumber(ANN, BEN)).toBe(BEN_DIGITS + ANN_DIGITS);
    expect(await safetyNumber(BEN, ANN)).toBe(BEN_DIGITS + ANN_DIGITS);
  });

  test('both sides of fresh pairs see one number; it changes when either key changes', async () => {
    const [a, b, a2, b2] = await Promise.all([freshKey(), freshKey(), freshKey(), freshKey()]);
    const ab = await safetyNumber(a, b);
    expect(ab).toMatch(/^\d{60}$/);
    expect(await safetyNumber(b, a)).toBe(ab);
    const others = await Promise.all([safetyNumber(a2, b), safetyNumber(a, b2), safetyNumber(b2, a)]);
    for (const n of others) expect(n).not.toBe(ab);
    expect(others[1]).toBe(others[2]);
  });

  test('another JSON spelling of the same key gives the same number', async () => {
    const respelled = JSON.stringify({ crv: 'P-256', y: JSON.parse(BEN).y, ext: true, key_ops: [], x: JSON.parse(BEN).x, kty: 'EC' });
    expect(await safetyNumber(ANN, respelled)).toBe(await safetyNumber(ANN, BEN));
  });

  test.each([
    ['not JSON', '{"kty"'],
    ['JSON that is no object', '"EC"'],
    ['another curve', BEN.replace('P-256', 'P-384')],
    ['a short coordinate', '{"kty":"EC","crv":"P-256","x":"AAAA","y":"AAAA"}'],
    ['a coordinate that is no base64url', BEN.replace('UAQVDt4q', 'UAQV+t4q')],
  ])('%s: no number', async (_what, broken) => {
    expect(await keyDigits(broken)).toBeNull();
    expect(await safetyNumber(ANN, broken)).toBeNull();
    expect(await safetyNumber(broken, ANN)).toBeNull();
  });

  test('shown as groups of five digits', () => {
    expect(digitGroups(BEN_DIGITS + ANN_DIGITS)).toEqual([
      '26022', '94482', '10544', '99828', '23745', '35426',
      '75605', '81536', '11382', '37143', '14874', '70213',
    ]);
    expect(digitGroups('1234567')).toEqual(['12345', '67']);
    expect(digitGroups('')).toEqual([]);
  });
});
