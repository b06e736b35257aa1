import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const FORUM = '/servers/1/channels/9';
/** A 1×1 PNG. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

test('forum: carol’s post with a typed tag, a live inline image, pinning refused then done, deletion while open, reload on ?post=', async ({ page, secondPage, thirdPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const carol = thirdPage;
  await signIn(carol, 'carol');
  await page.goto(FORUM);
  await expect(page.getByRole('button', { name: 'Comment activer la 2FA ?' })).toBeVisible();

  // carol writes a post with a typed tag (the channel offers none)
  await secondPage.goto(FORUM);
  await carol.goto(FORUM);
  await carol.getByRole('button', { name: 'Nouveau post' }).click();
  const dialog = carol.getByRole('dialog', { name: 'Nouveau post' });
  await dialog.getByLabel('Titre *').fill('Souci de connexion');
  await dialog.getByLabel('Contenu').fill('Je suis déconnecté sans cesse.');
  await dialog.getByLabel('Ajouter un tag').fill('  Bug Report ');
  await dialog.getByLabel('Ajouter un tag').press('Enter');
  await expect(dialog.getByRole('button', { name: 'Retirer le tag bug-report' })).toBeVisible();
  await dialog.getByRole('button', { name: 'Publier' }).click();
  await expect(carol.getByText('Post créé !')).toBeVisible();
  await expect(page.getByRole('button', { name: '#bug-report' })).toBeVisible();

  // alice answers with an inline PNG; carol, in the post, sees it live
  await carol.getByRole('button', { name: 'Souci de connexion' }).click();
  await page.getByRole('button', { name: 'Souci de connexion' }).click();
  await expect(page).toHaveURL(/\?post=/);
  await page.locator('input[type=file]').setInputFiles({ name: 'capture.png', mimeType: 'image/png', buffer: PNG });
  const reply = page.getByRole('textbox', { name: 'Écrire une réponse' });
  await expect(reply).toHaveValue(/^\/uploads\/[\w-]+\.png$/);
  await reply.press('Shift+Enter');
  await reply.pressSequentially('Essaie ceci');
  await reply.press('Enter');
  await expect(page.getByText('Réponse ajoutée !')).toBeVisible();
  const live = carol.getByRole('region', { name: 'Réponses' }).locator('img.qn-inline-image');
  await expect(live).toBeVisible();
  await expect.poll(() => live.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1);

  // bob may not pin
  await secondPage.getByRole('button', { name: 'Souci de connexion' }).click();
  await secondPage.getByRole('button', { name: 'Épingler' }).click();
  await expect(secondPage.getByText('Permission refusée')).toBeVisible();

  // alice pins the welcome post: it comes first
  await page.getByRole('button', { name: 'Retour' }).click();
  await page.getByRole('button', { name: 'Bienvenue sur le forum' }).click();
  await page.getByRole('button', { name: 'Épingler' }).click();
  await expect(page.getByText('Post épinglé')).toBeVisible();
  await page.getByRole('button', { name: 'Retour' }).click();
  await expect(page.locator('.qn-forum-open').first()).toContainText('Bienvenue sur le forum');

  // a reload with ?post= reopens it
  await page.getByRole('button', { name: 'Souci de connexion' }).click();
  await page.reload();
  await expect(page.getByRole('article', { name: 'Souci de connexion' })).toBeVisible();
  await page.getByRole('button', { name: 'Retour' }).click();

  // bob has carol's post open when she deletes it: he is back on the list
  await expect(secondPage.getByRole('article', { name: 'Souci de connexion' })).toBeVisible();
  await carol.getByRole('button', { name: 'Supprimer le post' }).click();
  await carol.getByRole('alertdialog').getByRole('button', { name: 'Supprimer' }).click();
  await expect(carol.getByText('Post supprimé')).toBeVisible();
  await expect(secondPage.getByRole('searchbox', { name: 'Rechercher un post' })).toBeVisible();
  await expect(secondPage).not.toHaveURL(/\?post=/);
  await expect(secondPage.getByRole('button', { name: 'Souci de connexion' })).toHaveCount(0);
});
