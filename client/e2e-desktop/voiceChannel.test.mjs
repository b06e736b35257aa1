// Voice inside the real desktop host: its engine has no peer connection of its own, so the host carries the
// media; a browser on the other end speaks plain WebRTC with it. The host's microphone is a private sound
// server's 440 Hz sine; Chromium's is its fake device's beep.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { MEDIA_ARGS, chromiumSignedIn, launchChromium } from './chromium.mjs';
import { desktopSuite, signIn } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';
import { waitFor } from './webdriver.mjs';

let sound;
let browser;
before(async () => {
  sound = await startSoundServer();
  process.env.PULSE_SERVER = sound.server;
  browser = await launchChromium(MEDIA_ARGS);
});
after(async () => {
  await browser?.close();
  sound?.stop();
});

const { withHost } = desktopSuite();

/** A Chromium page signed in as `name`, keeping every peer connection it makes in window.__pcs. */
const inChromium = (name) =>
  chromiumSignedIn(browser, name, () => {
    const Native = window.RTCPeerConnection;
    window.__pcs = [];
    window.RTCPeerConnection = class extends Native {
      constructor(...args) {
        super(...args);
        window.__pcs.push(this);
      }
    };
  });

/** Inbound audio of the browser's live connections: bytes and the highest level. */
const browserInbound = (page) =>
  page.evaluate(async () => {
    let bytes = 0;
    let level = 0;
    for (const pc of window.__pcs.filter((p) => p.connectionState !== 'closed')) {
      for (const s of (await pc.getStats()).values()) {
        if (s.type === 'inbound-rtp' && s.kind === 'audio') {
          bytes += s.bytesReceived ?? 0;
          level = Math.max(level, s.audioLevel ?? 0);
        }
      }
    }
    return { bytes, level };
  });

// The host page's view of the bridge: voice events it was sent, and errors it raised.
const WATCH = `
  if (window.__voiceEvents) return;
  window.__voiceEvents = [];
  window.__errors = [];
  window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (d && d.tag === 'quillnest-bridge' && d.dir === 'event' && /^voice\\./.test(d.event?.kind) && d.event.kind !== 'voice.levels')
      window.__voiceEvents.push(d.event);
  });`;

/** Inbound audio of the host's peers that got a remote track, from the host itself. */
const hostInbound = (host) =>
  host.execAsync(`
    const ids = [...new Set(window.__voiceEvents.filter((e) => e.kind === 'voice.track').map((e) => e.id))];
    const all = await Promise.all(ids.map((id) => window.__QUILLNEST__.invoke('voice.get_stats', { id }).catch(() => null)));
    const live = all.filter((s) => s && s.connection_state !== 'closed');
    return {
      bytes: live.reduce((n, s) => n + (s.inbound?.bytes_received ?? 0), 0),
      level: Math.max(0, ...live.map((s) => s.inbound?.audio_level ?? 0)),
    };`);

const hostPeers = (host) => host.execAsync("return (await window.__QUILLNEST__.invoke('voice.get_stats', {})).peers;");

/** The host process the driver started (its own process group), and what it holds. */
function hostProcess(host) {
  const group = host.driver.pid;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === group && stat.includes('(quillnest')) return Number(entry);
    } catch {
      /* gone meanwhile */
    }
  }
  throw new Error('no host process in the driver group');
}

function holdings(pid) {
  const sockets = readdirSync(`/proc/${pid}/fd`).filter((fd) => {
    try {
      return readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith('socket:');
    } catch {
      return false;
    }
  }).length;
  return { threads: readdirSync(`/proc/${pid}/task`).length, sockets };
}

// Well above what decoded silence measures (Chromium's fake microphone beeps once a second): sound, not just packets.
const AUDIBLE = 0.003;
const flowing = (probe, what) =>
  waitFor(async () => {
    const s = await probe();
    return s.bytes > 0 && s.level > AUDIBLE ? s : null;
  }, { timeout: 20000, what });

