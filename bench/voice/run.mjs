// A two-party call in Salon vocal: bob in the host (test build, driven like the desktop scenarios), alice in
// Chromium with its fake microphone. Prints CPU % of one core for each side over the same window, and the delay
// the page-to-host audio path adds (a click found in the worklet's frame → its Opus packet out of the host's encoder).
import { execFileSync } from 'node:child_process';
import { MEDIA_ARGS, chromiumSignedIn, launchChromium } from '../../client/e2e-desktop/chromium.mjs';
import { signIn, startDesktop, startService } from '../../client/e2e-desktop/harness.mjs';
import { startSoundServer } from '../../client/e2e-desktop/soundServer.mjs';
import { waitFor } from '../../client/e2e-desktop/webdriver.mjs';
import { comm, cpu, hostPids as hostProcesses, sleep, tree } from '../host-idle/idle.mjs';

const WINDOW_S = Number(process.env.QN_BENCH_VOICE_SECONDS || 20);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const pct = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};

const sound = await startSoundServer({ clicks: true });
process.env.PULSE_SERVER = sound.server;
const service = await startService();
const browser = await launchChromium(MEDIA_ARGS);
const host = await startDesktop();
let status = 0;
try {
  const alice = await chromiumSignedIn(browser, 'alice');
  const { page } = alice;

  await signIn(host, 'bob');
  await host.exec('window.__qnVoiceBench = true;');
  if (process.env.QN_BENCH_NO_CHAIN) await host.exec("localStorage.setItem('qn_noise_suppression', 'false');");
  await host.clickFresh('css selector', 'a[href="/servers/1"]');
  // the server page first moves on to its remembered channel; a click before that would be overridden
  await host.waitForPathUnder('/servers/1/channels');
  await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='Salon vocal']");
  await host.waitForPath('/servers/1/channels/10');
  await host.clickFresh('xpath', "//button[text()='Rejoindre le vocal']");
  if (process.env.QN_BENCH_ALONE) {
    await sleep(5);
    const web = tree(host.driver.pid).filter((p) => comm(p).startsWith('WebKitWeb'));
    const w0 = cpu(web);
    await sleep(10);
    console.error(`host joined alone: web process ${(((cpu(web) - w0) / 10) * 100).toFixed(1)} %`);
  }
  await page.goto('/servers/1/channels/10');
  await page.getByRole('button', { name: 'Rejoindre le vocal' }).click();
  await page.locator('figure[data-kind="camera"][aria-label="bob"]').waitFor({ timeout: 20000 });
  await waitFor(
    async () => (await host.execAsync("return (await window.__QUILLNEST__.invoke('voice.get_stats', {})).mark_latencies_ms.length")) > 0 || null,
    { timeout: 20000, what: 'the first timed click' },
  );
  await sleep(3);

  const hostPids = hostProcesses(host);
  const chromiumPids = tree(process.pid).filter((p) => /chrom/i.test(comm(p)));
  const h0 = cpu(hostPids);
  const c0 = cpu(chromiumPids);
  const each0 = [...hostPids, ...chromiumPids].map((p) => cpu([p]));
  await sleep(WINDOW_S);
  // QN_BENCH_BREAKDOWN=1 tells which process spends it.
  if (process.env.QN_BENCH_BREAKDOWN)
    console.error([...hostPids, ...chromiumPids].map((p, i) => `${comm(p)}:${(((cpu([p]) - each0[i]) / WINDOW_S) * 100).toFixed(1)}%`).join('  '));
  const hostCpu = ((cpu(hostPids) - h0) / WINDOW_S) * 100;
  const chromiumCpu = ((cpu(chromiumPids) - c0) / WINDOW_S) * 100;
  const marks = () => host.execAsync("return (await window.__QUILLNEST__.invoke('voice.get_stats', {})).mark_latencies_ms");
  const lat = (await marks()).filter(Number.isFinite);
  // The same clicks timed from their arrival on the page's main thread: WebKit's audio clock moves in render
  // bursts, so a context-time stamp can be early by up to a burst.
  await host.exec("window.__qnVoiceBench = 'arrival';");
  await sleep(Math.min(WINDOW_S, 10));
  const arrival = (await marks()).slice(lat.length).filter(Number.isFinite);

  // The same call with the host's window closed to the tray: what drawing the room costs.
  if (process.env.QN_BENCH_EXPERIMENT) console.error('experiment:', JSON.stringify(await host.exec(process.env.QN_BENCH_EXPERIMENT)));
  execFileSync('wmctrl', ['-c', 'Quillnest']);
  await sleep(2);
  const hHidden0 = cpu(hostPids);
  const eachHidden0 = hostPids.map((p) => cpu([p]));
  if (process.env.QN_BENCH_PROBE) {
    const seen = await host.execAsync(`
      const counts = {};
      const on = (e) => { const d = e.data || {}; const k = (d.tag || 'other') + ':' + (d.dir || '') + ':' + (d.op || d.event?.kind || ''); counts[k] = (counts[k] || 0) + 1; };
      addEventListener('message', on);
      await new Promise((r) => setTimeout(r, 3000));
      removeEventListener('message', on);
      return counts;`);
    console.error('messages in 3 s', JSON.stringify(seen));
  }
  if (process.env.QN_BENCH_PERF) {
    for (const p of hostPids.filter((p) => comm(p).startsWith('WebKitWeb')))
      execFileSync('perf', ['record', '-q', '-t', String(p), '-o', process.env.QN_BENCH_PERF, '--', 'sleep', '5'], { stdio: 'ignore' });
  }
  if (process.env.QN_BENCH_THREADS) {
    for (const p of hostPids.filter((p) => comm(p).startsWith('WebKitWeb')))
      console.error(execFileSync('top', ['-H', '-b', '-n', '2', '-d', '3', '-p', String(p)], { encoding: 'utf8' }).split('\n\n').slice(-1)[0].split('\n').slice(0, 14).join('\n'));
  }
  await sleep(WINDOW_S);
  const hostHiddenCpu = ((cpu(hostPids) - hHidden0) / WINDOW_S) * 100;
  if (process.env.QN_BENCH_BREAKDOWN)
    console.error(hostPids.map((p, i) => `${comm(p)}:${(((cpu([p]) - eachHidden0[i]) / WINDOW_S) * 100).toFixed(1)}%`).join('  '));

  const ratio = hostCpu / chromiumCpu;
  console.log(`call window:          ${WINDOW_S} s, one core = 100 %`);
  console.log(`host side CPU:        ${hostCpu.toFixed(1)} %   (host + its web processes, ${hostPids.length} processes)`);
  console.log(`host side, hidden:    ${hostHiddenCpu.toFixed(1)} %   (window closed to the tray, same call)`);
  console.log(`Chromium side CPU:    ${chromiumCpu.toFixed(1)} %   (the whole browser, ${chromiumPids.length} processes)`);
  console.log(`ratio host/Chromium:  ${ratio.toFixed(2)}   goal ≤ 1.00   ${ratio <= 1 ? 'within' : 'OVER'}`);
  console.log(
    `page→encoder delay:   median ${median(lat).toFixed(1)} ms, p95 ${pct(lat, 0.95).toFixed(1)} ms over ${lat.length} clicks   goal median ≤ 20 ms   ${median(lat) <= 20 ? 'within' : 'OVER'}   (from the click's sample, context clock)`,
  );
  console.log(
    `main thread→encoder:  median ${median(arrival).toFixed(1)} ms, p95 ${pct(arrival, 0.95).toFixed(1)} ms over ${arrival.length} clicks   (from the frame reaching the page's main thread)`,
  );
  await alice.close();
} catch (err) {
  console.error(err);
  status = 1;
} finally {
  host.stop();
  await browser.close();
  await service.stop();
  sound.stop();
}
process.exit(status);
