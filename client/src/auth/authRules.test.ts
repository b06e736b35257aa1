import { describe, expect, test } from 'vitest';
import { digitsOf, filterTotpInput, passwordStrength, redirectTarget } from './authRules';

describe('password strength', () => {
  test.each([
    ['', null, null],
    ['abcdefgh', 1, 'Faible'],
    ['abc', 0, 'Faible'],
    ['Abcdefg1', 3, 'Moyen'],
    ['abcdefghijkl', 2, 'Moyen'],
    ['Abcdefghijk1!', 5, 'Fort'],
    ['Abcdefgh1!', 4, 'Fort'],
    ['éééééééé', 2, 'Moyen'],
  ])('%j scores %s (%s)', (password, points, label) => {
    const s = passwordStrength(password);
    expect(s?.points ?? null).toBe(points);
    expect(s?.label ?? null).toBe(label);
  });
});

describe('second-factor input', () => {
  test.each([
    ['12 34-ab', '1234-ab'],
    ['a1b2-c3d4', 'a1b2-c3d4'],
    ['A1B2-C3D4', 'A1B2-C3D4'],
    ['123 456 ghz', '123456'],
    ['1234567890', '123456789'],
  ])('%j keeps %j', (typed, kept) => {
    expect(filterTotpInput(typed)).toBe(kept);
  });
});

describe('return path after sign-in', () => {
  test.each([
    ['/invite/abc', '/invite/abc'],
    [null, '/friends'],
    ['', '/friends'],
    ['https://evil.example/x', '/friends'],
    ['//evil.example/x', '/friends'],
    ['/\\evil.example/x', '/friends'],
    ['/servers/1/channels/2?x=1', '/servers/1/channels/2?x=1'],
    ['invite/abc', '/friends'],
  ])('%j → %s', (param, target) => {
    expect(redirectTarget(param)).toBe(target);
  });
});

test('verification digits ignore everything else', () => {
  expect(digitsOf('code: 4821')).toEqual(['4', '8', '2', '1']);
});
