#!/usr/bin/env node
// 50 cut/restore cycles between Chromium and the local service through the fault proxy.
// After each one the client must be connected again with exactly one gateway socket open.
// The page's clock is driven by Playwright so backoff waits pass at once; only the network is real.
// Usage: node bench/gateway-reliability/run.mjs [path/to/client/dist]   (build first: make client)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const dist = resolve(process.argv[2] && existsSync(resolve(process.argv[2], 'index.html')) ? process.argv[2] : `${root}/client/dist`);
const CYCLES = Number(process.env.QN_CYCLES ?? 50);
const BUDGET_MS = 90_000;
if (!existsSync(`${dist}/index.html`)) {
  console.error(`bench/gateway-reliability: ${dist} has no index.html; build the client first (make client)`);
  process.exit(1);
}

const { chromium } = createRequire(`${root}/client/package.json`)('playwright-core');
const { startFaultProxy } = await import(`${root}/client/e2e/faultProxy.mjs`);

const service = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--control', '--dist', dist], {
  cwd: `${root}/devservice`,
  stdio: ['ignore', 'pipe', 'inherit'],
});
const serviceUrl = await new Promise((resolveUrl, reject) => {
  service.stdout.on('data', (d) => {
    const m = /listening on (http:\/\/\S+)/.exec(d.toString());
    if (m) resolveUrl(m[1]);
  });
  service.once('exit', (code) => reject(new Error(`devservice exited (${code})`)));
});
const control = async (path, body) => {
  const res = await fetch(`${serviceUrl}/__test/${path}`, body === undefined ? {} : { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  if (!res.ok) throw new Error(`control ${path}: ${res.status}`);
  return res.json();
};

const proxy = await startFaultProxy({ port: Number(new URL(serviceUrl).port) });
const browser = await chromium.launch({
  executablePath: process.env.QN_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});

const deadline = Date.now() + BUDGET_MS;
const within = async (what, check) => {
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

let failures = 0;
try {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
  const page = await context.newPage();
  await page.clock.install();
  const lost = page.getByRole('alert');
  const connected = async () => (await lost.count()) === 0;
  const oneSocket = async () => {
    const { connections } = await control('gateway');
    return JSON.stringify(connections) === '{"1":1}' && proxy.openWebSockets() === 1;
  };
  /** Runs the page clock forward until the client is back, as its backoff timers would. */
  const untilBack = async () => {
    await within('the reconnection', async () => {
      if ((await connected()) && (await oneSocket())) return true;
      await page.clock.runFor(500);
      return false;
    });
  };

  const t0 = Date.now();
  await page.goto(`${proxy.url}/login`);
  await page.getByLabel('Email').fill('alice@quillnest.test');
  await page.getByLabel('Mot de passe', { exact: true }).fill('quillnest-demo');
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.getByRole('img', { name: 'En ligne' }).waitFor();
  await untilBack();
  const firstConnectMs = Date.now() - t0;

  const faults = [
    ['reset', async () => proxy.setMode('reset'), async () => proxy.setMode('pass')],
    ['close 4000', async () => proxy.closeWebSockets(4000), async () => {}],
    ['close 1011 then slow link', async () => proxy.closeWebSockets(1011), async () => proxy.setMode({ delay: 30 })],
    ['refused by the service', async () => (await control('gateway/refuse', { status: 503 }), await control('gateway/drop', { code: 1012 })), async () => (proxy.setMode('pass'), await control('gateway/refuse', { status: null }))],
    ['black hole then reset', async () => proxy.setMode('blackhole'), async () => (proxy.resetAll(), proxy.setMode('pass'))],
  ];
  const cycleMs = [];
  for (let i = 0; i < CYCLES; i++) {
    const [name, cut, restore] = faults[i % faults.length];
    const start = Date.now();
    try {
      await cut();
      // A black hole is invisible to the client until the link resets.
      if (name !== 'black hole then reset') await within('the loss', async () => !(await connected()));
      await page.clock.runFor(200);
      await restore();
      await untilBack();
    } catch (err) {
      failures += 1;
      console.log(`cycle ${i + 1} (${name}): ${err.message}`);
      // The first failure says what the page and the service saw, so a rare one can be told apart.
      if (failures === 1) {
        const seen = { alerts: await lost.allTextContents(), gateway: (await control('gateway')).connections, proxied: proxy.openWebSockets(), url: page.url() };
        console.log(`  seen then: ${JSON.stringify(seen)}`);
      }
      proxy.setMode('pass');
      await control('gateway/refuse', { status: null });
    }
    cycleMs.push(Date.now() - start);
  }
  const sorted = [...cycleMs].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const total = cycleMs.reduce((a, b) => a + b, 0);
  console.log(`cycles: ${CYCLES}, failed: ${failures}, ended connected with one socket: ${failures === 0 && (await oneSocket()) ? 'yes' : 'no'}`);
  console.log(`first sign-in to connected: ${firstConnectMs} ms`);
  console.log(`cut to reconnected: median ${median} ms, slowest ${sorted.at(-1)} ms, all cycles ${total} ms`);
  console.log(`ratio median reconnection / first connection: ${(median / firstConnectMs).toFixed(2)}`);
} finally {
  await browser.close();
  await proxy.close();
  service.kill('SIGTERM');
}
process.exit(failures ? 1 : 0);