test('bob in the host and alice in Chromium talk in Salon vocal; when bob leaves, alice drops him and the host lets go of every media resource', async () => {
  await withHost(async (host) => {
    const alice = await inChromium('alice');
    try {
      await signIn(host, 'bob');
      await host.exec(WATCH);
      const pid = hostProcess(host);
      const baseline = holdings(pid);

      await host.clickFresh('css selector', 'a[href="/servers/1"]');
      // the server page first moves on to its remembered channel; a click before that would be overridden
      await host.waitForPathUnder('/servers/1/channels');
      await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='Salon vocal']");
      await host.waitForPath('/servers/1/channels/10');
      await host.clickFresh('xpath', "//button[text()='Rejoindre le vocal']");
      await alice.page.goto('/servers/1/channels/10');
      await alice.page.getByRole('button', { name: 'Rejoindre le vocal' }).click();

      const bobTile = alice.page.locator('figure[data-kind="camera"][aria-label="bob"]');
      await bobTile.waitFor({ timeout: 15000 });
      await waitFor(() => host.exec('return !!document.querySelector(\'figure[data-kind="camera"][aria-label="alice"]\') || null;'), {
        what: "alice's tile in the host",
      });

      const toAlice = await flowing(() => browserInbound(alice.page), "the host's audio in Chromium");
      const toBob = await flowing(() => hostInbound(host), "Chromium's audio in the host");
      console.log(`# Chromium hears the host: ${toAlice.bytes} B, level ${toAlice.level.toFixed(3)}; the host hears Chromium: ${toBob.bytes} B, level ${toBob.level.toFixed(3)}`);
      assert.equal(await hostPeers(host), 1);

      await host.clickFresh('xpath', "//button[@aria-label=\"Quitter l'appel\"]");
      await bobTile.waitFor({ state: 'detached', timeout: 5000 });
      assert.equal(await hostPeers(host), 0);
      // GStreamer's idle worker threads linger a little; sockets go at once.
      const after = await waitFor(() => {
        const now = holdings(pid);
        return now.threads <= baseline.threads && now.sockets <= baseline.sockets ? now : null;
      }, { timeout: 30000, what: `the host back to ${JSON.stringify(baseline)}` });
      console.log(`# host before joining ${JSON.stringify(baseline)}, after leaving ${JSON.stringify(after)}`);
      assert.deepEqual(await host.exec('return window.__errors;'), []);
      assert.deepEqual(alice.errors, []);
    } finally {
      await alice.close();
    }
  });
});

test('direct calls between the host and Chromium: each way they connect, carry sound both ways and end for both sides', async () => {
  await withHost(async (host) => {
    const alice = await inChromium('alice');
    try {
      await signIn(host, 'bob');
      await host.exec(WATCH);
      const dm = await alice.page.request.post('/api/dms/2').then((r) => r.json());
      const dmId = String(dm.id ?? dm.dm_id);
      await alice.page.goto(`/dms/${dmId}`);
      await alice.page.locator('.qn-dm-name', { hasText: 'bob' }).waitFor();
      await host.exec(`history.pushState({}, '', '/dms/${dmId}'); dispatchEvent(new PopStateEvent('popstate'));`);
      await host.waitForPath(`/dms/${dmId}`);
      const aliceStatus = alice.page.getByRole('region', { name: 'Appel en cours' }).getByRole('status');
      const hostStatus = () => host.exec(`return document.querySelector('[aria-label="Appel en cours"] [role="status"]')?.textContent ?? null;`);

      // bob calls from the host once the conversation (and so its partner) is loaded, alice answers in Chromium; bob hangs up.
      await waitFor(() => host.exec(`return document.querySelector('.qn-dm-name')?.textContent === 'alice' || null;`), { what: 'the conversation with alice' });
      await host.clickFresh('css selector', 'button[aria-label="Démarrer un appel vocal"]');
      const overlay = alice.page.getByRole('alertdialog', { name: 'Appel de bob' });
      await overlay.getByRole('button', { name: 'Accepter' }).click();
      await waitFor(async () => /^● Connecté — 0:\d\d$/.test((await hostStatus()) ?? '') || null, { timeout: 20000, what: 'the host connected' });
      await aliceStatus.filter({ hasText: /^● Connecté/ }).waitFor({ timeout: 20000 });
      await flowing(() => browserInbound(alice.page), "the host's audio in Chromium");
      await flowing(() => hostInbound(host), "Chromium's audio in the host");
      await host.clickFresh('xpath', "//section[@aria-label='Appel en cours']//button[text()='Raccrocher']");
      await alice.page.getByRole('region', { name: 'Appel en cours' }).waitFor({ state: 'detached', timeout: 10000 });
      await waitFor(async () => (await hostStatus()) === null || null, { what: 'the call gone from the host' });
      await waitFor(async () => (await hostPeers(host)) === 0 || null, { what: 'no peer left in the host' });

      // alice calls from Chromium, bob answers in the host; alice hangs up.
      await host.exec('window.__voiceEvents.length = 0;');
      await alice.page.getByRole('button', { name: 'Démarrer un appel vocal' }).click();
      await waitFor(
        () => host.exec(`const b = [...document.querySelectorAll('.qn-call-incoming button')].find((x) => x.textContent === 'Accepter'); if (!b) return null; b.click(); return true;`),
        { what: "the host's incoming call" },
      );
      await aliceStatus.filter({ hasText: /^● Connecté/ }).waitFor({ timeout: 20000 });
      await waitFor(async () => /^● Connecté/.test((await hostStatus()) ?? '') || null, { timeout: 20000, what: 'the host connected' });
      await flowing(() => browserInbound(alice.page), "the host's audio in Chromium");
      await flowing(() => hostInbound(host), "Chromium's audio in the host");
      await alice.page.getByRole('region', { name: 'Appel en cours' }).getByRole('button', { name: 'Raccrocher' }).click();
      await waitFor(async () => (await hostStatus()) === null || null, { what: 'the call gone from the host' });
      await waitFor(async () => (await hostPeers(host)) === 0 || null, { what: 'no peer left in the host' });
      assert.deepEqual(await host.exec('return window.__errors;'), []);
      assert.deepEqual(alice.errors, []);
    } finally {
      await alice.close();
    }
  });
});
