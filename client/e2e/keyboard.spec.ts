import type { Page } from '@playwright/test';
import { expect, gatewayOpenSince, gatewaySerial, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const ANNONCES = '/servers/1/channels/8';
const GENERAL = /\/servers\/1\/channels\/7$/;
const badge = (page: Page, name: string) =>
  page.locator('.qn-channel-row, li', { has: page.locator('.qn-channel-name', { hasText: new RegExp(`^${name}$`) }) }).first().locator('.qn-channel-badge');
const blur = (page: Page) => page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());

test('the quick switcher and the palette reach channels by name', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  // the server's channels come from its cached detail, so start inside it
  await page.goto('/servers/1/channels/7');
  await expect(page.locator('.qn-channel-name', { hasText: /^entraide$/ })).toBeVisible();
  await page.keyboard.press('Control+Shift+K');
  const switcher = page.getByRole('dialog', { name: 'Navigation rapide' });
  await switcher.getByRole('textbox').fill('entr');
  await expect(switcher.getByRole('option', { name: /entraide/ })).toBeVisible();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(/\/servers\/1\/channels\/9$/);
  await expect(switcher).toHaveCount(0);

  await blur(page);
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Palette de commandes' });
  await expect(palette.getByRole('textbox')).toBeFocused();
  await palette.getByRole('textbox').fill('anno');
  await palette.getByRole('option', { name: /#annonces/ }).click();
  await expect(page).toHaveURL(/\/servers\/1\/channels\/8$/);
  await expect(palette).toHaveCount(0);
});

test('"?" in the switcher finds a word bob just posted, but nothing from a server alice is not in', async ({ page, secondPage, thirdPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  const posted = await secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content: 'le mot zanzibar du jour' } });
  expect(posted.ok()).toBe(true);
  const servers = (await (await thirdPage.request.get(`${service.url}/api/servers`)).json()) as { id: string; name: string }[];
  const club = servers.find((s) => s.name === 'Club Lecture');
  expect(club).toBeTruthy();
  const detail = (await (await thirdPage.request.get(`${service.url}/api/servers/${club!.id}`)).json()) as { channels: { id: string; name: string }[] };
  const livres = detail.channels.find((c) => c.name === 'livres')!;
  const secret = await thirdPage.request.post(`${service.url}/api/servers/${club!.id}/channels/${livres.id}/messages`, { data: { content: 'le mot zanzibar secret du club' } });
  expect(secret.ok()).toBe(true);

  await page.goto('/friends');
  await expect(page.getByRole('button', { name: 'Recherche rapide (Ctrl+K)' })).toBeVisible();
  await page.keyboard.press('Control+Shift+K');
  const box = page.getByRole('dialog', { name: /Navigation rapide|Recherche globale/ });
  await box.getByRole('textbox').fill('?zanzibar');
  const found = box.getByRole('option', { name: /zanzibar/ });
  await expect(found).toHaveCount(1);
  await expect(found).toContainText('le mot zanzibar du jour');
  await expect(box).not.toContainText('secret du club');
  await found.click();
  await expect(page).toHaveURL(GENERAL);
});

test('everything read from the palette and from Ctrl+Shift+A; Alt+↓ reaches the unread channel', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const since = await gatewaySerial(service, '1');
  await page.goto(ANNONCES);
  await expect(page.locator('.qn-channel-name', { hasText: /^général$/ })).toBeVisible();
  await gatewayOpenSince(service, '1', since);
  const post = async (content: string) => {
    const sent = await secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content } });
    expect(sent.ok()).toBe(true);
    await expect(badge(page, 'général')).toBeVisible({ timeout: 15_000 });
  };

  await post('premier');
  await blur(page);
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Palette de commandes' });
  // bob's next message must reach the service after the read mark, not race it
  const marked = () => page.waitForResponse((r) => r.url().endsWith('/api/unread/mark-all'));
  let done = marked();
  await palette.getByRole('option', { name: 'Tout marquer comme lu' }).click();
  await done;
  await expect(page.getByText('Tout est marqué comme lu')).toBeVisible();
  await expect(badge(page, 'général')).toHaveCount(0);
  await expect(palette).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(palette).toHaveCount(0);

  await post('deuxième');
  await blur(page);
  done = marked();
  await page.keyboard.press('Control+Shift+A');
  await done;
  await expect(page.getByText('Tout marqué comme lu')).toBeVisible();
  await expect(badge(page, 'général')).toHaveCount(0);

  await post('troisième');
  await blur(page);
  await page.keyboard.press('Alt+ArrowDown');
  await expect(page).toHaveURL(GENERAL);
});

test('"?" opens the shortcuts panel and Escape closes it without leaving the page', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(ANNONCES);
  await expect(page.locator('.qn-channel-name', { hasText: /^général$/ })).toBeVisible();
  await blur(page);
  await page.keyboard.press('?');
  const panel = page.getByRole('dialog', { name: 'Raccourcis clavier' });
  await expect(panel.getByRole('region', { name: 'Vocal' })).toContainText('Couper / Réactiver le micro');
  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
  await expect(page).toHaveURL(/\/servers\/1\/channels\/8$/);
});
