import { afterEach, describe, expect, test, vi } from 'vitest';
import WebSocket from 'ws';
import { reminderText } from '../../src/domain/reminders.js';
import { recordEvents, signedInTrio } from '../helpers.js';

const CH = '/servers/1/channels/7';
const fakeClock = () => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: Date.now() });
afterEach(() => {
  vi.useRealTimers();
});

type S = Awaited<ReturnType<typeof signedInTrio>>;
const reminders = (seen: ReturnType<typeof recordEvents>) =>
  seen.flatMap((d) => (d.to === 'users' && d.event.type === 'REMINDER' ? [{ to: d.userIds, content: d.event.content }] : []));
/** Marks a user as connected, as an open gateway socket would. */
const online = (s: S, userId: string) =>
  s.ctx.gateway!.connections.set(userId, new Set([{ userId, channels: new Set<string>(), socket: { readyState: 3, OPEN: 1, close() {} } } as never]));
const inAMinute = () => new Date(Date.now() + 60_000).toISOString();

describe('reminder text', () => {
  test.each([
    ['**Réunion** à `15h`', 'Rappel : Réunion à 15h'],
    ['> cité\n# Titre', 'Rappel : cité\nTitre'],
    ['x'.repeat(150), `Rappel : ${'x'.repeat(100)}`],
    ['😀'.repeat(120), `Rappel : ${'😀'.repeat(100)}`],
    ['', 'Rappel !'],
    ['   ', 'Rappel !'],
    [null, 'Rappel !'],
  ])('%j', (content, text) => {
    expect(reminderText(content)).toBe(text);
  });
});

describe('reminder delivery', () => {
  test('arrives at its time, to its owner only, with the start of the message', async () => {
    const s = await signedInTrio();
    online(s, '1');
    online(s, '2');
    const m = (await s.bob('POST', `${CH}/messages`, { content: 'Penser au **gâteau** pour vendredi' })).json;
    const seen = recordEvents();
    fakeClock();
    expect((await s.alice('POST', `/messages/${m.id}/remind`, { remind_at: inAMinute() })).status).toBe(201);
    vi.advanceTimersByTime(59_999);
    expect(reminders(seen)).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reminders(seen)).toEqual([{ to: ['1'], content: 'Rappel : Penser au gâteau pour vendredi' }]);
    vi.advanceTimersByTime(3_600_000);
    expect(reminders(seen)).toHaveLength(1);
  });

  test('a message deleted meanwhile gives "Rappel !"; a reset forgets armed reminders', async () => {
    const s = await signedInTrio();
    online(s, '1');
    const m = (await s.alice('POST', `${CH}/messages`, { content: 'bientôt effacé' })).json;
    const seen = recordEvents();
    fakeClock();
    await s.alice('POST', `/messages/${m.id}/remind`, { remind_at: inAMinute() });
    const other = (await s.alice('POST', `${CH}/messages`, { content: 'autre' })).json;
    expect((await s.alice('DELETE', `${CH}/messages/${m.id}`)).status).toBeLessThan(300);
    vi.advanceTimersByTime(60_000);
    expect(reminders(seen)).toEqual([{ to: ['1'], content: 'Rappel !' }]);

    await s.alice('POST', `/messages/${other.id}/remind`, { remind_at: inAMinute() });
    await s.call('POST', '/__test/reset', { body: {} });
    vi.advanceTimersByTime(60_000);
    expect(reminders(seen)).toHaveLength(1);
  });

  test('an offline owner gets it when they connect again, once', async () => {
    const s = await signedInTrio();
    const m = (await s.bob('POST', `${CH}/messages`, { content: 'à revoir' })).json;
    fakeClock();
    await s.alice('POST', `/messages/${m.id}/remind`, { remind_at: inAMinute() });
    vi.advanceTimersByTime(60_000);
    vi.useRealTimers();
    expect(s.ctx.state.extras.reminders[0]).toMatchObject({ due: true, content: 'Rappel : à revoir' });
    expect(s.ctx.state.extras.reminders[0]!.delivered).toBeFalsy();

    await s.app.listen({ port: 0, host: '127.0.0.1' });
    const port = (s.app.server.address() as { port: number }).port;
    const connect = async () => {
      const ticket = (await s.call('POST', '/api/auth/ws-ticket', { token: s.tokens.alice, body: {} })).json.ticket as string;
      const ws = new WebSocket(`ws://127.0.0.1:${port}/ws?ticket=${encodeURIComponent(ticket)}`);
      const frames: { type: string; content?: string }[] = [];
      ws.on('message', (d) => frames.push(JSON.parse(d.toString())));
      // PRESENCE_INIT comes first and the reminder right after it, in the same turn of the server
      await new Promise<void>((resolve) => ws.on('message', () => frames.some((f) => f.type === 'PRESENCE_INIT') && resolve()));
      const heartbeat = new Promise<void>((resolve) => ws.on('message', () => frames.some((f) => f.type === 'HEARTBEAT_ACK') && resolve()));
      ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
      await heartbeat;
      ws.close();
      return frames.filter((f) => f.type === 'REMINDER').map((f) => f.content);
    };
    expect(await connect()).toEqual(['Rappel : à revoir']);
    expect(await connect()).toEqual([]);
  });
});
