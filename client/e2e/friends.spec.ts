import { DEMO_PASSWORD, expect, mail, test } from './fixtures';
import { auditRoute, describe, type AuditRow } from './axeAudit.mjs';

test('alice lands on her friends with carol waiting; she accepts and carol sees it live', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await expect(page.getByRole('tab', { name: /^Tous/ })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByRole('heading', { name: /^Tous les amis — \d+$/ })).toBeVisible();
  await expect(page.getByRole('tabpanel').getByRole('listitem').filter({ hasText: 'bob#' })).toBeVisible();
  await expect(page.getByRole('tab', { name: /^En attente/ }).getByLabel('1 en attente')).toBeVisible();

  await signIn(secondPage, 'carol');
  await secondPage.getByRole('tab', { name: /^En attente/ }).click();
  await expect(secondPage.getByRole('button', { name: 'Envoyées (1)' })).toBeVisible();
  await expect(secondPage.getByText("En attente d'acceptation")).toBeVisible();

  await page.getByRole('tab', { name: /^En attente/ }).click();
  await expect(page.getByText('Demande reçue')).toBeVisible();
  await page.getByRole('button', { name: /^Accepter carol#/ }).click();
  await expect(page.getByText('Aucune demande reçue')).toBeVisible();
  await expect(page.getByRole('tab', { name: /^En attente/ }).getByLabel(/en attente/)).toHaveCount(0);

  // carol's page follows without a reload
  await expect(secondPage.getByText("alice a accepté ta demande d'ami !")).toBeVisible();
  await expect(secondPage.getByText('Aucune demande envoyée')).toBeVisible();
  await secondPage.getByRole('tab', { name: /^Tous/ }).click();
  await expect(secondPage.getByRole('tabpanel').getByRole('listitem').filter({ hasText: 'alice#' })).toBeVisible();
});

test.describe('accessibility of the other tabs and the import dialog', () => {
  const rows: AuditRow[] = [
    { name: 'en attente', path: '/friends', press: ['#qn-friends-tab-pending'], shows: ['[aria-label="Demandes d\'amis"]', '.qn-friends-toggle'], signedIn: true },
    { name: 'bloqués', path: '/friends', press: ['#qn-friends-tab-blocked'], shows: ['[aria-label="Bloqués"] .qn-friends-empty'], signedIn: true },
    { name: 'appels', path: '/friends', press: ['#qn-friends-tab-calls'], shows: ['[aria-label="Appels récents"] .qn-friends-empty'], signedIn: true },
    { name: 'importer des contacts', path: '/friends', press: ['[title="Importer des contacts depuis un CSV"]'], shows: ['[role="dialog"] .qn-import-drop'], signedIn: true },
  ];
  for (const row of rows) {
    test(row.name, async ({ page, signIn }) => {
      await signIn(page, 'alice');
      const r = await auditRoute((expression) => page.evaluate(expression), row);
      expect(describe(r.violations)).toEqual([]);
    });
  }
});

test('bob asks carol by tag; carol declines and the request leaves bob\'s page live', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'bob');
  await signIn(secondPage, 'carol');
  await secondPage.getByRole('tab', { name: /^En attente/ }).click();
  await expect(secondPage.getByText('Aucune demande reçue')).toBeVisible();

  await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
  const field = page.getByPlaceholder('username#0000');
  await field.fill('carol');
  await expect(page.getByRole('button', { name: 'Envoyer' })).toBeDisabled();
  await field.fill('carol#1003');
  await field.press('Enter');
  await expect(page.getByText('Demande envoyée !')).toBeVisible();
  await expect(field).toHaveValue('');
  const sent = page.getByRole('list', { name: 'Envoyées' }).getByRole('listitem').filter({ hasText: 'carol#1003' });
  await expect(sent).toBeVisible();

  await expect(secondPage.getByText("👋 Nouvelle demande d'ami de bob")).toBeVisible();
  await secondPage.getByRole('button', { name: 'Refuser bob#1002' }).click();
  await expect(secondPage.getByText('Aucune demande reçue')).toBeVisible();
  await expect(sent).toHaveCount(0);
  await expect(page.getByText('Aucune demande envoyée')).toBeVisible();
});

test('signed out, carol follows bob\'s invitation link through sign-in to friendship', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'bob');
  await page.getByRole('tab', { name: /^En attente/ }).click();
  await page.getByRole('button', { name: 'Générer un lien' }).click();
  const link = page.getByRole('textbox', { name: "Lien d'invitation" });
  await expect(link).toHaveValue(/\/friend-invite\/[^/]+$/);
  const url = await link.inputValue();

  await secondPage.goto(url);
  await expect(secondPage.getByRole('heading', { name: 'bob#1002' })).toBeVisible();
  await expect(secondPage.getByRole('img', { name: 'En ligne' })).toBeVisible();
  await secondPage.getByRole('button', { name: 'Se connecter pour accepter' }).click();
  await secondPage.getByLabel('Email').fill(mail('carol'));
  await secondPage.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await secondPage.getByRole('button', { name: 'Se connecter' }).click();
  await secondPage.getByLabel('Code 2FA ou code de secours').fill('a1b2-c3d4');
  await secondPage.getByRole('button', { name: 'Valider le code' }).click();
  await expect(secondPage).toHaveURL(url);
  await secondPage.getByRole('button', { name: "Accepter l'invitation" }).click();
  await expect(secondPage.getByText('Tu es maintenant ami(e) avec bob !')).toBeVisible();

  // bob's page learns it from the service
  await page.getByRole('tab', { name: /^Tous/ }).click();
  await expect(page.getByRole('tabpanel').getByRole('listitem').filter({ hasText: 'carol#1003' })).toBeVisible();
});
