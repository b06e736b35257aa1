import type { Page } from '@playwright/test';
import { DEMO_PASSWORD, expect, mail, test } from './fixtures';
import { startFaultProxy, type FaultProxy } from './faultProxy.mjs';

let proxy: FaultProxy;

test.beforeEach(async ({ service }) => {
  proxy = await startFaultProxy({ port: Number(new URL(service.url).port) });
});
test.afterEach(async () => {
  await proxy.close();
});

/** Signs in through the proxy, so the page, the API and the gateway all cross it. */
async function signInThroughProxy(page: Page, name: string) {
  await page.goto(`${proxy.url}/login`);
  await page.getByLabel('Email').fill(mail(name));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page).toHaveURL(/\/friends$/);
  await expect(page.getByRole('img', { name: 'En ligne' })).toBeVisible();
}

const unreadLoads = async (requests: () => Promise<{ method: string; path: string }[]>) =>
  (await requests()).filter((r) => r.method === 'GET' && r.path === '/unread').length;

test('banners follow a cut and a restore; the client reconnects within the backoff bound and resynchronises', async ({ page, service }) => {
  await signInThroughProxy(page, 'alice');
  const lost = page.getByRole('alert').filter({ hasText: 'Connexion perdue — reconnexion en cours…' });
  const offline = page.getByRole('status').filter({ hasText: 'Reconnexion à Quillnest...' });
  await expect(lost).toHaveCount(0);
  const loadsBefore = await unreadLoads(service.requests);

  proxy.setMode('reset');
  await expect(lost).toBeVisible();
  await expect(offline).toBeVisible();

  proxy.setMode('pass');
  // Attempts after the cut come about 1, 2 and 4 s apart (+20 %): the next one is at most 4.8 s away.
  await expect(lost).toHaveCount(0, { timeout: 6_000 });
  await expect(offline).toHaveCount(0);
  await expect.poll(() => unreadLoads(service.requests)).toBeGreaterThan(loadsBefore);
});

test('a close code from the network and a refused reconnection still end connected with one socket', async ({ page, service }) => {
  await signInThroughProxy(page, 'alice');
  await service.control('gateway/refuse', { status: 503 });
  expect(proxy.closeWebSockets(4000)).toBe(1);
  await expect(page.getByRole('alert')).toHaveText('Connexion perdue — reconnexion en cours…');
  await service.control('gateway/refuse', { status: null });
  await expect(page.getByRole('alert')).toHaveCount(0, { timeout: 10_000 });
  await expect.poll(() => proxy.openWebSockets()).toBe(1);
});

test('MEMBER_BANNED pushed by the service lands the user on / with the toast', async ({ page, service }) => {
  await signInThroughProxy(page, 'alice');
  await service.control('gateway/push', { user_id: '1', event: { type: 'MEMBER_BANNED', server_id: '1' } });
  await expect(page.getByText('Vous avez été banni du serveur')).toBeVisible();
  await expect(page).toHaveURL(`${proxy.url}/`);
});
