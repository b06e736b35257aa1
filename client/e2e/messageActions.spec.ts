import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';

test('save, translate, who reacted and a link preview through the local service', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  const log = page.getByRole('log', { name: 'Historique des messages' });
  await expect(log.locator('[data-msg-row]').first()).toBeVisible();
  const composer = page.getByRole('textbox', { name: 'Message dans #général' });
  await composer.fill('Hello everyone, the coffee is ready https://react.dev/learn');
  await composer.press('Enter');
  const row = log.locator('[data-msg-row]', { hasText: 'Hello everyone, the coffee is ready' });
  await expect(row).toBeVisible({ timeout: 15_000 });
  await expect(row.getByRole('link', { name: 'Quick Start – React' })).toBeVisible();

  await row.hover();
  await row.getByRole('button', { name: 'Sauvegarder' }).click();
  await expect(page.getByText('Message sauvegardé')).toBeVisible();

  await row.hover();
  await row.getByRole('button', { name: 'Traduire en français' }).click();
  await expect(row.getByText('Traduction : Bonjour tout le monde, le café est prêt https://react.dev/learn')).toBeVisible();
  await row.getByRole('button', { name: 'Fermer la traduction' }).click();
  await expect(row.getByText(/Traduction :/)).toHaveCount(0);

  await row.hover();
  await row.getByRole('button', { name: 'Réagir' }).click();
  await row.getByRole('button', { name: 'Réagir avec 👍' }).click();
  const chip = row.getByRole('button', { name: '👍 — 1 réaction' });
  await expect(chip).toBeVisible({ timeout: 15_000 });
  await chip.hover();
  const tip = page.getByRole('tooltip', { name: '👍 — 1 réaction' });
  await expect(tip).toBeVisible();
  await expect(tip).toContainText('alice');
  await page.mouse.click(5, 5);
  await expect(tip).toHaveCount(0);
});
