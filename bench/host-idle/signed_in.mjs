// Idle CPU of the host signed in as alice on #général: window shown, then closed to the tray.
// The test build is driven to sign in (the release build cannot be automated); both are the same program.
// Prints one JSON line: {"shown": %, "hidden": %} of one core.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { signIn, startDesktop, startService } from '../../client/e2e-desktop/harness.mjs';

const PHASE_S = Number(process.env.QN_BENCH_IDLE_SECONDS || 30);
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

function tree(root) {
  const parent = new Map();
  for (const e of readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      parent.set(Number(e), Number(readFileSync(`/proc/${e}/stat`, 'utf8').split(')').pop().trim().split(/\s+/)[1]));
    } catch {
      /* gone */
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [p, pp] of parent) if (pp === out[i]) out.push(p);
  return out;
}

const cpu = (pids) =>
  pids.reduce((sum, p) => {
    try {
      const f = readFileSync(`/proc/${p}/stat`, 'utf8').split(')').pop().trim().split(/\s+/);
      return sum + Number(f[11]) + Number(f[12]);
    } catch {
      return sum;
    }
  }, 0) / TICKS;

const comm = (p) => {
  try {
    return readFileSync(`/proc/${p}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

const service = await startService();
const host = await startDesktop();
try {
  await signIn(host, 'alice');
  await host.clickFresh('css selector', 'a[href="/servers/1"]');
  await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
  await host.waitForPath('/servers/1/channels/7');
  await sleep(5);
  // The host and its WebKit processes, without the driver.
  const hostPids = () => tree(host.driver.pid).filter((p) => p !== host.driver.pid && comm(p) !== 'WebKitWebDriver');
  const phase = async () => {
    const pids = hostPids();
    const before = pids.map((p) => cpu([p]));
    await sleep(PHASE_S);
    const used = pids.map((p, i) => ((cpu([p]) - before[i]) / PHASE_S) * 100);
    // QN_BENCH_BREAKDOWN=1 tells which process spends it.
    if (process.env.QN_BENCH_BREAKDOWN) console.error(pids.map((p, i) => `${comm(p)}:${used[i].toFixed(2)}%`).join('  '));
    return used.reduce((a, b) => a + b, 0);
  };
  const shown = await phase();
  execFileSync('wmctrl', ['-c', 'Quillnest']);
  await sleep(1);
  const hidden = await phase();
  console.log(JSON.stringify({ shown, hidden }));
} finally {
  host.stop();
  await service.stop();
}
