import type { Page } from '@playwright/test';
import { apiAs } from './api';
import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';
const log = (page: Page) => page.getByRole('log', { name: 'Historique des messages' });
const composer = (page: Page) => page.getByRole('textbox', { name: 'Message dans #général' });

async function openSettings(page: Page) {
  await page.goto('/servers/1');
  await page.getByRole('button', { name: 'Quillnest Café' }).first().click();
  await page.getByRole('menuitem', { name: 'Paramètres du serveur' }).click();
  return page.getByRole('dialog', { name: 'Paramètres du serveur' });
}

test('alice gives carol a new role that manages messages; without a reload carol deletes bob’s message', async ({ page, secondPage, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  await bob.call('POST', '/servers/1/channels/7/messages', { content: 'Message de bob à modérer' });
  await signIn(page, 'alice');
  await signIn(secondPage, 'carol');
  await secondPage.goto(GENERAL);
  const row = log(secondPage).locator('[data-msg-row]', { hasText: 'Message de bob à modérer' });
  await row.hover();
  await expect(row.getByRole('button', { name: 'Supprimer' })).toHaveCount(0);

  const dialog = await openSettings(page);
  await dialog.getByRole('tab', { name: 'Rôles' }).click();
  await dialog.getByRole('textbox', { name: 'Nouveau rôle' }).fill('Animateur');
  await dialog.getByRole('button', { name: 'Créer', exact: true }).click();
  await dialog.getByRole('tab', { name: 'Permissions' }).click();
  await dialog.getByRole('switch', { name: /^Gérer les messages\s*Supprimer/ }).check();
  await expect(dialog.getByText('1/53 permissions')).toBeVisible();
  await dialog.getByRole('button', { name: 'Sauvegarder', exact: true }).click();
  await expect(page.getByText('Rôle sauvegardé')).toBeVisible();

  await dialog.getByRole('tab', { name: 'Membres', exact: true }).first().click();
  await dialog.getByRole('button', { name: /carol/ }).first().click();
  await dialog.getByRole('button', { name: 'Animateur', exact: true }).click();
  await expect(dialog.getByRole('button', { name: 'Animateur', exact: true })).toHaveAttribute('aria-pressed', 'true');

  await row.hover();
  await row.getByRole('button', { name: 'Supprimer' }).click();
  await secondPage.getByRole('alertdialog').getByRole('button', { name: 'Supprimer' }).click();
  await expect(log(secondPage).getByText('Message de bob à modérer')).toHaveCount(0);
});

test('a denial of "Envoyer des messages" to @everyone in général refuses carol’s send and keeps her text; inherited, it goes', async ({
  page,
  secondPage,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'carol');
  await page.goto('/servers/1');
  await page.getByRole('listitem').filter({ hasText: 'général' }).first().hover();
  await page.getByRole('button', { name: 'Paramètres du canal' }).first().click();
  const dialog = page.getByRole('dialog', { name: '#général' });
  await dialog.getByRole('tab', { name: 'Permissions' }).click();
  await dialog.getByRole('option', { name: '@everyone' }).click();
  await dialog.getByRole('radiogroup', { name: 'Envoyer des messages' }).getByRole('radio', { name: 'Refusé' }).click();
  await dialog.getByRole('button', { name: 'Sauvegarder' }).click();
  await expect(page.getByText('Permissions sauvegardées')).toBeVisible();

  await secondPage.goto(GENERAL);
  await composer(secondPage).fill('Je peux écrire ?');
  await composer(secondPage).press('Enter');
  await expect(secondPage.getByText('Permission refusée')).toBeVisible();
  await expect(composer(secondPage)).toHaveText('Je peux écrire ?');

  await dialog.getByRole('radiogroup', { name: 'Envoyer des messages' }).getByRole('radio', { name: 'Hérité' }).click();
  await dialog.getByRole('button', { name: 'Sauvegarder' }).click();
  await expect(page.getByText('Permissions sauvegardées')).toHaveCount(2);
  await composer(secondPage).press('Enter');
  await expect(log(page.context().pages()[0]!).getByText('Je peux écrire ?')).toBeVisible();
});

test('a ban sends bob home with its notice; alice lifts it and bob rejoins by the café invite', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await expect(log(secondPage).locator('[data-msg-row]').first()).toBeVisible();
  await service.control('bans', { server_id: '1', user_id: '2', reason: 'Trop de spam' });
  await expect(secondPage.getByText('Vous avez été banni du serveur')).toBeVisible();
  await expect(secondPage).not.toHaveURL(/\/servers\/1/);

  const dialog = await openSettings(page);
  await dialog.getByRole('tab', { name: 'Bans' }).click();
  await expect(dialog.getByText('1 utilisateur(s) banni(s)')).toBeVisible();
  await expect(dialog.getByText('Raison : Trop de spam')).toBeVisible();
  await dialog.getByRole('button', { name: 'Débannir' }).click();
  await expect(dialog.getByText('Aucun ban actif sur ce serveur.')).toBeVisible();

  await secondPage.goto('/invite/quillnest-cafe');
  await secondPage.getByRole('button', { name: "Accepter l'invitation" }).click();
  await expect(secondPage).toHaveURL(/\/servers\/1$/);
});

