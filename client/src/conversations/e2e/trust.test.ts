import { describe, expect, test } from 'vitest';
import { mustPublish, trustVerdict } from './trust';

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
