import { describe, expect, it } from 'vitest';
import type { Message } from '../messageStore';
import {
  MAX,
  STEP,
  TAIL,
  WHOLE,
  beforeOlderPage,
  followEnd,
  revealAbove,
  revealBelow,
  tailWindow,
  windowAround,
  windowRange,
  type ListWindow,
} from './listWindow';

const msgs = (n: number, prefix = 'm', from = 1000): Message[] =>
  Array.from({ length: n }, (_, i) => ({ id: `${prefix}${from + i}`, channel_id: 'c', created_at: new Date(Date.UTC(2026, 0, 1) + (from + i) * 60_000).toISOString() }) as Message);
const range = (m: Message[], w: ListWindow | null) => (w ? windowRange(m, w) : null);

describe('list window', () => {
  it('draws everything for short channels and only the newest rows of long ones', () => {
    expect(tailWindow(msgs(MAX))).toEqual(WHOLE);
    const long = msgs(500);
    expect(range(long, tailWindow(long))).toEqual({ start: 500 - TAIL, end: 500 });
  });

  it.each([
    ['the unread marker near the end', 480, { start: 350, end: 500 }],
    ['a highlight in the middle', 200, { start: 150, end: 300 }],
    ['a row near the top', 10, { start: 0, end: 150 }],
  ])('opens around %s with context above', (_name, at, expected) => {
    const m = msgs(500);
    const r = range(m, windowAround(m, m[at]!.id))!;
    expect(r).toEqual(expected);
    expect(at).toBeGreaterThanOrEqual(r.start);
    expect(at).toBeLessThan(r.end);
  });

  it('walks up in steps, drops rows at the bottom past the maximum, and stops at the first loaded row', () => {
    const m = msgs(500);
    let w: ListWindow | null = tailWindow(m);
    const seen: { start: number; end: number }[] = [];
    while ((w = revealAbove(m, w!))) seen.push(windowRange(m, w));
    expect(seen[0]).toEqual({ start: 400, end: 500 });
    expect(seen[1]).toEqual({ start: 350, end: 500 });
    expect(seen[2]).toEqual({ start: 300, end: 450 });
    expect(seen.at(-1)).toEqual({ start: 0, end: MAX });
    expect(seen.every((r) => r.end - r.start <= MAX)).toBe(true);
  });

  it('walks down back to following the newest rows', () => {
    const m = msgs(500);
    let w: ListWindow = windowAround(m, m[20]!.id);
    let next: ListWindow | null;
    while ((next = revealBelow(m, w))) {
      w = next;
      const r = windowRange(m, w);
      expect(r.end - r.start).toBeLessThanOrEqual(MAX);
    }
    expect(w.count).toBeNull();
    expect(windowRange(m, w).end).toBe(500);
  });

  it('makes room for an older page so it is drawn on arrival, keeping the rows being read', () => {
    const m = msgs(500);
    let w: ListWindow = tailWindow(m);
    for (let n = revealAbove(m, w); n; n = revealAbove(m, w)) w = n;
    const room = beforeOlderPage(m, w);
    const older = [...msgs(STEP, 'o', 0), ...m.slice(0, 450)]; // the store keeps 500: the newest drop
    const r = windowRange(older, room);
    expect(r.start).toBe(0);
    expect(older.slice(r.start, r.end).map((x) => x.id)).toContain(m[0]!.id);
    expect(r.end - r.start).toBeLessThanOrEqual(MAX);
    // a short channel simply draws all
    const short = msgs(50);
    expect(windowRange([...msgs(50, 'o', 0), ...short], beforeOlderPage(short, WHOLE))).toEqual({ start: 0, end: 100 });
  });

  it('finds its place again when the first drawn row is deleted', () => {
    const m = msgs(500);
    const w = windowAround(m, m[200]!.id);
    const { start } = windowRange(m, w);
    const without = m.filter((_, i) => i !== start);
    expect(windowRange(without, w).start).toBe(start);
  });

  it('keeps following at the bottom without piling up rows', () => {
    const m = msgs(500);
    let w: ListWindow = tailWindow(m);
    const grown = [...m.slice(200), ...msgs(200, 'n', 5000)];
    w = followEnd(grown, w);
    const r = windowRange(grown, w);
    expect(r.end).toBe(grown.length);
    expect(r.end - r.start).toBeLessThanOrEqual(MAX + STEP);
  });
});
