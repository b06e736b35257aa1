import { expect, test } from 'vitest';
import { purgeBody, purgeLimit } from './purgeModel';

test.each([
  ['100', 100],
  ['1', 1],
  ['1000', 1000],
  [' 42 ', 42],
  ['0', null],
  ['1001', null],
  ['2.5', null],
  ['-3', null],
  ['', null],
  ['abc', null],
])('count "%s" → %s', (text, limit) => expect(purgeLimit(text)).toBe(limit));

test.each([
  ['no date: before is left out', '', { limit: 100 }],
  ['blank date: before is left out', '  ', { limit: 100 }],
  // the field holds local time without a zone; the service gets the same instant in UTC
  ['a local date-time goes as ISO 8601 UTC', '2026-03-01T10:30', { before: new Date(2026, 2, 1, 10, 30).toISOString(), limit: 100 }],
  ['an unreadable date sends nothing', '2026-13-45T99:00', null],
])('%s', (_name, before, body) => {
  expect(purgeBody(before, 100)).toEqual(body);
});
