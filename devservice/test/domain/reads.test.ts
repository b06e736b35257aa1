import { describe, expect, test } from 'vitest';
import { mentions } from '../../src/domain/reads.js';

describe('mentions', () => {
  test.each([
    ['@alice', true],
    ['@alice, viens', true],
    ['@alice2', false],
    ['@alice_b', false],
    ['@here', true],
    ['@everyone', true],
    ['alice', false],
  ])('mention of alice in %j: %s', (content, expected) => {
    expect(mentions(content, 'alice')).toBe(expected);
  });
});
