import { describe, expect, test } from 'vitest';
import { figure, hourBars, presencePercent, topChannels } from './statsModel';

test.each([
  [3, 0, 0],
  [0, 0, 0],
  [1, 3, 33],
  [2, 3, 67],
  [5, 4, 100],
  [undefined, 10, 0],
])('online %s of %s members → %i %%', (online, members, percent) => {
  expect(presencePercent(online, members)).toBe(percent);
});

test.each([
  [1234567, '1\u202f234\u202f567'],
  [0, '0'],
  [undefined, '—'],
  [Number.NaN, '—'],
])('figure %s → %s', (v, text) => expect(figure(v)).toBe(text));

describe('hourly bars', () => {
  test('a day without messages: 24 bars at the floor', () => {
    const bars = hourBars(Array(24).fill(0));
    expect(bars).toHaveLength(24);
    expect(bars.every((b) => b.height === 4 && b.count === 0)).toBe(true);
  });

  test('heights against the busiest hour, never under 4 %; missing hours count 0', () => {
    const bars = hourBars([200, 100, 1, 0, 'x']);
    expect(bars.slice(0, 5).map((b) => b.height)).toEqual([100, 50, 4, 4, 4]);
    expect(bars.slice(0, 5).map((b) => b.count)).toEqual([200, 100, 1, 0, 0]);
    expect(bars).toHaveLength(24);
  });

  test('a single message is a full bar (the largest count is taken as at least 1)', () => {
    expect(hourBars([0, 1]).map((b) => b.height).slice(0, 2)).toEqual([4, 100]);
  });

  test('not a list at all: 24 empty hours', () => {
    expect(hourBars(null).map((b) => b.hour)).toEqual(Array.from({ length: 24 }, (_, h) => h));
  });
});

test('top channels: five at most, each against the first', () => {
  const list = [40, 30, 20, 10, 5, 1].map((messages, i) => ({ id: i, name: `c${i}`, messages }));
  expect(topChannels(list).map((c) => [c.id, c.width])).toEqual([
    ['0', 100],
    ['1', 75],
    ['2', 50],
    ['3', 25],
    ['4', 12.5],
  ]);
  expect(topChannels([{ id: 1, name: 'vide', messages: 0 }])[0]!.width).toBe(0);
});
