import { describe, expect, test } from 'vitest';
import type { Message } from '../messageStore';
import { expiryText, fileSize, firstUnreadId, jumpBadge, jumpLabel, quickReactions, replyPreview, rowFlags, unreadAnnouncement } from './listModel';
import { dayLabel, fullTime, shortDate, withDefaults } from './timeLabels';

const at = (iso: string, author = 'a', id = iso): Message => ({ id, author_id: author, created_at: new Date(iso).toISOString() });

describe('row flags', () => {
  test.each([
    ['4 min 59 s apart group', '2024-03-10T10:04:59', true],
    ['5 min apart do not', '2024-03-10T10:05:00', false],
  ])('%s', (_n, second, grouped) => {
    const flags = rowFlags([at('2024-03-10T10:00:00'), at(second)], 5, null, 0);
    expect(flags[1]!.grouped).toBe(grouped);
  });

  test('just after midnight: grouped with the previous day yet with a divider; another author never groups', () => {
    const flags = rowFlags([at('2024-03-10T23:59:00'), at('2024-03-11T00:01:00'), at('2024-03-11T00:02:00', 'b')], 5, null, 0);
    expect(flags.map((f) => [f.grouped, f.divider])).toEqual([
      [false, true],
      [true, true],
      [false, false],
    ]);
  });

  test('3 unread of 50: the marker sits above the third-last message', () => {
    const list = Array.from({ length: 50 }, (_, i) => at(new Date(Date.UTC(2024, 0, 1, 0, i)).toISOString(), 'a', `m${i}`));
    const first = firstUnreadId(list, 3);
    expect(first).toBe('m47');
    const flags = rowFlags(list, 5, first, Date.now());
    expect(flags.flatMap((f, i) => (f.marker ? [i] : []))).toEqual([47]);
    expect(firstUnreadId(list, 80)).toBe('m0');
  });

  test('without unread, the marker goes above the first message that came while the list was open', () => {
    const open = Date.parse('2024-03-10T12:00:00');
    const list = [at('2024-03-10T11:00:00'), at('2024-03-10T12:01:00'), at('2024-03-10T12:02:00')];
    expect(rowFlags(list, 5, null, open).map((f) => f.marker)).toEqual([false, true, false]);
  });
});

describe('texts', () => {
  test.each([
    [0, 'Aller en bas', '0'],
    [1, 'Aller en bas — 1 nouveau message', '1'],
    [2, 'Aller en bas — 2 nouveaux messages', '2'],
    [100, 'Aller en bas — 100 nouveaux messages', '99+'],
  ])('jump button with %i new', (n, label, badge) => {
    expect(jumpLabel(n)).toBe(label);
    expect(jumpBadge(n)).toBe(badge);
  });

  test('live announcement plural', () => {
    expect(unreadAnnouncement(1)).toBe('1 nouveau message non lu');
    expect(unreadAnnouncement(3)).toBe('3 nouveaux messages non lus');
  });

  test.each([
    [-1, 'Expiré'],
    [1_500, '2s'],
    [59_000, '59s'],
    [61_000, '2min'],
    [3_600_000, '1h'],
    [3_601_000, '2h'],
  ])('expiry badge %i ms ahead: %s', (ms, text) => expect(expiryText(new Date(1_000_000 + ms).toISOString(), 1_000_000)).toBe(text));

  test.each([
    [512, '512 B'],
    [1536, '1.5 KB'],
    [5 * 1_048_576, '5.0 MB'],
  ])('file size %i', (n, text) => expect(fileSize(n)).toBe(text));

  test('reply preview: plain text cut at 80 characters; empty content is null', () => {
    expect(replyPreview('**gras** et `code`')).toBe('gras et code');
    expect(replyPreview('x'.repeat(81))).toBe(`${'x'.repeat(80)}…`);
    expect(replyPreview('')).toBeNull();
    expect(replyPreview(null)).toBeNull();
  });

  test('quick reactions: recent first, no duplicates, eight at most', () => {
    expect(quickReactions(['🔥', '🥐'])).toEqual(['🔥', '🥐', '👍', '❤️', '😂', '😮', '😢', '🎉']);
    expect(quickReactions('garbage')).toHaveLength(8);
  });
});

describe('time labels', () => {
  const now = new Date(2024, 2, 10, 15, 0);
  const fmt = withDefaults({});
  test.each([
    [new Date(2024, 2, 10, 9, 5), fmt, "Aujourd'hui à 09:05"],
    [new Date(2024, 2, 9, 21, 30), fmt, 'Hier à 21:30'],
    [new Date(2024, 2, 1, 8, 0), fmt, '01/03/2024 08:00'],
    [new Date(2024, 2, 1, 20, 0), withDefaults({ time_format: '12h', date_format: 'YYYY-MM-DD' }), '2024-03-01 08:00 PM'],
  ])('full time of %s', (d, s, text) => expect(fullTime(d, s, now)).toBe(text));

  test('day labels and short date', () => {
    expect(dayLabel(new Date(2024, 2, 10, 1), now)).toBe("Aujourd'hui");
    expect(dayLabel(new Date(2024, 2, 9, 1), now)).toBe('Hier');
    expect(dayLabel(new Date(2024, 2, 4, 1), now)).toBe('Lundi 4 Mars 2024');
    expect(shortDate(new Date(2024, 2, 4, 13, 7), withDefaults({ date_format: 'MM/DD/YYYY' }))).toBe('03/04 13:07');
  });

  test('settings defaults fill absent or mistyped fields', () => {
    expect(withDefaults({ message_grouping_minutes: 'x', show_timestamps: 'never' })).toMatchObject({ message_grouping_minutes: 5, show_timestamps: 'never' });
  });
});
