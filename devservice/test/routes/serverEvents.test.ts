import { describe, expect, test } from 'vitest';
import { grantDave, recordEvents, withMember } from '../helpers.js';

const MANAGE_EVENTS = 128;
const CREATE_EVENTS = 256;
const HOUR = 3_600_000;
const at = (offsetHours: number) => new Date(Date.now() + offsetHours * HOUR).toISOString();

describe('demo data', () => {
  test('"Soirée jeux" by alice, a week ahead, nobody attending', async () => {
    const s = await withMember();
    const list = (await s.bob('GET', '/servers/1/events?filter=upcoming')).json;
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ name: 'Soirée jeux', creator_id: '1', attendee_count: 0, user_rsvp: null });
    const days = (Date.parse(list[0].start_time) - Date.now()) / 86_400_000;
    expect(days).toBeGreaterThan(6);
    expect(days).toBeLessThan(8);
    expect(Date.parse(list[0].end_time)).toBeGreaterThan(Date.parse(list[0].start_time));
  });
});

describe('rights', () => {
  test('creating needs CREATE_EVENTS or MANAGE_EVENTS; editing and deleting, the creator or MANAGE_EVENTS', async () => {
    for (const bit of [CREATE_EVENTS, MANAGE_EVENTS]) {
      const s = await withMember();
      const body = { name: 'Atelier', start_time: at(24) };
      expect(await s.dave('POST', '/servers/1/events', body)).toMatchObject({ status: 403, json: { error: 'Permission refusée' } });
      await grantDave(s, bit);
      const mine = await s.dave('POST', '/servers/1/events', body);
      expect(mine.status).toBe(201);
      const alices = (await s.alice('POST', '/servers/1/events', body)).json;
      // bob (no events right) may touch neither; dave may touch alice's only with MANAGE_EVENTS.
      expect((await s.bob('PUT', `/servers/1/events/${mine.json.id}`, { name: 'x' })).status).toBe(403);
      expect((await s.bob('DELETE', `/servers/1/events/${mine.json.id}`)).status).toBe(403);
      expect((await s.dave('PUT', `/servers/1/events/${alices.id}`, { name: 'x' })).status).toBe(bit === MANAGE_EVENTS ? 200 : 403);
      expect((await s.dave('PUT', `/servers/1/events/${mine.json.id}`, { name: 'Mien' })).status).toBe(200);
      expect((await s.dave('DELETE', `/servers/1/events/${mine.json.id}`)).status).toBe(204);
    }
  });

  test('outsiders get 404 for the list and for attending', async () => {
    const s = await withMember();
    const ev = (await s.alice('GET', '/servers/1/events')).json[0];
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/events')).status).toBe(404);
    expect((await s.dave('POST', `/events/${ev.id}/attend`, { status: 'going' })).status).toBe(404);
  });
});

describe('fields', () => {
  test.each([
    ['no title', { name: '  ', start_time: at(1) }, 'Titre et date de début requis'],
    ['no start', { name: 'A' }, 'Titre et date de début requis'],
    ['a start without zone', { name: 'A', start_time: '2030-01-01T10:00' }, 'Date de début invalide (ISO 8601 avec fuseau attendu)'],
    ['a title of 101', { name: 'x'.repeat(101), start_time: at(1) }, 'Titre trop long (100 caractères maximum)'],
    ['a description of 1001', { name: 'A', description: 'x'.repeat(1001), start_time: at(1) }, 'Description trop longue (1000 caractères maximum)'],
    ['an end before the start', { name: 'A', start_time: at(2), end_time: at(1) }, 'La fin ne peut pas précéder le début'],
  ])('creation refuses %s', async (_name, body, error) => {
    const s = await withMember();
    expect(await s.alice('POST', '/servers/1/events', body)).toMatchObject({ status: 400, json: { error } });
    expect((await s.alice('GET', '/servers/1/events?filter=all')).json).toHaveLength(1);
  });

  test('an update changes only what it sends: "" clears the description, null the end; the end is checked against a new start', async () => {
    const s = await withMember();
    const ev = (await s.alice('POST', '/servers/1/events', { name: 'A', description: 'garde-moi', start_time: at(1), end_time: at(3) })).json;
    const path = `/servers/1/events/${ev.id}`;
    expect((await s.alice('PUT', path, { name: 'B' })).json).toMatchObject({ name: 'B', description: 'garde-moi', end_time: ev.end_time });
    expect(await s.alice('PUT', path, { start_time: at(4) })).toMatchObject({ status: 400, json: { error: 'La fin ne peut pas précéder le début' } });
    expect((await s.alice('PUT', path, { description: '', end_time: null })).json).toMatchObject({ name: 'B', description: '', end_time: null });
    // Times come back in UTC whatever offset they were sent with.
    expect((await s.alice('PUT', path, { start_time: '2030-06-01T20:00:00+02:00' })).json.start_time).toBe('2030-06-01T18:00:00.000Z');
  });
});

