import type { Page } from '@playwright/test';
import { DEMO_PASSWORD, expect, mail, settled, test } from './fixtures';
import { auditRoute, describe, type AuditRow } from './axeAudit.mjs';

/** carol has a second factor; her demo backup code lets her in (the service is reset for each test). */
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

test('alice lands on her friends with carol waiting; she accepts and carol sees it live', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await expect(page.getByRole('tab', { name: /^Tous/ })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByRole('heading', { name: /^Tous les amis — \d+$/ })).toBeVisible();
  await expect(page.getByRole('tabpanel').getByRole('listitem').filter({ hasText: 'bob#' })).toBeVisible();
  await expect(page.getByRole('tab', { name: /^En attente/ }).getByLabel('1 en attente')).toBeVisible();

  await signInCarol(secondPage);
  await secondPage.getByRole('tab', { name: /^En attente/ }).click();
  await expect(secondPage.getByRole('button', { name: 'Envoyées (1)' })).toBeVisible();
  await expect(secondPage.getByText("En attente d'acceptation")).toBeVisible();

  await page.getByRole('tab', { name: /^En attente/ }).click();
  await expect(page.getByText('Demande reçue')).toBeVisible();
  await page.getByRole('button', { name: /^Accepter carol#/ }).click();
  await expect(page.getByText('Aucune demande reçue')).toBeVisible();
  await expect(page.getByRole('tab', { name: /^En attente/ }).getByLabel(/en attente/)).toHaveCount(0);

  // carol's page follows without a reload
  await expect(secondPage.getByText(/a accepté ta demande d'ami !$/)).toBeVisible();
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
