import type { Page } from '@playwright/test';
import { DEMO_PASSWORD, expect, mail, settled, test } from './fixtures';

// Chromium's fake camera and microphone, and an automatic yes to their prompts.
test.use({
  launchOptions: {
    executablePath: process.env.QN_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      '--autoplay-policy=no-user-gesture-required',
    ],
  },
});

const SALON = '/servers/1/channels/10';

/** carol has a second factor: her backup code (one use, and the service is reset for every test). */
async function signInCarol(page: Page) {
  await page.goto('/login');
  await page.getByLabel('Email').fill(mail('carol'));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.getByLabel('Code 2FA ou code de secours').fill('a1b2-c3d4');
  await page.getByRole('button', { name: 'Valider le code' }).click();
  await expect(page).toHaveURL(/\/friends$/);
  await settled(page);
}

async function join(page: Page) {
  await page.goto(SALON);
  await page.getByRole('button', { name: 'Rejoindre le vocal' }).click();
  await expect(page.getByRole('toolbar', { name: 'Contrôles vocaux' })).toBeVisible();
}

const tile = (page: Page, name: string) => page.locator(`figure[data-kind="camera"][aria-label="${name}"]`);

test('three in Salon vocal: a reaction floats on every page, a raised hand shows on the others with a toast, layouts rearrange the tiles', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
}) => {
  const errors: string[] = [];
  for (const p of [page, secondPage, thirdPage]) p.on('pageerror', (e) => errors.push(e.message));
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signInCarol(thirdPage);
  for (const p of [page, secondPage, thirdPage]) await join(p);
  await expect(tile(page, 'carol')).toBeVisible();
  await expect(tile(thirdPage, 'bob')).toBeVisible();

  await page.getByRole('button', { name: 'Envoyer une réaction' }).click();
  await page.getByRole('menuitem', { name: '🎉' }).click();
  for (const p of [page, secondPage, thirdPage]) await expect(p.locator('[data-reaction="🎉"]')).toHaveCount(1);

  await secondPage.getByRole('button', { name: 'Lever/baisser la main' }).click();
  for (const p of [page, thirdPage]) {
    await expect(p.getByText('✋ bob a levé la main')).toBeVisible();
    await expect(tile(p, 'bob').getByLabel('Main levée')).toBeVisible();
  }
  await expect(secondPage.getByText('✋ bob a levé la main')).toHaveCount(0);
  await secondPage.getByRole('button', { name: 'Lever/baisser la main' }).click();
  await expect(tile(page, 'bob').getByLabel('Main levée')).toHaveCount(0);

  // Presentation without a shared screen says so; spotlight puts the chosen tile large.
  await page.getByRole('button', { name: 'Présentation' }).click();
  await expect(page.getByText("Aucun partage d'écran actif")).toBeVisible();
  await page.getByRole('button', { name: 'Spotlight' }).click();
  await expect(page.locator('.qn-voice-large figure')).toHaveAttribute('data-key', '1-cam');
  await page.locator('figure[title="Mettre en avant carol"]').click();
  await expect(page.locator('.qn-voice-large figure')).toHaveAttribute('data-key', '3-cam');
  expect(errors).toEqual([]);
});
