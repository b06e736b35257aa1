import type { Page } from '@playwright/test';
import { expect, gatewayOpenSince, gatewaySerial, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const ALICE = '1';
const BOB = '2';
const log = (page: Page) => page.getByRole('log', { name: 'Historique des messages' });

/** Opens the café's page and waits for the gateway connection the load opened. */
async function openServer(page: Page, service: Parameters<typeof gatewaySerial>[0], userId: string, path = '/servers/1') {
  const before = await gatewaySerial(service, userId);
  await page.goto(path);
  await gatewayOpenSince(service, userId, before);
}

async function serverMenu(page: Page, item: string) {
  await page.getByRole('button', { name: 'Quillnest Café' }).first().click();
  await page.getByRole('menuitem', { name: item }).click();
}

async function settingsTab(page: Page, tab: string) {
  await serverMenu(page, 'Paramètres du serveur');
  const dialog = page.getByRole('dialog', { name: 'Paramètres du serveur' });
  await dialog.getByRole('tab', { name: tab }).click();
  return dialog;
}

test('bob’s “Participer” on Soirée jeux shows “1 participant” in alice’s open events panel', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await openServer(page, service, ALICE);
  await openServer(secondPage, service, BOB);

  const aliceCard = (await settingsTab(page, 'Événements')).getByRole('listitem', { name: 'Soirée jeux' });
  await expect(aliceCard.getByText('0 participants')).toBeVisible();
  await expect(aliceCard.getByText('À venir')).toBeVisible();
  const bobCard = (await settingsTab(secondPage, 'Événements')).getByRole('listitem', { name: 'Soirée jeux' });
  // alice created it: bob may attend, not edit
  await expect(bobCard.getByRole('button', { name: 'Modifier' })).toHaveCount(0);
  await bobCard.getByRole('button', { name: 'Participer' }).click();

  await expect(bobCard.getByRole('button', { name: 'Inscrit' })).toBeVisible();
  await expect(aliceCard.getByText('1 participant', { exact: true })).toBeVisible();
  await expect(aliceCard.getByRole('button', { name: 'Participer' })).toBeVisible();
});

test('bob’s ticket “Micro qui grésille” reaches alice live and follows him to En cours and Fermé; alice never gets a status choice', async ({
  page,
  secondPage,
  service,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await openServer(page, service, ALICE);
  await openServer(secondPage, service, BOB);
  await serverMenu(page, 'Tickets');
  await serverMenu(secondPage, 'Tickets');
  const column = (p: Page, name: string) => p.getByRole('region', { name });
  const ticket = (p: Page, status: string) => column(p, status).getByRole('listitem', { name: 'Micro qui grésille' });
  const statusChoice = (p: Page) => p.getByRole('combobox', { name: 'Statut de Micro qui grésille' });
  await expect(column(page, 'Ouvert').getByText('Aucun ticket')).toBeVisible();

  await secondPage.getByRole('button', { name: 'Nouveau ticket' }).click();
  await expect(secondPage.getByRole('combobox', { name: 'Priorité' })).toHaveValue('medium');
  await secondPage.getByPlaceholder('Titre du ticket...').fill('Micro qui grésille');
  await secondPage.getByRole('button', { name: 'Créer', exact: true }).click();
  await expect(secondPage.getByText('Ticket créé')).toBeVisible();

  await expect(ticket(page, 'Ouvert')).toBeVisible();
  await expect(ticket(page, 'Ouvert').getByText('medium')).toBeVisible();
  await expect(statusChoice(page)).toHaveCount(0);

  for (const [value, label] of [
    ['in_progress', 'En cours'],
    ['closed', 'Fermé'],
  ] as const) {
    await statusChoice(secondPage).selectOption(value);
    await expect(ticket(page, label)).toBeVisible();
    await expect(column(page, label).getByRole('heading')).toContainText(`${label} 1`);
    await expect(statusChoice(page)).toHaveCount(0);
  }
  await expect(ticket(secondPage, 'Fermé')).toBeVisible();
  await expect(statusChoice(secondPage)).toHaveCount(0);
  await expect(column(page, 'Ouvert').getByText('Aucun ticket')).toBeVisible();
});

test('a push to the channel’s GitHub URL posts a line bob sees in général; a wrong token is refused', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: service.url });
  await openServer(page, service, ALICE);
  await openServer(secondPage, service, BOB, '/servers/1/channels/7');

  const dialog = await settingsTab(page, 'Flux RSS');
  await expect(dialog.getByText("Sélectionnez un canal pour obtenir l'URL du webhook GitHub.")).toBeVisible();
  await dialog.getByRole('combobox', { name: 'Canal à surveiller' }).selectOption({ label: '#général' });
  const store = dialog.getByRole('button', { name: "Enregistrer et générer l'URL" });
  await dialog.getByRole('textbox', { name: 'Secret du webhook' }).fill('quinze-signes!!');
  await expect(store).toBeDisabled();
  await dialog.getByRole('button', { name: 'Générer', exact: true }).click();
  await store.click();
  await expect(page.getByText('Token enregistré')).toBeVisible();
  const field = dialog.getByRole('textbox', { name: 'URL du webhook' });
  const url = await field.inputValue();
  expect(url).toMatch(new RegExp(`^${service.url.replace(/[.]/g, '\\.')}/api/github-webhook/7\\?token=[0-9a-f]{48}$`));
  await dialog.getByRole('button', { name: 'Copier' }).click();
  await expect(dialog.getByRole('button', { name: 'Copié !' })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(url);

  const push = (to: string) =>
    fetch(to, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-github-event': 'push' },
      body: JSON.stringify({ ref: 'refs/heads/main', repository: { full_name: 'quillnest/demo' }, pusher: { name: 'alice' }, commits: [{ message: 'Corrige le micro qui grésille' }] }),
    });
  expect((await push(url)).status).toBe(200);
  const line = log(secondPage).getByText('alice a poussé 1 commit sur main de quillnest/demo — Corrige le micro qui grésille');
  await expect(line).toBeVisible();

  const wrong = url.replace(/token=[0-9a-f]+/, `token=${'0'.repeat(48)}`);
  expect((await push(wrong)).status).toBe(401);
  expect((await push(url.replace(/\?token=.*/, ''))).status).toBe(401);
  // a refused push posts nothing: one line, still
  await secondPage.reload();
  await expect(line).toHaveCount(1);
});
