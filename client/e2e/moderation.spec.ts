import type { Page } from '@playwright/test';
import { apiAs } from './api';
import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';
const log = (page: Page) => page.getByRole('log', { name: 'Historique des messages' });
const composer = (page: Page) => page.getByRole('textbox', { name: 'Message dans #général' });

async function openAdmin(page: Page, tab: string) {
  await page.goto('/servers/1/admin');
  await expect(page.getByRole('heading', { name: 'Panel Administration' })).toBeVisible();
  await page.getByRole('tab', { name: tab }).click();
}

type Api = Awaited<ReturnType<typeof apiAs>>;

/** Every message of général, counted page by page through the service. */
async function countMessages(user: Api) {
  let total = 0;
  let page = await user.call<{ id: string }[]>('GET', '/servers/1/channels/7/messages?limit=100');
  while (page.length) {
    total += page.length;
    page = await user.call<{ id: string }[]>('GET', `/servers/1/channels/7/messages?before=${page[0]!.id}&limit=100`);
  }
  return total;
}

async function purge(page: Page, count: number) {
  await page.getByRole('tabpanel').getByLabel('Canal', { exact: true }).selectOption({ label: '#général' });
  await page.getByLabel('Nombre de messages').fill(String(count));
  await page.getByRole('button', { name: 'Purger les messages' }).click();
  const confirm = page.getByRole('alertdialog');
  await expect(confirm).toContainText(`Purger jusqu'à ${count} messages ? Action irréversible.`);
  await confirm.getByRole('button', { name: 'Purger' }).click();
}

test('alice purges the newest 100 messages of général: bob is told and keeps the older ones; a larger purge empties it', async ({ page, secondPage, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  await bob.call('POST', '/servers/1/channels/7/messages', { content: 'Dernier message avant la purge' });
  // the newest message the first purge leaves
  const newest100 = await bob.call<{ id: string }[]>('GET', '/servers/1/channels/7/messages?limit=100');
  expect(newest100).toHaveLength(100);
  const [kept] = await bob.call<{ id: string }[]>('GET', `/servers/1/channels/7/messages?before=${newest100[0]!.id}&limit=1`);

  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await expect(log(secondPage).getByText('Dernier message avant la purge')).toBeVisible();

  await openAdmin(page, 'Modération');
  await purge(page, 100);
  await expect(page.getByText('100 messages supprimés')).toBeVisible();

  await expect(secondPage.getByText('100 messages supprimés')).toBeVisible();
  await expect(log(secondPage).getByText('Dernier message avant la purge')).toHaveCount(0);
  await expect(log(secondPage).locator(`#msg-${kept!.id}`)).toBeVisible();

  const left = await countMessages(bob);
  expect(left).toBeGreaterThan(0);
  await purge(page, 1000);
  await expect(secondPage.getByText(`${left} messages supprimés`)).toBeVisible();
  await expect(log(secondPage).locator('[data-msg-row]')).toHaveCount(0);
  expect(await bob.call<unknown[]>('GET', '/servers/1/channels/7/messages')).toEqual([]);
});

test('bob reports carol’s message; alice sees it in the reports and resolves it', async ({ page, secondPage, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  // one of carol's messages on the page bob opens
  const latest = await bob.call<{ id: string; content: string; author_username: string }[]>('GET', '/servers/1/channels/7/messages');
  const target = latest.filter((m) => m.author_username === 'carol').at(-1)!;
  expect(target).toBeDefined();
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  const row = log(secondPage).locator(`#msg-${target.id}`);
  await row.hover();
  await row.getByRole('button', { name: 'Signaler ce message' }).click();
  const dialog = secondPage.getByRole('dialog', { name: 'Signaler le message' });
  await dialog.getByRole('radio', { name: /Harcèlement/ }).check();
  await dialog.getByRole('textbox', { name: 'Commentaire' }).fill('Deuxième fois cette semaine');
  await dialog.getByRole('button', { name: 'Signaler' }).click();
  await expect(secondPage.getByText('Signalement envoyé aux modérateurs')).toBeVisible();

  await signIn(page, 'alice');
  await openAdmin(page, 'Signalements');
  const report = page.getByRole('listitem', { name: 'Signalement de bob' });
  await expect(report).toContainText('En attente');
  await expect(report).toContainText('Harcèlement');
  await expect(report).toContainText(`"${target.content}"`);
  await expect(report).toContainText('Deuxième fois cette semaine');
  await report.getByRole('button', { name: 'Marquer comme résolu' }).click();
  await expect(report).toContainText('Résolu');
  await expect(report.getByRole('button')).toHaveCount(0);
});

test('alice blocks "spoiler": bob’s "gros spoiler" is refused and stays in his composer', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await openAdmin(page, 'AutoMod');
  await page.getByRole('switch', { name: 'Activer AutoMod' }).check();
  await page.getByRole('textbox', { name: 'Mot à bloquer' }).fill('Spoiler');
  await page.getByRole('textbox', { name: 'Mot à bloquer' }).press('Enter');
  await expect(page.getByText('Mots bloqués (1/100)')).toBeVisible();
  await page.getByRole('button', { name: 'Sauvegarder les règles AutoMod' }).click();
  await expect(page.getByText('AutoMod sauvegardé')).toBeVisible();

  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await composer(secondPage).fill('gros spoiler');
  await composer(secondPage).press('Enter');
  await expect(secondPage.getByText('Message bloqué par l’AutoMod : il contient un mot interdit.')).toBeVisible();
  await expect(composer(secondPage)).toHaveText('gros spoiler');
  await expect(log(secondPage).getByText('gros spoiler')).toHaveCount(0);
});

test('alice expels carol and reads it in the audit log; bob, opening the panel by its address, cannot load it', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/servers/1');
  await page.getByRole('button', { name: 'Quillnest Café' }).first().click();
  await page.getByRole('menuitem', { name: 'Paramètres du serveur' }).click();
  const dialog = page.getByRole('dialog', { name: 'Paramètres du serveur' });
  await dialog.getByRole('tab', { name: 'Membres', exact: true }).first().click();
  await dialog.getByRole('button', { name: 'Expulser carol', exact: true }).click();
  await expect(dialog.getByRole('button', { name: 'Expulser carol', exact: true })).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Fermer les paramètres' }).click();

  await openAdmin(page, "Journal d'audit");
  await page.getByRole('combobox', { name: "Filtrer par type d'action" }).selectOption({ label: 'Expulsions' });
  await expect(page.getByText('1 entrée trouvée')).toBeVisible();
  await expect(page.getByRole('list', { name: 'Entrées du journal' }).getByRole('listitem')).toContainText('alice a expulsé un membre → carol');

  await signIn(secondPage, 'bob');
  await openAdmin(secondPage, "Journal d'audit");
  await expect(secondPage.getByRole('alert')).toContainText("Impossible de charger le journal d'audit.");
  await expect(secondPage.getByRole('alert')).toContainText('Vérifiez que vous avez la permission Gérer le serveur.');
});
