import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';

test('the demo thread from bob’s message: live replies and typing, a thread made from the list, archiving', async ({ page, secondPage, thirdPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  await page.goto(GENERAL);
  const log = page.getByRole('log', { name: 'Historique des messages' });
  const parent = log.locator('[data-msg-row]', { hasText: 'Qui veut tester la nouvelle version ?' });
  // the list may still move under the pointer (late poll card, follow-the-end), taking the hover bar away
  await expect(async () => {
    await parent.hover();
    await parent.getByRole('button', { name: 'Ouvrir thread' }).click({ timeout: 2_000 });
  }).toPass({ timeout: 30_000 });
  const panel = page.getByRole('complementary', { name: 'Fil de discussion' });
  await expect(panel.getByRole('heading', { name: 'Tests de la version' })).toBeVisible();
  await expect(panel.getByRole('article')).toHaveCount(3);

  // bob and carol open it from the list and answer
  for (const [p, text] of [
    [secondPage, 'Je teste aussi'],
    [thirdPage, 'Ça marche chez moi'],
  ] as const) {
    await p.goto(GENERAL);
    await p.getByRole('button', { name: 'Fils de discussion' }).click();
    await p.getByRole('button', { name: /^Tests de la version,/ }).click();
    const box = p.getByRole('textbox', { name: 'Répondre au fil' });
    await box.pressSequentially(text.slice(0, 3));
    if (p === secondPage) await expect(panel.getByText('bob écrit…')).toBeVisible();
    await box.pressSequentially(text.slice(3));
    await box.press('Enter');
    await expect(panel.getByText(text)).toBeVisible();
  }

  // a thread made from the list, answered by bob
  await page.getByRole('button', { name: 'Fermer le fil de discussion' }).click();
  await page.getByRole('button', { name: 'Fils de discussion' }).click();
  await page.getByRole('button', { name: 'Créer un nouveau fil de discussion' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouveau fil' });
  await dialog.getByLabel('Titre du fil').fill('Réunion de lundi');
  await dialog.getByLabel('Premier message *').fill('On fait le point ?');
  await dialog.getByRole('button', { name: 'Créer le fil' }).click();
  await expect(page.getByText('Fil créé !')).toBeVisible();
  await expect(panel.getByRole('heading', { name: 'Réunion de lundi' })).toBeVisible();

  await secondPage.getByRole('button', { name: 'Fermer le fil de discussion' }).click();
  await secondPage.getByRole('button', { name: 'Fils de discussion' }).click();
  await secondPage.getByRole('button', { name: /^Réunion de lundi,/ }).click();
  await secondPage.getByRole('textbox', { name: 'Répondre au fil' }).fill('Oui, à 10 h');
  await secondPage.getByRole('textbox', { name: 'Répondre au fil' }).press('Enter');
  await expect(panel.getByText('Oui, à 10 h')).toBeVisible();

  await panel.getByRole('button', { name: 'Archiver le fil' }).click();
  await expect(page.getByText('Fil archivé', { exact: true })).toBeVisible();
  await expect(secondPage.getByText('Ce fil est archivé.')).toBeVisible();
  await expect(secondPage.getByRole('textbox', { name: 'Répondre au fil' })).toHaveCount(0);
});

test('polls: bob votes, alice sees it live, votes too, then ends it', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await page.goto(GENERAL);
  await secondPage.goto(GENERAL);
  const card = (p: typeof page) => p.getByRole('group', { name: 'Sondage : Quel jour pour la réunion ?' });
  await expect(card(page).getByText('0 votes')).toBeVisible();
  await card(secondPage).getByRole('button', { name: 'Voter pour : Mardi' }).click();
  await expect(card(secondPage).getByText('Vous avez déjà voté.')).toBeVisible();
  await expect(card(page).getByText('1 vote', { exact: true })).toBeVisible();
  await card(page).getByRole('button', { name: 'Voter pour : Lundi' }).click();
  for (const p of [page, secondPage]) {
    await expect(card(p).getByRole('img', { name: 'Lundi : 50% (1 vote)' })).toBeVisible();
    await expect(card(p).getByRole('img', { name: 'Mardi : 50% (1 vote)' })).toBeVisible();
  }
  await card(page).getByRole('button', { name: 'Terminer le sondage' }).click();
  await expect(page.getByText('Sondage terminé')).toBeVisible();
  await expect(card(secondPage).getByText('Ce sondage est terminé.')).toBeVisible();
  await expect(card(secondPage).getByText('Terminé', { exact: true })).toBeVisible();
});
