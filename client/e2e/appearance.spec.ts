import type { Page, Request } from '@playwright/test';
import { expect, test } from './fixtures';

const settingsWrites = (page: Page) => {
  const bodies: string[] = [];
  page.on('request', (r: Request) => {
    if (r.method() === 'PUT' && new URL(r.url()).pathname.endsWith('/user/settings')) bodies.push(r.postData() ?? '');
  });
  return bodies;
};

test('a theme applies at once, survives a reload and is never sent to the service', async ({ page, signIn }) => {
  const puts = settingsWrites(page);
  await signIn(page, 'alice');
  await page.goto('/settings?section=appearance');
  await page.getByRole('button', { name: 'Nord' }).click();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'nord');
  // the palette really paints the page: Nord's first background
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(46, 52, 64)');

  await page.getByRole('button', { name: "Sauvegarder l'apparence" }).click();
  await expect(page.getByText('Apparence sauvegardée')).toBeVisible();

  await page.reload();
  await expect(page.getByRole('button', { name: 'Nord' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'nord');
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(46, 52, 64)');

  expect(puts).toHaveLength(1);
  expect(JSON.parse(puts[0]!)).toHaveProperty('font_size_px');
  expect(puts.join('\n').toLowerCase()).not.toContain('nord');
});

test('the 12-hour format changes the times of the open message list without a reload', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/servers/1/channels/7');
  // each message is labelled with its author and full timestamp
  const first = page.getByRole('main').getByRole('article').first();
  await expect(first).toHaveAccessibleName(/, .*\d{2}:\d{2}$/);
  await page.evaluate(() => ((window as { qnMarker?: boolean }).qnMarker = true));

  await page.getByRole('link', { name: 'Paramètres' }).first().click();
  await page.getByRole('navigation', { name: 'Paramètres' }).getByRole('button', { name: 'Texte & Affichage' }).click();
  await page.getByRole('radio', { name: '12 heures (2:30 PM)' }).check();
  await page.getByRole('button', { name: 'Sauvegarder', exact: true }).click();
  await expect(page.getByText('Sauvegardé', { exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'Fermer les paramètres' }).click();
  await expect(page).toHaveURL(/\/servers\/1\/channels\/7$/);
  await expect(first).toHaveAccessibleName(/, .*\d{2}:\d{2} [AP]M$/i);
  expect(await page.evaluate(() => (window as { qnMarker?: boolean }).qnMarker)).toBe(true);
});
