// Voice channels inside the real desktop host: its engine has no peer connections, so the channel explains
// that it cannot join, while the list still shows who is connected and the text channels keep working.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { DEMO_PASSWORD, SERVICE_ORIGIN, desktopSuite, mail, root, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const WebSocket = createRequire(join(root, 'devservice/package.json'))('ws');
const MISSING = 'Le vocal et les appels ne sont pas disponibles ici : ce moteur web ne prend pas en charge WebRTC.';

const { withHost } = desktopSuite();

/** bob in `Salon vocal` through a gateway connection of his own; returns what closes it. */
async function bobInSalon() {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  const { ticket } = await fetch(`${SERVICE_ORIGIN}/api/auth/ws-ticket`, {
    method: 'POST',
    headers: { authorization: `Bearer ${login.access_token}`, 'content-type': 'application/json' },
    body: '{}',
  }).then((r) => r.json());
  const ws = new WebSocket(`${SERVICE_ORIGIN.replace(/^http/, 'ws')}/ws?ticket=${encodeURIComponent(ticket)}`);
  const peers = new Promise((resolve, reject) => {
    ws.on('message', (d) => {
      const m = JSON.parse(d.toString());
      if (m.type === 'VOICE_EXISTING_PEERS' && m.channel_id === '10') resolve(m);
    });
    ws.once('error', reject);
  });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  ws.send(JSON.stringify({ type: 'VOICE_JOIN', channel_id: '10' }));
  await peers;
  return () => ws.close();
}

test('Salon vocal lists bob and explains why it cannot join, with no page error; général still works', async () => {
  await withHost(async (host) => {
    // after the service's reset, which closes every connection
    const leave = await bobInSalon();
    try {
      await signIn(host, 'alice');
      await host.exec(`
        window.__errors = [];
        window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
        window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));`);
      // What this engine offers, measured in the page itself.
      const engine = await host.exec(
        'return { pc: typeof RTCPeerConnection, gum: typeof navigator.mediaDevices?.getUserMedia, worklet: typeof AudioWorkletNode };',
      );
      assert.equal(engine.pc, 'undefined', `RTCPeerConnection in this engine: ${JSON.stringify(engine)}`);

      await host.clickFresh('css selector', 'a[href="/servers/1"]');
      const listed = () =>
        host.exec(`return [...document.querySelectorAll('[aria-label="Participants de Salon vocal"] .qn-voice-member-name')].map((n) => n.textContent);`);
      assert.deepEqual(await waitFor(async () => ((await listed()).length ? listed() : null), { what: "bob under Salon vocal" }), ['bob']);

      await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='Salon vocal']");
      await host.waitForPath('/servers/1/channels/10');
      const lobby = await waitFor(
        () =>
          host.exec(`
            const page = document.querySelector('.qn-voice-lobby');
            if (!page) return null;
            const join = [...page.querySelectorAll('button')].find((b) => b.textContent === 'Rejoindre le vocal');
            return { text: page.textContent, joinDisabled: join?.disabled ?? null };`),
        { what: 'the voice channel page' },
      );
      assert.ok(lobby.text.includes(MISSING), lobby.text);
      assert.ok(lobby.text.includes('1 participant dans ce canal'), lobby.text);
      assert.equal(lobby.joinDisabled, true);

      await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
      await host.waitForPath('/servers/1/channels/7');
      const text = `Depuis le bureau ${Date.now().toString(36)}`;
      const box = await waitFor(() => host.find('textarea[data-message-input]').catch(() => null), { what: 'the composer of général' });
      await host.type(box, text);
      await host.type(box, '\uE007');
      await waitFor(
        async () => {
          const res = await fetch(`${SERVICE_ORIGIN}/__test/requests`);
          const { requests } = await res.json();
          return requests.some((r) => r.method === 'POST' && r.path.endsWith('/channels/7/messages') && r.status < 300);
        },
        { what: "alice's message at the service" },
      );
      assert.deepEqual(await host.exec('return window.__errors;'), []);
    } finally {
      leave();
    }
  });
});

/** bob's own gateway connection and token, with the frames he receives. */
async function bobOnline() {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  const auth = { authorization: `Bearer ${login.access_token}`, 'content-type': 'application/json' };
  const { ticket } = await fetch(`${SERVICE_ORIGIN}/api/auth/ws-ticket`, { method: 'POST', headers: auth, body: '{}' }).then((r) => r.json());
  const ws = new WebSocket(`${SERVICE_ORIGIN.replace(/^http/, 'ws')}/ws?ticket=${encodeURIComponent(ticket)}`);
  const got = [];
  ws.on('message', (d) => got.push(JSON.parse(d.toString())));
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  const dm = await fetch(`${SERVICE_ORIGIN}/api/dms/1`, { method: 'POST', headers: auth, body: '{}' }).then((r) => r.json());
  return { ws, got, dmId: String(dm.id ?? dm.dm_id), close: () => ws.close() };
}

test('calls in the host: the header buttons explain why not; an incoming call explains it too and can still be refused', async () => {
  await withHost(async (host) => {
    const bob = await bobOnline();
    try {
      await signIn(host, 'alice');
      await host.exec(`
        window.__errors = [];
        window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
        window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
        history.pushState({}, '', '/dms/${bob.dmId}');
        dispatchEvent(new PopStateEvent('popstate'));`);
      await host.waitForPath(`/dms/${bob.dmId}`);
      const title = await waitFor(
        () => host.exec(`const b = document.querySelector('button[aria-label="Démarrer un appel vocal"]'); if (!b) return null; b.click(); return b.title;`),
        { what: 'the voice call button' },
      );
      assert.equal(title, MISSING);
      await waitFor(() => host.exec(`return document.body.textContent.includes(${JSON.stringify(MISSING)}) || null;`), { what: 'the explanation toast' });
      assert.equal(bob.got.filter((m) => m.type === 'DM_CALL_INCOMING').length, 0);

      bob.ws.send(JSON.stringify({ type: 'DM_CALL_INIT', to: '1', dm_id: bob.dmId, call_type: 'voice' }));
      const overlay = await waitFor(
        () =>
          host.exec(`
            const o = document.querySelector('.qn-call-incoming');
            if (!o) return null;
            const accept = [...o.querySelectorAll('button')].find((b) => b.textContent === 'Accepter');
            return { text: o.textContent, acceptDisabled: accept?.disabled ?? null };`),
        { what: 'the incoming call overlay' },
      );
      assert.ok(overlay.text.includes('Appel vocal entrant...') && overlay.text.includes(MISSING), overlay.text);
      assert.equal(overlay.acceptDisabled, true);
      await host.exec(`[...document.querySelectorAll('.qn-call-incoming button')].find((b) => b.textContent === 'Refuser').click();`);
      await waitFor(() => bob.got.some((m) => m.type === 'DM_CALL_DECLINED' && m.dm_id === bob.dmId) || null, { what: "bob's refusal" });
      assert.deepEqual(await host.exec('return window.__errors;'), []);
    } finally {
      bob.close();
    }
  });
});
