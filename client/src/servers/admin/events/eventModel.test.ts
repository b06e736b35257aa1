import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import {
  cardPosition,
  chipColor,
  dayChips,
  dayStart,
  eventBody,
  eventState,
  eventsByDay,
  fromLocalInput,
  monthCells,
  monthKey,
  normaliseCalendarEvent,
  participantsLabel,
  shiftMonth,
  toLocalInput,
  type EventForm,
} from './eventModel';

const NOW = Date.parse('2026-12-16T12:00:00Z');
const HOUR = 3_600_000;
const at = (offset: number) => new Date(NOW + offset).toISOString();

test.each([
  ['start ahead, no end', at(HOUR), null, 'upcoming'],
  ['start ahead, end ahead', at(HOUR), at(2 * HOUR), 'upcoming'],
  ['started, end ahead', at(-HOUR), at(HOUR), 'live'],
  ['started, no end', at(-HOUR), null, 'ended'],
  ['started right now, no end', at(0), null, 'ended'],
  ['started and finished', at(-2 * HOUR), at(-HOUR), 'ended'],
])('event state: %s', (_, start_time, end_time, expected) => {
  expect(eventState({ start_time, end_time }, NOW)).toBe(expected);
});

test.each([
  [0, '0 participants'],
  [1, '1 participant'],
  [2, '2 participants'],
])('%i attendees read "%s"', (n, text) => {
  expect(participantsLabel(n)).toBe(text);
});

describe('month grid, weeks from Monday', () => {
  test.each([
    // June 2025 starts on a Sunday: six empty cells, 6 + 30 rounded up to 42.
    ['June 2025', { year: 2025, month: 5 }, 6, 42],
    // February 2021 starts on a Monday and has 28 days: four full weeks.
    ['February 2021', { year: 2021, month: 1 }, 0, 28],
    // A leap February starting on a Saturday: 5 + 29 rounded up to 35.
    ['February 2020', { year: 2020, month: 1 }, 5, 35],
    ['September 2025', { year: 2025, month: 8 }, 0, 35],
  ])('%s', (_, month, leading, cells) => {
    const grid = monthCells(month);
    expect(grid).toHaveLength(cells);
    expect(grid.findIndex((c) => c !== null)).toBe(leading);
    expect(grid[leading]).toBe(1);
    const days = grid.filter((c) => c !== null);
    expect(days).toEqual(Array.from({ length: days.length }, (_, i) => i + 1));
  });
});

test.each([
  [{ year: 2026, month: 11 }, 1, '2027-01'],
  [{ year: 2026, month: 0 }, -1, '2025-12'],
  [{ year: 2026, month: 5 }, -18, '2024-12'],
  [{ year: 2026, month: 8 }, 0, '2026-09'],
])('moving %o by %i gives %s', (from, delta, key) => {
  expect(monthKey(shiftMonth(from, delta))).toBe(key);
});

test.each([
  [5, ['a', 'b', 'c'], '+2 autres'],
  [4, ['a', 'b', 'c'], '+1 autres'],
  [3, ['a', 'b', 'c'], null],
  [1, ['a'], null],
])('a day with %i events', (n, shown, more) => {
  const events = ['a', 'b', 'c', 'd', 'e'].slice(0, n);
  expect(dayChips(events)).toEqual({ shown, more });
});

// Expected colours worked out by hand from h = h × 31 + code unit (mod 2^32), colour h mod 6.
test.each([
  ['1', 'emerald'], // 49
  ['ab', 'amber'], // 3105
  ['evt-9f8e7d6c5b4a', 'violet'], // wraps past 2^32 several times
  ['évènement 🎲', 'rose'], // the die is two UTF-16 code units
])('chip colour of %j', (id, colour) => {
  expect(chipColor(id)).toBe(colour);
});

