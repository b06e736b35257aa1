import { spawn, type ChildProcess } from 'node:child_process';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { buildSettings } from '../../scripts/build-settings.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
/** The local service's WebSocket library, to carry the desktop page's gateway to this test's service. */
const NodeWebSocket = createRequire(`${root}/devservice/package.json`)('ws');
export const DEMO_PASSWORD = 'quillnest-demo';
export const mail = (name: string) => `${name}@quillnest.test`;
/** The origin compiled into the bundle for the desktop host. */
const COMPILED_ORIGIN = buildSettings().serviceOrigin;

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address() as { port: number };
      srv.close(() => resolve(port));
    });
  });
}

export interface Service {
  url: string;
  control: (path: string, body?: unknown) => Promise<unknown>;
  requests: () => Promise<{ method: string; path: string; status: number; auth: string }[]>;
}

async function startService(): Promise<{ service: Service; proc: ChildProcess }> {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const proc = spawn(
    process.execPath,
    ['--import', 'tsx', 'src/main.ts', '--port', String(port), '--control', '--dist', `${root}/client/dist`, '--cors-origin', url],
    { cwd: `${root}/devservice`, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let stderr = '';
  proc.stderr!.on('data', (d) => (stderr += d));
  await new Promise<void>((resolve, reject) => {
    proc.stdout!.on('data', (d: Buffer) => d.toString().includes('listening on') && resolve());
    proc.once('exit', (code) => reject(new Error(`devservice exited (${code}): ${stderr}`)));
  });
  const control = async (path: string, body?: unknown) => {
    const res = await fetch(`${url}/__test/${path}`, {
      method: body === undefined && path === 'requests' ? 'GET' : 'POST',
      headers: { 'content-type': 'application/json' },
      body: body === undefined && path === 'requests' ? undefined : JSON.stringify(body ?? {}),
    });
    if (!res.ok) throw new Error(`control ${path}: ${res.status} ${await res.text()}`);
    return res.json();
  };
  const requests = async () => ((await control('requests')) as { requests: Awaited<ReturnType<Service['requests']>> }).requests;
  return { service: { url, control, requests }, proc };
}

/** A page that behaves as inside the desktop host: bridge object present, service reached at its compiled origin. */
async function desktopContext(browser: Browser, service: Service): Promise<BrowserContext> {
  const context = await browser.newContext({ baseURL: service.url });
  await context.addInitScript(() => {
    (window as { __QUILLNEST__?: unknown }).__QUILLNEST__ = {};
    localStorage.setItem('qn_onboarding_done', 'true');
  });
  await context.route(`${COMPILED_ORIGIN}/**`, async (route) => {
    const target = service.url + route.request().url().slice(COMPILED_ORIGIN.length);
    try {
      await route.fulfill({ response: await route.fetch({ url: target }) });
    } catch {
      // The page went away while the answer was on its way (its response is disposed).
      await route.abort().catch(() => {});
    }
  });
  // The gateway too: the compiled origin's ws:// address leads to this test's service.
  const wsOrigin = COMPILED_ORIGIN.replace(/^http/, 'ws');
  await context.routeWebSocket(
    (url) => url.href.startsWith(`${wsOrigin}/`),
    (route) => {
      const upstream = new NodeWebSocket(service.url.replace(/^http/, 'ws') + route.url().slice(wsOrigin.length));
      const early: string[] = [];
      upstream.on('open', () => early.splice(0).forEach((m) => upstream.send(m)));
      upstream.on('message', (data: Buffer, binary: boolean) => route.send(binary ? data : data.toString()));
      upstream.on('close', (code: number) => route.close({ code: code === 1005 || code === 1006 ? 1011 : code }));
      upstream.on('error', () => route.close({ code: 1011 }));
      route.onMessage((m) => (upstream.readyState === 1 ? upstream.send(m) : early.push(String(m))));
      route.onClose(() => upstream.close());
    },
  );
  return context;
}

/**
 * Waits until no service call has been in flight for `quietMs`. The network as a whole is never idle
 * (the animated favicon swaps its image four times a second), so only calls to the service count.
 */
export async function serviceQuiet(page: Page, quietMs = 500, timeoutMs = 30_000) {
  const inFlight = new Set<unknown>();
  let last = Date.now();
  const isService = (url: string) => /\/api\//.test(url);
  const start = (r: { url(): string }) => {
    if (!isService(r.url())) return;
    inFlight.add(r);
    last = Date.now();
  };
  const end = (r: { url(): string }) => {
    if (!inFlight.delete(r) && !isService(r.url())) return;
    last = Date.now();
  };
  page.on('request', start);
  page.on('requestfinished', end);
  page.on('requestfailed', end);
  try {
    const deadline = Date.now() + timeoutMs;
    while (inFlight.size > 0 || Date.now() - last < quietMs) {
      if (Date.now() > deadline) throw new Error('the service calls never settled');
      await page.waitForTimeout(100);
    }
  } finally {
    page.off('request', start);
    page.off('requestfinished', end);
    page.off('requestfailed', end);
  }
}

/** Serial of the user's newest open gateway connection (0 without one). */
export async function gatewaySerial(service: Service, userId: string): Promise<number> {
  const res = await fetch(`${service.url}/__test/gateway`);
  const { latest } = (await res.json()) as { latest: Record<string, { serial: number; channels: string[] }> };
  return latest[userId]?.serial ?? 0;
}

/**
 * Waits until the user has a gateway connection opened after `since`, so that an event sent from now on
 * reaches the page (after a reload, the old socket may still be open for a moment).
 */
export async function gatewayOpenSince(service: Service, userId: string, since: number) {
  await expect.poll(() => gatewaySerial(service, userId)).toBeGreaterThan(since);
}

/** Signed in, gateway open and the first loads done, so no renewal is in flight when a test starts. */
export async function settled(page: Page) {
  // the user bar's own dot: friend rows may show others online
  await expect(page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('img', { name: 'En ligne' })).toBeVisible();
  await serviceQuiet(page);
}

interface Fixtures {
  service: Service;
  /** a second browser user, in its own context */
  secondPage: Page;
  /** a third browser user, in its own context */
  thirdPage: Page;
  /** a page in desktop-host mode */
  desktopPage: Page;
  signIn: (page: Page, name: string) => Promise<void>;
}

export const test = base.extend<Fixtures, { workerService: Service }>({
  workerService: [
    async ({}, use) => {
      const { service, proc } = await startService();
      await use(service);
      proc.kill('SIGTERM');
    },
    { scope: 'worker' },
  ],
  service: async ({ workerService }, use) => {
    await workerService.control('reset');
    await use(workerService);
  },
  baseURL: async ({ service }, use) => use(service.url),
  context: async ({ context }, use) => {
    await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
    await use(context);
  },
  secondPage: async ({ browser, service }, use) => {
    const context = await browser.newContext({ baseURL: service.url });
    await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
    await use(await context.newPage());
    await context.close();
  },
  thirdPage: async ({ browser, service }, use) => {
    const context = await browser.newContext({ baseURL: service.url });
    await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
    await use(await context.newPage());
    await context.close();
  },
  desktopPage: async ({ browser, service }, use) => {
    const context = await desktopContext(browser, service);
    await use(await context.newPage());
    await context.close();
  },
  signIn: async ({}, use) => {
    await use(async (page, name) => {
      await page.goto('/login');
      await page.getByLabel('Email').fill(mail(name));
      await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
      await page.getByRole('button', { name: 'Se connecter' }).click();
      // carol has a second factor: her demo backup code (one use; the service is reset for each test)
      if (name === 'carol') {
        await page.getByLabel('Code 2FA ou code de secours').fill('a1b2-c3d4');
        await page.getByRole('button', { name: 'Valider le code' }).click();
      }
      await expect(page).toHaveURL(/\/friends$/);
      await settled(page);
    });
  },
});

export { expect };
