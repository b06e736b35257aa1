// Voice messages recorded inside the host (its engine's MediaRecorder records no WebM or Ogg) and played by a browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumSignedIn, launchChromium } from './chromium.mjs';
import { signIn, desktopSuite } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';
import { waitFor } from './webdriver.mjs';

let sound;
let browser;
before(async () => {
  sound = await startSoundServer();
  // The host started by each scenario inherits it.
  process.env.PULSE_SERVER = sound.server;
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  sound?.stop();
});

const suite = desktopSuite();
const { withHost } = suite;

async function openGeneral(host) {
  await signIn(host, 'alice');
  await host.clickFresh('css selector', 'a[href="/servers/1"]');
  await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
  await host.waitForPath('/servers/1/channels/7');
}

// Every stream the page opens from now on, to tell afterwards whether any track is still live. Installed just
// before the microphone is asked for, and only once per document. On the prototype: the engine may collect
// and remake the navigator.mediaDevices wrapper, dropping a property set on the instance.
const watchStreams = (host) =>
  host.exec(`
    if (window.__streams) return;
    const proto = MediaDevices.prototype;
    const open = proto.getUserMedia;
    window.__streams = [];
    proto.getUserMedia = async function (c) { const s = await open.call(this, c); window.__streams.push(s); return s; };`);

const liveTracks = (host) =>
  host.exec('return window.__streams.flatMap((s) => s.getTracks()).filter((t) => t.readyState === "live").length;');
const opened = (host) => host.exec('return window.__streams.length;');

async function recordAbout3s(host) {
  await watchStreams(host);
  await host.clickFresh('css selector', 'button[aria-label="Enregistrer un message vocal"]');
  await waitFor(() => host.exec('return document.querySelector(".qn-voice-timer")?.textContent === "0:03";'), {
    timeout: 20000,
    what: 'three seconds recorded',
  });
  assert.equal(
    await liveTracks(host),
    1,
    `the microphone is open while recording: ${JSON.stringify(
      await host.exec('return [location.href, window.__streams?.map((s) => s.getTracks().map((t) => [t.kind, t.readyState, t.muted]))];'),
    )}`,
  );
}

async function bobInChromium() {
  const bob = await chromiumSignedIn(browser, 'bob');
  await bob.page.goto('/servers/1/channels/7');
  return bob;
}

test('alice records 3 s in #général inside the host and sends it; bob in Chromium receives it live and hears 3 s of sound', async () => {
  await withHost(async (host) => {
    // After the service's reset for this scenario, so bob's session stays valid.
    const bob = await bobInChromium();
    try {
      await openGeneral(host);
      await bob.page.getByRole('textbox', { name: 'Message dans #général' }).waitFor();

      await recordAbout3s(host);
      await host.clickFresh('css selector', 'button[aria-label="Arrêter l\'enregistrement"]');
      const preview = await waitFor(() => host.exec('return document.querySelector(".qn-voice span")?.textContent;'), {
        what: 'the preview',
      });
      assert.equal(preview, 'Message vocal — durée 0:03');
      // This engine's MediaRecorder records none of the WebM or Ogg types (with GStreamer's plugins-bad it claims
      // MP4, and uploads an empty file), so the encoder path recorded.
      const types = ['audio/webm;codecs=opus', 'audio/webm', 'audio/ogg'];
      assert.deepEqual(await host.exec('return arguments[0].filter((t) => MediaRecorder.isTypeSupported(t));', types), []);
      assert.equal(await liveTracks(host), 0, 'the microphone is closed once stopped');
      await host.clickFresh('css selector', 'button[aria-label="Envoyer le message vocal"]');
      await waitFor(() => host.exec('return !document.querySelector(".qn-voice");'), { what: 'the recorder closed after sending' });
      assert.equal(await liveTracks(host), 0);

      // bob's page got the message and its file through the gateway, without reloading.
      const link = bob.page.locator('.qn-msg-content', { hasText: '🎤 Message vocal (0:03)' });
      await link.waitFor({ timeout: 20000 });
      const file = bob.page.locator('.qn-attachments a[href*="voice-"]');
      await file.waitFor({ timeout: 20000 });
      const href = await file.getAttribute('href');
      assert.match(href, /voice-\d+\.webm$/);
      const heard = await bob.page.evaluate(async (url) => {
        const bytes = await (await fetch(url, { credentials: 'include' })).arrayBuffer();
        const magic = new Uint8Array(bytes, 0, 4).join(',');
        const audio = await new OfflineAudioContext(1, 48000, 48000).decodeAudioData(bytes);
        const samples = audio.getChannelData(0);
        let sum = 0;
        for (const s of samples) sum += s * s;
        return { type: magic, seconds: audio.duration, rms: Math.sqrt(sum / samples.length) };
      }, href);
      assert.equal(heard.type, '26,69,223,163', 'an EBML (WebM) file');
      assert.ok(heard.seconds > 2.5 && heard.seconds < 4.5, `about 3 s, got ${heard.seconds}`);
      assert.ok(heard.rms > 0.05, `not silent, rms ${heard.rms}`);
      console.log(`# decoded in Chromium: ${heard.seconds.toFixed(3)} s, rms ${heard.rms.toFixed(3)}`);
    } finally {
      await bob.close();
    }
  });
});

test('cancelling a recording in the host closes the microphone and sends nothing', async () => {
  await withHost(async (host) => {
    await openGeneral(host);
    await recordAbout3s(host);
    await host.clickFresh('css selector', 'button[aria-label="Annuler l\'enregistrement"]');
    await waitFor(() => host.exec('return !document.querySelector(".qn-voice");'), { what: 'the recorder closed' });
    assert.equal(await opened(host), 1);
    assert.equal(await liveTracks(host), 0);
    const posts = (await suite.service.requests()).filter((r) => r.method === 'POST' && r.path.includes('/messages'));
    assert.deepEqual(posts, []);
  });
});
