import { expect, test } from './fixtures';

test('alice creates a server and a channel; bob sees a new Café channel appear live', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await page.getByRole('button', { name: 'Créer un serveur' }).click();
  await page.getByRole('button', { name: /Créer depuis zéro/ }).click();
  await page.getByLabel('Nom du serveur').fill('Atelier');
  await page.getByRole('button', { name: 'Créer', exact: true }).click();
  await expect(page.getByText('Serveur créé !')).toBeVisible();
  await expect(page.getByRole('link', { name: 'Atelier' })).toBeVisible();

  await secondPage.getByRole('link', { name: 'Quillnest Café' }).click();
  await expect(secondPage.getByRole('button', { name: 'général', exact: true })).toBeVisible();

  await page.getByRole('link', { name: 'Quillnest Café' }).click();
  await page.getByRole('button', { name: 'Créer un canal dans Général' }).click();
  await page.getByLabel('Nom du canal').fill('détente');
  await page.getByRole('button', { name: 'Créer le canal' }).click();
  await expect(page.getByText('Canal #détente créé !')).toBeVisible();
  await expect(secondPage.getByRole('button', { name: 'détente', exact: true })).toBeVisible();
});

test('bob joins a server through an invite link', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  const created = await page.request.post('/api/servers', { data: { name: 'Club privé' } });
  const { id } = await created.json();
  const invite = await page.request.post(`/api/servers/${id}/invites`, { data: {} });
  const { code } = await invite.json();

  await signIn(secondPage, 'bob');
  await secondPage.goto(`/invite/${code}`);
  await expect(secondPage.getByText('Tu as été invité(e) à rejoindre')).toBeVisible();
  await expect(secondPage.getByText('1 membre(s)')).toBeVisible();
  await secondPage.getByRole('button', { name: "Accepter l'invitation" }).click();
  await expect(secondPage.getByRole('heading', { name: 'Bienvenue sur Club privé !' })).toBeVisible();
  await expect(secondPage).toHaveURL(new RegExp(`/servers/${id}$`));
  await expect(secondPage.getByRole('link', { name: 'Club privé' })).toBeVisible();
});

test('a channel reordered by drag keeps its place after a reload', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.getByRole('link', { name: 'Quillnest Café' }).click();
  const category = page.getByRole('region', { name: 'Général', exact: true });
  const names = () => category.getByRole('listitem').allInnerTexts();
  await expect(page.getByRole('button', { name: 'entraide' })).toBeVisible();
  await category.getByRole('listitem').filter({ hasText: 'entraide' }).dragTo(category.getByRole('listitem').filter({ hasText: 'général' }));
  await expect.poll(async () => (await names()).map((t) => t.trim())).toEqual(['entraide', 'général', 'annonces', 'Salon vocal']);
  await page.reload();
  await expect(page.getByRole('button', { name: 'entraide' })).toBeVisible();
  expect((await names()).map((t) => t.trim())).toEqual(['entraide', 'général', 'annonces', 'Salon vocal']);
});
