import { fileURLToPath } from 'node:url';
import { test as base, expect, type Page } from '@playwright/test';
import { createServer, type ViteDevServer } from 'vite';
import { AUTOPLAY, chromiumWith } from './chromium';

// Two real peer connections in Chromium, each page running the client's own mesh module (served as source
// by Vite), with signals carried between the pages by a BroadcastChannel instead of the service.
const clientDir = fileURLToPath(new URL('..', import.meta.url));

// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- no per-test fixture, one per worker
const test = base.extend<{}, { vite: string }>({
  vite: [
    async ({}, use) => {
      const server: ViteDevServer = await createServer({
        root: clientDir,
        configFile: `${clientDir}/vite.config.ts`,
        logLevel: 'error',
        server: { port: 0, strictPort: false, host: '127.0.0.1', hmr: false, watch: null },
      });
      await server.listen();
      const address = server.httpServer!.address() as { port: number };
      await use(`http://127.0.0.1:${address.port}`);
      await server.close();
    },
    { scope: 'worker' },
  ],
});

test.use(chromiumWith(AUTOPLAY, '--disable-features=WebRtcHideLocalIpsWithMdns'));

interface HarnessOptions {
  me: string;
  other: string;
  /** hold the other side's offer until all its candidates have arrived */
  candidatesFirst?: boolean;
  /** hold the other side's offer until my own is out and gathered: the two offers cross */
  crossing?: boolean;
}

/** A page at the dev server's origin running one side of the mesh. */
async function side(page: Page, origin: string, options: HarnessOptions) {
  await page.route(`${origin}/harness.html`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>harness</title>' }));
  await page.goto(`${origin}/harness.html`);
  await page.addScriptTag({
    type: 'module',
    content: `
      import '/@vite/env';
      import { useAuthStore } from '/src/core/session/authStore.ts';
      import { useGatewayStore } from '/src/core/gateway/gateway.ts';
      import { ensurePeer, onSignal, sendOffer } from '/src/voice/mesh.ts';
      import { bk } from '/src/voice/session.ts';
      import { setVoiceDeps } from '/src/voice/voiceDeps.ts';
      import { useVoiceStore } from '/src/voice/voiceStore.ts';
      const { me, other, candidatesFirst, crossing } = ${JSON.stringify(options)};
      useAuthStore.setState({ user: { id: me, username: me } });
      setVoiceDeps({ fetchIceConfig: async () => ({ ice_servers: [] }) });
      const channel = new BroadcastChannel('voice-harness');
      const held = [];
      let released = !candidatesFirst && !crossing;
      const deliver = (m) => onSignal(useVoiceStore, m.from, m.payload);
      useGatewayStore.setState({ send: (m) => channel.postMessage({ ...m, from: me }) });
      channel.onmessage = ({ data }) => {
        if (data.to !== me) return;
        if (data.type === 'GATHERED') {
          if (candidatesFirst) {
            released = true;
            held.splice(0).forEach(deliver);
          }
        } else if (data.type === 'VOICE_SIGNAL') {
          if (!released && data.payload.type === 'offer') held.push(data);
          else deliver(data);
        }
      };
      const ctx = new AudioContext();
      const tone = ctx.createOscillator();
      const out = ctx.createMediaStreamDestination();
      tone.connect(out);
      tone.start();
      bk.outStream = out.stream;
      bk.generation += 1;
      useVoiceStore.setState({ joined: true, channelId: '10', localStream: out.stream });
      const pc = () => bk.pcs.get(other);
      window.harness = {
        prepare: () => ensurePeer(useVoiceStore, other).then(() => undefined),
        offer: async () => {
          const c = await ensurePeer(useVoiceStore, other);
          await sendOffer(other, c);
          const gathered = c.iceGatheringState === 'complete' ? Promise.resolve() : new Promise((r) => c.addEventListener('icegatheringstatechange', () => c.iceGatheringState === 'complete' && r()));
          await gathered;
          channel.postMessage({ type: 'GATHERED', to: other, from: me });
          if (crossing) {
            released = true;
            held.splice(0).forEach(deliver);
          }
        },
        state: () => ({
          signaling: pc()?.signalingState ?? null,
          connection: pc()?.connectionState ?? null,
          remoteAudio: useVoiceStore.getState().peers.find((p) => p.userId === other)?.stream?.getAudioTracks().length ?? 0,
        }),
        signalledRemoteCandidates: async () => {
          const stats = await pc().getStats();
          return [...stats.values()].filter((s) => s.type === 'remote-candidate' && s.candidateType !== 'prflx').length;
        },
      };
    `,
  });
  await page.waitForFunction(() => 'harness' in window);
  return {
    state: () => page.evaluate(() => (window as unknown as { harness: { state: () => unknown } }).harness.state()),
    call: (name: 'prepare' | 'offer') => page.evaluate((n) => (window as unknown as { harness: Record<string, () => Promise<void>> }).harness[n]!(), name),
    signalledRemoteCandidates: () => page.evaluate(() => (window as unknown as { harness: { signalledRemoteCandidates: () => Promise<number> } }).harness.signalledRemoteCandidates()),
  };
}

const connected = { signaling: 'stable', connection: 'connected', remoteAudio: 1 };

// Both offers are set before either side sees the other's. (Chromium's transport gathers no candidate at
// all when an offer is rolled back within the same moment it was set, whatever the signalling does.)
test('simultaneous offers from "10" and "9": "10" yields, both end stable with media flowing', async ({ context, vite }) => {
  const ten = await side(await context.newPage(), vite, { me: '10', other: '9', crossing: true });
  const nine = await side(await context.newPage(), vite, { me: '9', other: '10', crossing: true });
  await Promise.all([ten.call('offer'), nine.call('offer')]);
  await expect.poll(ten.state, { timeout: 15_000 }).toEqual(connected);
  await expect.poll(nine.state, { timeout: 15_000 }).toEqual(connected);
});

test('candidates that arrive before the offer are held and applied once it is set', async ({ context, vite }) => {
  const receiver = await side(await context.newPage(), vite, { me: '9', other: '10', candidatesFirst: true });
  const offerer = await side(await context.newPage(), vite, { me: '10', other: '9' });
  await receiver.call('prepare');
  await offerer.call('offer');
  await expect.poll(receiver.state, { timeout: 15_000 }).toEqual(connected);
  await expect.poll(offerer.state, { timeout: 15_000 }).toEqual(connected);
  expect(await receiver.signalledRemoteCandidates()).toBeGreaterThan(0);
});
