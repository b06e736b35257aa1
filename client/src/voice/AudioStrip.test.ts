import { expect, test } from 'vitest';
import { litBars, meterLevel } from './AudioStrip';

test.each([
  [[0, 0, 0, 0], 0],
  [[10, 10, 10, 10], 0],
  [[11, 11, 11, 11], 1],
  [[50, 50, 50, 50], 2],
  [[0, 0, 200, 200], 4],
  [[255, 255, 255, 255], 4],
])('bins %j → %i bars', (bins, bars) => expect(litBars(meterLevel(Uint8Array.from(bins)))).toBe(bars));
