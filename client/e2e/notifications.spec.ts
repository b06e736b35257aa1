import { expect, gatewayOpenSince, gatewaySerial, test } from './fixtures';
import { recordNotifications } from './fakeNotifications';

test.describe.configure({ timeout: 120_000 });

const ANNONCES = '/servers/1/channels/8';
const channelRow = (page: import('@playwright/test').Page, name: string) =>
  page.locator('.qn-channel-row, li', { has: page.locator('.qn-channel-name', { hasText: new RegExp(`^${name}$`) }) }).first();

test('a mention elsewhere counts on the channel and the title, lists in the panel and clears when opened', async ({
  page,
  secondPage,
  service,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const since = await gatewaySerial(service, '1');
  await page.goto(ANNONCES);
  await expect(page.locator('.qn-channel-name', { hasText: /^général$/ })).toBeVisible();
  // bob's message must not race alice's new gateway connection
  await gatewayOpenSince(service, '1', since);

  const sent = await secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, {
    data: { content: 'hé @alice, regarde **ça**' },
  });
  expect(sent.ok()).toBe(true);

  await expect(channelRow(page, 'général').locator('.qn-channel-badge')).toHaveText('1', { timeout: 15_000 });
  await expect(page).toHaveTitle(/^\(1\) /);

  await page.getByRole('button', { name: 'Mentions (1)' }).click();
  const panel = page.getByRole('region', { name: 'Mentions récentes' });
  await panel.getByRole('button', { name: /hé @alice, regarde \*\*ça\*\*/ }).click();
  await expect(page).toHaveURL(/\/servers\/1\/channels\/7\?highlight=/);
  await expect(page).not.toHaveTitle(/^\(\d+\)/, { timeout: 15_000 });
  await expect(channelRow(page, 'général').locator('.qn-channel-badge')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Mentions (0)' })).toBeVisible({ timeout: 15_000 });
});

test('without the focus a mention becomes a system notification, and no cue plays when sounds are off', async ({
  page,
  secondPage,
  service,
  signIn,
}) => {
  await page.addInitScript(() => localStorage.setItem('audio_notif_enabled', 'false'));
  await recordNotifications(page);
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  // The unread reloads of the page load and of the gateway open are answered by the service at once but
  // reach the page only after bob's first message has been counted live: the order in which a stale
  // answer once set the badge back.
  const held: (() => Promise<void>)[] = [];
  let holding = true;
  await page.route('**/api/unread', async (route) => {
    if (!holding) return route.continue();
    const response = await route.fetch();
    held.push(() => route.fulfill({ response }));
  });
  const since = await gatewaySerial(service, '1');
  await page.goto(ANNONCES);
  await expect(page.locator('.qn-channel-name', { hasText: /^général$/ })).toBeVisible();
  // bob's message must not race alice's new gateway connection
  await gatewayOpenSince(service, '1', since);
  await expect.poll(() => held.length).toBe(2);

  await secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content: '@alice tu es là ?' } });
  await expect.poll(() => page.evaluate(() => (window as unknown as { __notes: unknown[] }).__notes), { timeout: 15_000 }).toEqual([
    { title: 'bob', body: '@alice tu es là ?' },
  ]);
  await expect(channelRow(page, 'général').locator('.qn-channel-badge')).toHaveText('1');
  holding = false;
  for (const release of held) await release();
  await secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content: 'un message ordinaire' } });
  await expect(channelRow(page, 'général').locator('.qn-channel-badge')).toHaveText('2', { timeout: 15_000 });
  expect(await page.evaluate(() => (window as unknown as { __audio: number }).__audio)).toBe(0);
});
