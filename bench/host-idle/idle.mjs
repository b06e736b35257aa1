// CPU use of a running host's own processes (the host and its WebKit processes, not the driver), shared by
// the signed-in idle phase and the soak's idle check.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

export function tree(root) {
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

export const cpu = (pids) =>
  pids.reduce((sum, p) => {
    try {
      const f = readFileSync(`/proc/${p}/stat`, 'utf8').split(')').pop().trim().split(/\s+/);
      return sum + Number(f[11]) + Number(f[12]);
    } catch {
      return sum;
    }
  }, 0) / TICKS;

export const comm = (p) => {
  try {
    return readFileSync(`/proc/${p}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

export const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

/** The host started by WebDriver and its WebKit processes, without the driver. */
export const hostPids = (host) => tree(host.driver.pid).filter((p) => p !== host.driver.pid && comm(p) !== 'WebKitWebDriver');

/** CPU % of one core the host uses over `seconds`. */
export async function idlePhase(host, seconds) {
  const pids = hostPids(host);
  const before = pids.map((p) => cpu([p]));
  await sleep(seconds);
  const used = pids.map((p, i) => ((cpu([p]) - before[i]) / seconds) * 100);
  // QN_BENCH_BREAKDOWN=1 tells which process spends it.
  if (process.env.QN_BENCH_BREAKDOWN) console.error(pids.map((p, i) => `${comm(p)}:${used[i].toFixed(2)}%`).join('  '));
  return used.reduce((a, b) => a + b, 0);
}

/** Shown on the current page, then closed to the tray: `{ shown, hidden }` in % of one core. */
export async function idleShownHidden(host, seconds) {
  const shown = await idlePhase(host, seconds);
  execFileSync('wmctrl', ['-c', 'Quillnest']);
  await sleep(1);
  const hidden = await idlePhase(host, seconds);
  return { shown, hidden };
}
