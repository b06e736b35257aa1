import { expect, test } from './fixtures';

test('first run shows the introduction once', async ({ browser, service }) => {
  const context = await browser.newContext({ baseURL: service.url });
  const page = await context.newPage();
  await page.goto('/login');
  await page.getByLabel('Email').fill('alice@quillnest.test');
  await page.getByLabel('Mot de passe', { exact: true }).fill('quillnest-demo');
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page.getByRole('dialog', { name: 'Bienvenue sur Quillnest' })).toBeVisible();
  await page.getByRole('button', { name: 'Passer' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole('main')).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await context.close();
});

test('zoom keys change the root size within bounds and survive a reload', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  const size = () => page.evaluate(() => document.documentElement.style.fontSize);
  for (let i = 0; i < 8; i++) await page.keyboard.press('Control+Equal');
  expect(await size()).toBe('150%');
  await page.keyboard.press('Control+Minus');
  expect(await size()).toBe('140%');
  await page.reload();
  await expect(page.getByRole('main')).toBeVisible();
  expect(await size()).toBe('140%');
});

test('the split pane opens on a channel, survives a reload and closes with Escape', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/servers/1/channels/7');
  await expect(page.getByRole('main')).toBeVisible();
  await page.keyboard.press('Control+Shift+S');
  await expect(page.getByRole('complementary', { name: 'Panneau split' })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('complementary', { name: 'Panneau split' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('complementary', { name: 'Panneau split' })).toHaveCount(0);
});

test('a service failure while loading settings leaves the app usable', async ({ page, service, signIn }) => {
  await service.control('faults', { path: '/user/settings', status: 500, error: 'Erreur interne' });
  await signIn(page, 'alice');
  await expect(page.getByRole('main')).toBeVisible();
  await expect(page.getByRole('alert')).toHaveCount(0);
});

test('a newer served version offers one persistent reload toast', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.route('**/version.json*', (route) => route.fulfill({ json: { version: '9.9.9' } }));
  const becomeVisible = () => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await becomeVisible();
  const toast = page.getByRole('button', { name: /Nouvelle version disponible — cliquer pour recharger/ });
  await expect(toast).toBeVisible();
  await becomeVisible();
  await expect(toast).toHaveCount(1);
  await page.getByRole('button', { name: 'Plus tard' }).click();
  await expect(toast).toHaveCount(0);
});
