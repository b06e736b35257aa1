import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { HEARTBEAT_MS, gatewayUrl, reconnectDelay, reconnectIfVisible, setGatewayDeps, useGatewayStore } from './gateway';

class FakeSocket {
  static all: FakeSocket[] = [];
  readyState = 0;
  sent: string[] = [];
  onopen: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onmessage: ((ev: { data: string }) => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.all.push(this);
  }
  send(data: string) {
    this.sent.push(data);
  }
  close() {
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  drop() {
    this.readyState = 3;
    this.onclose?.();
  }
  frame(data: string) {
    this.onmessage?.({ data });
  }
}

let ticket: () => Promise<string | null>;
let restore: () => void;
const g = () => useGatewayStore.getState();
const last = () => FakeSocket.all.at(-1)!;
/** Lets the pending ticket promise settle. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  FakeSocket.all = [];
  ticket = async () => 'tkt';
  restore = setGatewayDeps({
    createSocket: (url) => new FakeSocket(url) as unknown as WebSocket,
    fetchTicket: () => ticket(),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h),
    random: () => 0.5,
  });
});

afterEach(() => {
  g().disconnect();
  useGatewayStore.setState({ handlers: new Map(), _openCallbacks: new Set() });
  restore();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('reconnection', () => {
  test('failed attempts wait about 1, 2 then 4 s, and the wait starts again at 1 s after an open', async () => {
    ticket = async () => null;
    const delays: number[] = [];
    const spy = vi.spyOn(globalThis, 'setTimeout');
    await g().connect();
    for (let i = 0; i < 2; i++) await vi.advanceTimersToNextTimerAsync();
    delays.push(...spy.mock.calls.map((c) => c[1] as number));
    expect(delays).toEqual([1000, 2000, 4000]);
    expect(g()._reconnectAttempts).toBe(3);

    ticket = async () => 'tkt';
    await vi.advanceTimersByTimeAsync(4000);
    last().open();
    expect(g()._reconnectAttempts).toBe(0);
    spy.mockClear();
    last().drop();
    expect(spy.mock.calls.map((c) => c[1])).toEqual([1000]);
  });

  test.each([5, 6, 12, 40])('attempt %i waits between 24 and 36 s whatever the jitter', (n) => {
    for (const r of [0, 0.5, 0.999999]) {
      const d = reconnectDelay(n, r);
      expect(d).toBeGreaterThanOrEqual(24_000);
      expect(d).toBeLessThan(36_000);
    }
  });

  test('two connects during a pending ticket open one socket', async () => {
    let release!: (t: string) => void;
    ticket = () => new Promise((r) => (release = r));
    const a = g().connect();
    const b = g().connect();
    release('tkt');
    await Promise.all([a, b]);
    await g().connect();
    expect(FakeSocket.all).toHaveLength(1);
    expect(last().url).toBe(`ws://${location.host}/ws?ticket=tkt`);
  });

  test('disconnect leaves no timer, no heartbeat, no reconnection and a zero counter', async () => {
    await g().connect();
    last().open();
    last().drop();
    expect(g()._reconnectTimeout).not.toBeNull();
    await g().connect();
    last().open();
    const sock = last();
    g().disconnect();
    expect(vi.getTimerCount()).toBe(0);
    sock.onclose?.();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeSocket.all).toHaveLength(2);
    expect(sock.sent).toEqual([]);
    expect(g()).toMatchObject({ socket: null, connected: false, _reconnectAttempts: 0, _connecting: false, _reconnectTimeout: null, _heartbeatInterval: null });
  });

  test('disconnect during the ticket request opens nothing', async () => {
    let release!: (t: string) => void;
    ticket = () => new Promise((r) => (release = r));
    const pending = g().connect();
    g().disconnect();
    release('tkt');
    await pending;
    expect(FakeSocket.all).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  test('a visible page during a long wait reconnects at once with the counter back to 0', async () => {
    ticket = async () => null;
    useGatewayStore.setState({ _reconnectAttempts: 6 });
    await g().connect();
    expect(g()._reconnectAttempts).toBe(7);
    ticket = async () => 'tkt';
    reconnectIfVisible();
    await settle();
    expect(FakeSocket.all).toHaveLength(1);
    last().open();
    expect(g().connected).toBe(true);
    reconnectIfVisible();
    await settle();
    expect(FakeSocket.all).toHaveLength(1);
  });

  test('heartbeat every 30 s while open, and open callbacks after every open', async () => {
    const opened = vi.fn();
    g().onOpen(opened);
    await g().connect();
    last().open();
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS * 2);
    expect(last().sent).toEqual(['{"type":"HEARTBEAT"}', '{"type":"HEARTBEAT"}']);
    last().drop();
    await vi.advanceTimersByTimeAsync(1000);
    last().open();
    expect(opened).toHaveBeenCalledTimes(2);
  });
});

describe('frames and handlers', () => {
  async function openSocket() {
    await g().connect();
    last().open();
    return last();
  }

  test('invalid JSON is logged and dropped; the next frame is dispatched', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen = vi.fn();
    g().on('PING', seen);
    const s = await openSocket();
    s.frame('{nope');
    s.frame('{"type":"PING","n":1}');
    expect(log).toHaveBeenCalledWith('[ws] message JSON invalide', expect.any(SyntaxError));
    expect(seen).toHaveBeenCalledWith({ type: 'PING', n: 1 });
    expect(g().connected).toBe(true);
  });

  test('handlers run in order; a throwing one is logged and the next still runs', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const order: string[] = [];
    g().on('X', () => {
      order.push('a');
      throw new Error('boom');
    });
    g().on('X', () => order.push('b'));
    (await openSocket()).frame('{"type":"X"}');
    expect(order).toEqual(['a', 'b']);
    expect(log).toHaveBeenCalledWith('[ws] handler "X" a levé', expect.any(Error));
  });

  test('a handler removing itself during dispatch does not skip the next one', async () => {
    const order: string[] = [];
    const off = g().on('X', () => {
      order.push('a');
      off();
    });
    g().on('X', () => order.push('b'));
    const s = await openSocket();
    s.frame('{"type":"X"}');
    s.frame('{"type":"X"}');
    expect(order).toEqual(['a', 'b', 'b']);
  });

  test('send before the open is silent; after it the message is serialised', async () => {
    g().send({ type: 'EARLY' });
    await g().connect();
    expect(() => g().subscribeChannel('7')).not.toThrow();
    last().open();
    g().subscribeChannel('7');
    expect(last().sent).toEqual(['{"type":"SUBSCRIBE_CHANNEL","channel_id":"7"}']);
  });
});

describe('gateway URL', () => {
  test.each([
    [{ protocol: 'https:', host: 'chat.example:8443' }, false, 'wss://chat.example:8443/ws?ticket=a%2Bb%2F%3D'],
    [{ protocol: 'http:', host: 'localhost:5173' }, false, 'ws://localhost:5173/ws?ticket=a%2Bb%2F%3D'],
    [{ protocol: 'quillnest:', host: 'localhost' }, true, 'ws://127.0.0.1:8787/ws?ticket=a%2Bb%2F%3D'],
  ])('%j (desktop host: %s)', (loc, desktop, url) => {
    expect(gatewayUrl('a+b/=', loc, desktop, 'http://127.0.0.1:8787')).toBe(url);
  });

  test('inside the host an https service origin gives wss to its host', () => {
    expect(gatewayUrl('t', { protocol: 'quillnest:', host: 'localhost' }, true, 'https://chat.example')).toBe('wss://chat.example/ws?ticket=t');
  });
});
