import { describe, expect, test } from 'vitest';
import { isVerified, mustPublish, trustVerdict } from './trust';

const key = (x: string, extra: Record<string, unknown> = {}) => JSON.stringify({ kty: 'EC', crv: 'P-256', x, y: 'Y', ...extra });

describe('trust on first use', () => {
  test.each([
    ['nothing remembered', undefined, key('A'), 'first'],
    ['the same key', key('A'), key('A'), 'same'],
    ['the same key spelled otherwise', key('A'), JSON.stringify({ y: 'Y', x: 'A', crv: 'P-256', kty: 'EC', ext: true }), 'same'],
    ['another key', key('A'), key('B'), 'changed'],
    ['a served text that is no key', key('A'), 'garbage', 'changed'],
    ['a remembered text that is no key', 'garbage', key('A'), 'changed'],
  ])('%s → %s', (_what, remembered, served, verdict) => {
    expect(trustVerdict(remembered, served)).toBe(verdict);
  });
});

describe('verified mark', () => {
  const A = key('A');
  test.each([
    ['a mark for this key', 'P-256:A:Y', A, true],
    ['the same key spelled otherwise', 'P-256:A:Y', JSON.stringify({ y: 'Y', x: 'A', crv: 'P-256', kty: 'EC' }), true],
    ['a mark for an earlier key', 'P-256:B:Y', A, false],
    ['a mark taken back', null, A, false],
    ['no mark', undefined, A, false],
    ['a mark of the wrong type', 42, A, false],
    ['no key to check', 'P-256:A:Y', null, false],
    ['a served text that is no key', 'P-256:A:Y', 'garbage', false],
  ])('%s → %s', (_what, mark, pubKey, verified) => {
    expect(isVerified(mark, pubKey)).toBe(verified);
  });
});

describe('publication', () => {
  test.each([
    [true, null, true],
    [true, true, true],
    [true, false, true],
    [false, false, true],
    [false, true, false],
    [false, null, false],
  ])('pair created %s, service holds mine %s → publish %s', (created, held, publish) => {
    expect(mustPublish(created, held)).toBe(publish);
  });
});