test('a one-use link lets one new account in; the next one is told the invite is no longer valid', async ({ page, secondPage, thirdPage, service, signIn }) => {
  await service.control('seed/users', {
    users: [
      { username: 'dave', email: 'dave@quillnest.test', password: 'quillnest-demo' },
      { username: 'erin', email: 'erin@quillnest.test', password: 'quillnest-demo' },
    ],
  });
  await signIn(page, 'alice');
  await page.goto('/servers/1');
  await page.getByRole('button', { name: 'Quillnest Café' }).first().click();
  await page.getByRole('menuitem', { name: 'Inviter des personnes' }).click();
  const dialog = page.getByRole('dialog', { name: 'Inviter sur Quillnest Café' });
  await dialog.getByLabel('Utilisations max').selectOption({ label: '1 utilisation' });
  await dialog.getByRole('button', { name: 'Générer le lien' }).click();
  const link = await dialog.getByRole('textbox', { name: "Lien d'invitation" }).inputValue();
  expect(link).toMatch(/\/invite\/[\w-]+$/);
  await expect(dialog.getByText('Expire dans 7 jours · Max 1 utilisation')).toBeVisible();
  await expect(dialog.getByRole('img', { name: 'QR Code' })).toBeVisible();
  const path = new URL(link).pathname;

  await signIn(secondPage, 'dave');
  await secondPage.goto(path);
  await secondPage.getByRole('button', { name: "Accepter l'invitation" }).click();
  await expect(secondPage).toHaveURL(/\/servers\/1$/);

  await dialog.getByRole('button', { name: 'Voir les invitations existantes' }).click();
  await expect(dialog.getByRole('list', { name: 'Invitations existantes' })).toContainText('0/∞ util.');
  await signIn(thirdPage, 'erin');
  await thirdPage.goto(path);
  await expect(thirdPage.getByText('Invitation invalide ou expirée').first()).toBeVisible();
});

test('bob’s rename is refused and kept; alice renames and requires verification: bob sees the name live, carol meets the rules', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  const bobDialog = await openSettings(secondPage);
  const bobName = bobDialog.getByLabel('Nom du serveur', { exact: true });
  await bobName.fill('Le café de bob');
  await bobDialog.getByRole('button', { name: 'Sauvegarder les modifications' }).click();
  await expect(secondPage.getByText('Permission refusée')).toBeVisible();
  await expect(bobName).toHaveValue('Le café de bob');
  await bobDialog.getByRole('button', { name: 'Fermer les paramètres' }).click();

  const dialog = await openSettings(page);
  await dialog.getByLabel('Nom du serveur', { exact: true }).fill('Café des plumes');
  await dialog.getByRole('button', { name: 'Sauvegarder les modifications' }).click();
  await expect(page.getByText('Serveur mis à jour')).toBeVisible();
  await expect(secondPage.getByRole('button', { name: 'Café des plumes' }).first()).toBeVisible();

  await dialog.getByRole('switch', { name: /Activer la vérification/ }).check();
  await dialog.getByPlaceholder('Écris les règles que les membres devront accepter...').fill('Soyez bienveillants.');
  await dialog.getByRole('button', { name: 'Sauvegarder la vérification' }).click();
  await expect(page.getByText('Vérification mise à jour')).toBeVisible();
  await thirdPage.goto(GENERAL);
  await expect(thirdPage.getByRole('heading', { name: 'Vérification requise' })).toBeVisible();
});

test('a POST to a new webhook’s URL appears live for bob; once deleted the URL is refused', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await expect(log(secondPage).locator('[data-msg-row]').first()).toBeVisible();
  const dialog = await openSettings(page);
  await dialog.getByRole('tab', { name: 'Webhooks' }).click();
  await dialog.getByLabel('Nom du webhook').fill('Intégration');
  await dialog.getByLabel('Canal').selectOption({ label: '#général' });
  await dialog.getByRole('button', { name: 'Créer le webhook' }).click();
  const url = (await dialog.getByRole('status').locator('code').textContent())!;
  expect(url).toMatch(/\/api\/webhook\/\d+\/[\w-]{43}$/);
  const post = () => page.request.post(url, { data: { content: 'Bonjour depuis le webhook' } });
  expect((await post()).status()).toBe(201);
  await expect(log(secondPage).getByText('Bonjour depuis le webhook')).toBeVisible();
  await dialog.getByRole('button', { name: 'Fermer', exact: true }).click();
  await expect(dialog.getByText(url)).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Supprimer Intégration' }).click();
  await expect(page.getByText('Webhook supprimé')).toBeVisible();
  expect((await post()).status()).toBe(401);
});
