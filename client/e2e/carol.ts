import type { Page } from '@playwright/test';
import { DEMO_PASSWORD, expect, mail, settled } from './fixtures';

/** carol has a second factor: her one-use backup code does (the service is reset for every test). */
export async function signInCarol(page: Page) {
  await page.goto('/login');
  await page.getByLabel('Email').fill(mail('carol'));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.getByLabel('Code 2FA ou code de secours').fill('a1b2-c3d4');
  await page.getByRole('button', { name: 'Valider le code' }).click();
  await expect(page).toHaveURL(/\/friends$/);
  await settled(page);
}
