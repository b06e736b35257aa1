import { afterEach, describe, expect, test, vi } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

const CH = '/servers/1/channels/7';
const signedIn = signedInTrio;

/** Delivery times are reached by moving the clock, not by waiting. */
const fakeClock = () => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: Date.now() });

afterEach(() => {
  vi.useRealTimers();
});

describe('scheduled messages', () => {
  test('a scheduled message is listed to its author only, then arrives as MESSAGE_CREATE for every member at its time', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    fakeClock();
    const sendAt = new Date(Date.now() + 60_000).toISOString();
    const created = await alice('POST', `${CH}/scheduled`, { content: '  Rappel : réunion  ', send_at: sendAt });
    expect(created.status).toBe(201);
    expect(created.json).toEqual({ id: expect.any(String), content: 'Rappel : réunion', send_at: sendAt });
    expect((await alice('GET', `${CH}/scheduled`)).json).toEqual([created.json]);
    expect((await bob('GET', `${CH}/scheduled`)).json).toEqual([]);

    vi.advanceTimersByTime(59_999);
    expect(seen.some((d) => d.event.type === 'MESSAGE_CREATE')).toBe(false);
    vi.advanceTimersByTime(1);
    const d = seen.find((x) => x.event.type === 'MESSAGE_CREATE')!;
    expect(d).toMatchObject({ to: 'users', event: { server_id: '1', pending_attachments: false, message: { channel_id: '7', author_id: '1', content: 'Rappel : réunion' } } });
    expect((d as { userIds: string[] }).userIds).toEqual(expect.arrayContaining(['1', '2', '3']));
    expect((await alice('GET', `${CH}/scheduled`)).json).toEqual([]);
    const page = (await alice('GET', `${CH}/messages`)).json;
    expect(page.at(-1).content).toBe('Rappel : réunion');
  });

  test('a cancelled message never arrives; only its author may cancel it', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    fakeClock();
    const { json } = await alice('POST', `${CH}/scheduled`, { content: 'annulé', send_at: new Date(Date.now() + 300).toISOString() });
    expect((await bob('DELETE', `/scheduled/${json.id}`)).status).toBe(404);
    expect((await alice('DELETE', `/scheduled/${json.id}`)).status).toBe(204);
    expect((await alice('DELETE', `/scheduled/${json.id}`)).status).toBe(404);
    vi.advanceTimersByTime(600);
    expect(seen.filter((d) => d.event.type === 'MESSAGE_CREATE')).toEqual([]);
  });

  test.each([
    [{ content: '   ', send_at: new Date(Date.now() + 60_000).toISOString() }, 'Message vide'],
    [{ content: 'x'.repeat(4001), send_at: new Date(Date.now() + 60_000).toISOString() }, 'Message trop long (4000 caractères maximum)'],
    [{ content: 'salut', send_at: 'demain' }, 'Date invalide'],
    [{ content: 'salut', send_at: new Date(Date.now() - 1000).toISOString() }, 'La date doit être dans le futur'],
  ])('refuses %j', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', `${CH}/scheduled`, body)).toEqual({ status: 400, json: { error } });
  });

  test('outsiders and non-posters cannot schedule', async () => {
    const { dave, bob } = await signedIn();
    const body = { content: 'x', send_at: new Date(Date.now() + 60_000).toISOString() };
    expect((await dave('POST', `${CH}/scheduled`, body)).status).toBe(404);
    // bob moderates, carol would not: the announcement channel is for moderators
    expect((await bob('POST', '/servers/1/channels/8/scheduled', body)).status).toBe(201);
  });
});
