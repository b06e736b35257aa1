// A TCP proxy between the browser and the local service that can misbehave on demand:
// delay every chunk, swallow traffic (black hole), reset connections, or close WebSockets with a code.
import { connect, createServer } from 'node:net';

/** @param {{ host?: string, port: number }} target */
export async function startFaultProxy(target) {
  const host = target.host ?? '127.0.0.1';
  /** @type {'pass' | 'blackhole' | 'reset' | { delay: number }} */
  let mode = 'pass';
  /** @type {Set<{ client: import('node:net').Socket, upstream: import('node:net').Socket, websocket: boolean }>} */
  const pairs = new Set();

  const forward = (pair, from, to, upstreamSide) => {
    from.on('data', (chunk) => {
      if (upstreamSide && !pair.websocket && chunk.subarray(0, 12).toString('latin1') === 'HTTP/1.1 101') pair.websocket = true;
      if (mode === 'blackhole' || mode === 'reset') return;
      if (typeof mode === 'object') {
        setTimeout(() => to.writable && to.write(chunk), mode.delay);
        return;
      }
      if (to.writable) to.write(chunk);
    });
  };

  const kill = (pair) => {
    pairs.delete(pair);
    pair.client.resetAndDestroy();
    pair.upstream.destroy();
  };

  const server = createServer((client) => {
    if (mode === 'reset') {
      client.resetAndDestroy();
      return;
    }
    const upstream = connect(target.port, host);
    const pair = { client, upstream, websocket: false };
    pairs.add(pair);
    forward(pair, client, upstream, false);
    forward(pair, upstream, client, true);
    const end = () => {
      if (!pairs.delete(pair)) return;
      client.destroy();
      upstream.destroy();
    };
    for (const s of [client, upstream]) {
      s.on('error', end);
      s.on('close', end);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(undefined)));
  const port = /** @type {import('node:net').AddressInfo} */ (server.address()).port;

  return {
    port,
    url: `http://127.0.0.1:${port}`,
    /** 'reset' also resets every open connection; 'blackhole' freezes open ones and swallows new ones. */
    setMode(next) {
      mode = next;
      if (next === 'reset') for (const p of [...pairs]) kill(p);
    },
    /** Resets every open connection now, whatever the mode. */
    resetAll() {
      for (const p of [...pairs]) kill(p);
    },
    /** Sends a close frame with this code to the browser on every proxied WebSocket, then ends it. */
    closeWebSockets(code) {
      let n = 0;
      for (const p of [...pairs]) {
        if (!p.websocket) continue;
        const frame = Buffer.from([0x88, 0x02, (code >> 8) & 0xff, code & 0xff]);
        p.client.end(frame);
        p.upstream.destroy();
        pairs.delete(p);
        n += 1;
      }
      return n;
    },
    openWebSockets() {
      return [...pairs].filter((p) => p.websocket).length;
    },
    async close() {
      for (const p of [...pairs]) kill(p);
      await new Promise((resolve) => server.close(() => resolve(undefined)));
    },
  };
}