describe('lists', () => {
  test('filters by the clock: a started event without end is past, one under way is still upcoming', async () => {
    const s = await withMember();
    const make = async (name: string, start: number, end?: number) =>
      (await s.alice('POST', '/servers/1/events', { name, start_time: at(start), ...(end !== undefined ? { end_time: at(end) } : {}) })).json;
    await make('fini', -5, -4);
    await make('commencé sans fin', -1);
    await make('en cours', -1, 2);
    await make('demain', 24);
    const names = async (q: string) => (await s.bob('GET', `/servers/1/events?${q}`)).json.map((e: { name: string }) => e.name);
    expect(await names('filter=upcoming')).toEqual(['en cours', 'demain', 'Soirée jeux']);
    expect(await names('filter=past')).toEqual(['commencé sans fin', 'fini']);
    expect(await names('filter=all')).toEqual(['fini', 'commencé sans fin', 'en cours', 'demain', 'Soirée jeux']);
    expect((await s.bob('GET', '/servers/1/events?filter=bientôt')).status).toBe(400);
  });

  test('a month lists the events starting in it, with a day of margin for time zones', async () => {
    const s = await withMember();
    for (const [name, start] of [
      ['veille', '2030-02-28T23:30:00Z'],
      ['premier', '2030-03-01T00:00:00Z'],
      ['dernier', '2030-03-31T22:00:00Z'],
      ['lendemain', '2030-04-01T12:00:00Z'],
      ['trop tard', '2030-04-02T01:00:00Z'],
      ['trop tôt', '2030-02-27T22:00:00Z'],
    ]) {
      await s.alice('POST', '/servers/1/events', { name, start_time: start });
    }
    const march = (await s.bob('GET', '/servers/1/events?month=2030-03')).json;
    expect(march.map((e: { name: string }) => e.name)).toEqual(['veille', 'premier', 'dernier', 'lendemain']);
    expect(march[0]).toHaveProperty('location');
    expect((await s.bob('GET', '/servers/1/events?month=2030-13')).json.error).toBe('Mois invalide (AAAA-MM attendu)');
  });
});

describe('attendance', () => {
  test('each caller sees their own user_rsvp; the count follows; members are told', async () => {
    const s = await withMember();
    const ev = (await s.alice('GET', '/servers/1/events')).json[0];
    const events = recordEvents();
    expect((await s.bob('POST', `/events/${ev.id}/attend`, { status: 'going' })).json).toMatchObject({ status: 'going', attendee_count: 1 });
    await s.bob('POST', `/events/${ev.id}/attend`, { status: 'going' }); // twice counts once
    await s.dave('POST', `/events/${ev.id}/attend`, { status: 'going' });
    await s.dave('POST', `/events/${ev.id}/attend`, { status: 'not_going' });
    expect((await s.bob('GET', '/servers/1/events')).json[0]).toMatchObject({ user_rsvp: 'going', attendee_count: 1 });
    expect((await s.alice('GET', '/servers/1/events')).json[0]).toMatchObject({ user_rsvp: null, attendee_count: 1 });
    expect((await s.bob('POST', `/events/${ev.id}/attend`, { status: 'maybe' })).status).toBe(400);
    const rsvps = events.filter((d) => d.event.type === 'EVENT_RSVP_UPDATE');
    expect(rsvps.map((d) => d.event.attendee_count)).toEqual([1, 1, 2, 1]);
    expect(rsvps[0]!.to === 'users' && rsvps[0]!.userIds.includes('1')).toBe(true);
  });

  test('creation, update and deletion reach every member', async () => {
    const s = await withMember();
    const events = recordEvents();
    const ev = (await s.alice('POST', '/servers/1/events', { name: 'A', start_time: at(1) })).json;
    await s.alice('PUT', `/servers/1/events/${ev.id}`, { name: 'B' });
    await s.alice('DELETE', `/servers/1/events/${ev.id}`);
    const seen = events.filter((d) => d.event.type.startsWith('SERVER_EVENT_'));
    expect(seen.map((d) => d.event.type)).toEqual(['SERVER_EVENT_CREATE', 'SERVER_EVENT_UPDATE', 'SERVER_EVENT_DELETE']);
    expect(seen.every((d) => d.to === 'users' && d.userIds.includes(s.daveId) && d.userIds.includes('3'))).toBe(true);
    expect(seen[2]!.event).toMatchObject({ server_id: '1', event_id: ev.id });
  });
});
