import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Browser, type BrowserContext, type Page } from '@playwright/test';

const root = fileURLToPath(new URL('../..', import.meta.url));
export const DEMO_PASSWORD = 'quillnest-demo';
export const mail = (name: string) => `${name}@quillnest.test`;
/** The origin compiled into the bundle for the desktop host. */
const COMPILED_ORIGIN = (process.env.QN_SERVICE_ORIGIN || 'http://127.0.0.1:8787').replace(/\/+$/, '');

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
    route.fulfill({ response: await route.fetch({ url: target }) });
  });
  return context;
}

interface Fixtures {
  service: Service;
  /** a second browser user, in its own context */
  secondPage: Page;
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
      await expect(page).toHaveURL(/\/friends$/);
    });
  },
});

export { expect };
