import { describe, expect, test } from 'vitest';
import { focusCompanion, gridColumns, largeTile, qualityOf, speakingTimeText, tickSpeaking, tileKey, type Layout, type TileRef } from './layouts';

const cam = (userId: string, self = false): TileRef => ({ key: tileKey(userId, 'camera'), userId, kind: 'camera', self });
const screen = (userId: string, self = false): TileRef => ({ key: tileKey(userId, 'screen'), userId, kind: 'screen', self });

test.each([
  [1, 1],
  [4, 2],
  [5, 3],
  [9, 3],
  [10, 4],
])('%i tiles → %i columns', (n, cols) => expect(gridColumns(n)).toBe(cols));

describe('the large tile', () => {
  const me = cam('1', true);
  const bob = cam('2');
  const carol = cam('3');
  const bobScreen = screen('2');
  const plain = [me, bob, carol];
  const shared = [me, bob, carol, bobScreen];
  const none = new Set<string>();
  test.each<[string, Layout, TileRef[], string | null, Set<string>, string | null]>([
    ['grid has none', 'grid', shared, null, none, null],
    ['strip has none', 'filmstrip', shared, '2-cam', none, null],
    ['spotlight: the first by default', 'spotlight', plain, null, none, '1-cam'],
    ['spotlight: the selected screen', 'spotlight', shared, '2-screen', none, '2-screen'],
    ['spotlight: the selected screen gone → the first', 'spotlight', plain, '2-screen', none, '1-cam'],
    ['sidebar: the selected camera', 'sidebar', plain, '3-cam', none, '3-cam'],
    ['presentation: the first screen', 'presentation', shared, '3-cam', none, '2-screen'],
    ['presentation without a screen: none', 'presentation', plain, '3-cam', none, null],
    ['focus: a screen wins over a speaker', 'focus', shared, null, new Set(['3']), '2-screen'],
    ['focus: the remote speaker', 'focus', plain, null, new Set(['3']), '3-cam'],
    ['focus: my own voice does not move it', 'focus', plain, '2-cam', new Set(['1']), '2-cam'],
    ['focus: nobody speaks → the selected', 'focus', plain, '2-cam', none, '2-cam'],
  ])('%s', (_label, layout, tiles, selected, speaking, key) => {
    expect(largeTile(layout, tiles, selected, speaking)?.key ?? null).toBe(key);
  });

  test('focus companion: the same participant’s other tile, else my camera', () => {
    const shared = [cam('1', true), cam('2'), screen('2')];
    expect(focusCompanion(shared, shared[2]!)?.key).toBe('2-cam');
    expect(focusCompanion([cam('1', true), cam('3')], cam('3'))?.key).toBe('1-cam');
    expect(focusCompanion([cam('1', true)], cam('1', true))).toBeNull();
  });
});

test.each([
  [[], null],
  [[0, 0.01], 'Bonne'],
  [[0.019], 'Bonne'],
  [[0.02], 'Moyenne'],
  [[0.05, 0.1], 'Moyenne'],
  [[0.08], 'Mauvaise'],
  [[NaN], null],
])('loss %j → %s', (samples, label) => expect(qualityOf(samples)).toBe(label));

test('speaking time: ticks add 500 ms to those speaking only; shown as minutes and seconds', () => {
  let t: Record<string, number> = {};
  for (let i = 0; i < 150; i++) t = tickSpeaking(t, i < 3 ? ['1', '2'] : ['2']);
  expect(t).toEqual({ '1': 1500, '2': 75_000 });
  expect([speakingTimeText(t['1']!), speakingTimeText(t['2']!), speakingTimeText(0)]).toEqual(['1s', '1m 15s', '0s']);
});