test('calendar entries are read under either naming', () => {
  expect(normaliseCalendarEvent({ id: 7, title: 'Tournoi', starts_at: '2026-12-20T19:00:00Z', ends_at: '2026-12-20T22:00:00Z', location: 'Salle 2' })).toEqual({
    id: '7',
    title: 'Tournoi',
    description: null,
    start: '2026-12-20T19:00:00Z',
    end: '2026-12-20T22:00:00Z',
    location: 'Salle 2',
    channel_id: null,
  });
  expect(normaliseCalendarEvent({ id: '8', name: 'Soirée jeux', title: 'ignoré', start_time: '2026-12-21T19:00:00Z', description: 'Venez', channel_id: 4 })).toMatchObject({
    title: 'Soirée jeux',
    start: '2026-12-21T19:00:00Z',
    end: null,
    description: 'Venez',
    channel_id: '4',
  });
});

test.each([
  ['beside a wide window', { left: 100, top: 100, width: 80, height: 20 }, { left: 100, top: 124 }],
  ['near the right edge', { left: 700, top: 100, width: 80, height: 20 }, { left: 800 - 8 - 260, top: 124 }],
  ['near the bottom', { left: 100, top: 500, width: 80, height: 20 }, { left: 100, top: 500 - 4 - 150 }],
])('card placed %s', (_, chip, expected) => {
  expect(cardPosition(chip, { width: 260, height: 150 }, { width: 800, height: 600 })).toEqual(expected);
});

describe('in a time zone away from UTC', () => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Paris';
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });

  test.each([
    ['2026-12-20T20:00', '2026-12-20T19:00:00.000Z'],
    ['2026-07-01T00:30', '2026-06-30T22:30:00.000Z'],
  ])('local %s travels as %s and comes back', (local, iso) => {
    expect(fromLocalInput(local)).toBe(iso);
    expect(toLocalInput(iso)).toBe(local);
  });

  test('an event counts on the local day of its start', () => {
    const late = normaliseCalendarEvent({ id: 1, name: 'Minuit passé', start_time: '2026-12-19T23:30:00Z' });
    expect([...eventsByDay([late], { year: 2026, month: 11 }).keys()]).toEqual([20]);
    // Its local day falls in January: not in December's grid.
    const newYear = normaliseCalendarEvent({ id: 2, name: 'Réveillon', start_time: '2026-12-31T23:30:00Z' });
    expect(eventsByDay([newYear], { year: 2026, month: 11 }).size).toBe(0);
  });

  test('an empty day opens the form at its local midnight', () => {
    expect(fromLocalInput(dayStart({ year: 2026, month: 1 }, 5))).toBe('2026-02-04T23:00:00.000Z');
  });
});

describe('event request bodies', () => {
  const form = (over: Partial<EventForm>): EventForm => ({ name: 'Soirée jeux', description: '', start: '2026-12-20T20:00', end: '', ...over });
  const start = fromLocalInput('2026-12-20T20:00');
  const end = fromLocalInput('2026-12-20T23:00');

  test.each([
    ['a creation omits empty optional fields', form({}), 'create', { name: 'Soirée jeux', start_time: start }],
    ['a creation trims and keeps what was typed', form({ name: '  Soirée jeux ', description: ' Apportez vos jeux ', end: '2026-12-20T23:00' }), 'create', { name: 'Soirée jeux', description: 'Apportez vos jeux', start_time: start, end_time: end }],
    ['an update sends a cleared description and end', form({ description: '   ' }), 'update', { name: 'Soirée jeux', description: '', start_time: start, end_time: null }],
    ['an end equal to the start is accepted', form({ end: '2026-12-20T20:00' }), 'create', { name: 'Soirée jeux', start_time: start, end_time: start }],
  ] as const)('%s', (_, values, mode, body) => {
    expect(eventBody(values, mode)).toEqual({ body });
  });

  test.each([
    ['blank title', form({ name: '   ' }), 'Titre et date de début requis'],
    ['no start', form({ start: '' }), 'Titre et date de début requis'],
    ['end before start', form({ end: '2026-12-20T19:59' }), 'La fin ne peut pas précéder le début'],
  ])('%s is refused', (_, values, error) => {
    expect(eventBody(values, 'create')).toEqual({ error });
    expect(eventBody(values, 'update')).toEqual({ error });
  });
});
