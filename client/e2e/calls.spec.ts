import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { AUTOPLAY, FAKE_MEDIA, chromiumWith } from './chromium';
import { loudness } from './media';

test.use(chromiumWith(...FAKE_MEDIA, AUTOPLAY));

/** The conversation between the signed-in user of this page and the given user. */
async function openDm(page: Page, userId: string): Promise<string> {
  const res = await page.request.post(`/api/dms/${userId}`);
  expect(res.ok()).toBe(true);
  const body = (await res.json()) as { id?: string | number; dm_id?: string | number };
  const id = String(body.id ?? body.dm_id);
  await page.goto(`/dms/${id}`);
  return id;
}

const status = (page: Page) => page.getByRole('region', { name: 'Appel en cours' }).getByRole('status');

test('alice calls bob from their conversation: he accepts from the overlay, both hear each other, the hang-up ends it on both sides and the history lists it', async ({
  page,
  secondPage,
  signIn,
}) => {
  const errors: string[] = [];
  for (const p of [page, secondPage]) p.on('pageerror', (e) => errors.push(e.message));
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const dmId = await openDm(page, '2');
  await page.getByRole('button', { name: 'Démarrer un appel vocal' }).click();
  await expect(status(page)).toHaveText('Appel en cours...');

  const overlay = secondPage.getByRole('alertdialog', { name: 'Appel de alice' });
  await expect(overlay.getByText('Appel vocal entrant...')).toBeVisible();
  await overlay.getByRole('button', { name: 'Accepter' }).click();
  await expect(secondPage).toHaveURL(new RegExp(`/dms/${dmId}$`));
  await expect(status(page)).toHaveText(/^● Connecté — 0:\d\d$/, { timeout: 15_000 });
  await expect(status(secondPage)).toHaveText(/^● Connecté — 0:\d\d$/, { timeout: 15_000 });
  await expect.poll(() => loudness(page, 'audio[data-call-audio]'), { timeout: 15_000 }).toBeGreaterThan(0);
  await expect.poll(() => loudness(secondPage, 'audio[data-call-audio]'), { timeout: 15_000 }).toBeGreaterThan(0);

  await page.getByRole('region', { name: 'Appel en cours' }).getByRole('button', { name: 'Raccrocher' }).click();
  await expect(page.getByRole('region', { name: 'Appel en cours' })).toHaveCount(0);
  await expect(secondPage.getByRole('region', { name: 'Appel en cours' })).toHaveCount(0);
  await expect(secondPage.getByRole('button', { name: 'Démarrer un appel vocal' })).toBeVisible();

  await page.goto('/friends');
  await page.getByRole('tab', { name: /Appels/ }).click();
  await expect(page.getByText('Appels récents — 1')).toBeVisible();
  await expect(page.getByText(/Sortant · \d+:\d\d/)).toBeVisible();
  expect(errors).toEqual([]);
});

test('alice gives up while it rings: bob is told he missed her call', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await openDm(page, '2');
  await page.getByRole('button', { name: 'Démarrer un appel vidéo' }).click();
  await expect(secondPage.getByText('Appel vidéo entrant...')).toBeVisible();
  await page.getByRole('button', { name: "Terminer l'appel vidéo" }).click();
  await expect(secondPage.getByText('📵 Appel manqué de alice')).toBeVisible();
  await expect(secondPage.getByText('Appel vidéo entrant...')).toHaveCount(0);
});
