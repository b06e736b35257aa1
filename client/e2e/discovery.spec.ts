import { expect, test } from './fixtures';

test('bob joins Club Lecture from the discovery page; carol and alice see it in their activity', async ({ page, secondPage, thirdPage, signIn }) => {
  await signIn(secondPage, 'bob');
  await secondPage.goto('/discovery');
  const club = secondPage.getByRole('listitem', { name: 'Club Lecture' });
  await expect(club.getByText('livres', { exact: true })).toBeVisible();
  await club.getByRole('button', { name: 'Rejoindre' }).click();
  await expect(secondPage.getByText('Vous avez rejoint Club Lecture !')).toBeVisible();
  await expect(secondPage.getByRole('textbox', { name: 'Message dans #livres' })).toBeVisible();
  await expect(secondPage.getByRole('link', { name: 'Club Lecture' })).toBeVisible();

  await signIn(thirdPage, 'carol');
  await thirdPage.goto('/activity');
  await expect(thirdPage.getByText('@bob a rejoint Club Lecture', { exact: true })).toBeVisible();

  await signIn(page, 'alice');
  await page.goto('/activity');
  await expect(page.getByText('@bob (ami) a rejoint Club Lecture', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Serveurs', exact: true }).click();
  await expect(page.getByText('Aucune activité pour ce filtre')).toBeVisible();

  // the user bar's side panel: loaded on the first toggle, drawn over the page, closed by its button
  await page.getByRole('button', { name: 'Activité récente' }).click();
  const panel = page.getByRole('complementary', { name: 'Activité récente' });
  await expect(panel.getByRole('button', { name: 'Mentions' })).toBeVisible();
  await expect(panel.locator('[aria-busy="true"]')).toHaveCount(0);
  await panel.getByRole('button', { name: 'Fermer' }).click();
  await expect(panel).toHaveCount(0);
});

test("alice opens bob's profile from the members panel, then her own", async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.getByRole('link', { name: 'Quillnest Café' }).click();
  // wide windows show the members beside the messages from the start
  await expect(page.getByRole('button', { name: 'Liste des membres' })).toHaveAttribute('aria-pressed', 'true');
  const members = page.getByRole('complementary', { name: 'Membres' });
  await members.getByRole('listitem').filter({ hasText: 'bob' }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Voir le profil' }).click();
  await expect(page).toHaveURL(/\/users\/2$/);
  const mutual = page.getByRole('region', { name: 'Serveurs en commun' });
  await expect(mutual.getByText('Quillnest Café')).toBeVisible();
  await expect(mutual.getByText('Modérateur')).toBeVisible();
  await page.getByRole('button', { name: 'Message', exact: true }).click();
  await expect(page).toHaveURL(/\/dms\/[^/]+$/);
  await expect(page.getByRole('textbox', { name: 'Message @bob' })).toBeVisible();

  await page.goto('/users/1');
  await expect(page.getByRole('heading', { name: /alice/ })).toBeVisible();
  await expect(page.getByText('Membre depuis')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Message', exact: true })).toHaveCount(0);
  await expect(page.getByText('Serveurs en commun')).toHaveCount(0);
});

test('the admin dashboard opens for alice and is refused to bob', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await page.getByRole('link', { name: 'Dashboard Admin' }).click();
  await expect(page.getByRole('heading', { name: 'Dashboard Admin' })).toBeVisible();
  await expect(page.getByText('Utilisateurs', { exact: true })).toBeVisible();
  await expect(page.locator('.qn-admin-bar')).toHaveCount(7);

  await signIn(secondPage, 'bob');
  await secondPage.getByRole('link', { name: 'Dashboard Admin' }).click();
  await expect(secondPage.getByText('Accès refusé ou erreur')).toBeVisible();
  await expect(secondPage.getByRole('button', { name: '← Retour' })).toBeVisible();
});
