import type { Page } from '@playwright/test';
import { apiAs } from './api';
import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';

/** Opens the search panel with the keyboard, finds `word`, checks its mark, and opens the first result. */
async function searchAndJump(page: Page, word: string, targetId: string, expectedPath: RegExp) {
  const log = page.getByRole('log', { name: 'Historique des messages' });
  await expect(log.locator('[data-msg-row]').first()).toBeVisible();
  // the target is far back: not in the first page
  await expect(page.locator(`#msg-${targetId}`)).toHaveCount(0);

  await page.locator('body').press('Control+Shift+F');
  await expect(page.getByRole('complementary', { name: 'Rechercher' })).toHaveCount(0);

  await page.locator('body').press('Control+f');
  const panel = page.getByRole('complementary', { name: 'Rechercher' });
  const field = panel.getByRole('searchbox', { name: /^Rechercher des messages dans / });
  await expect(field).toBeFocused();
  await field.fill(word.toUpperCase());
  await field.press('Enter');
  const card = panel.getByRole('option', { name: 'Message de bob' });
  await expect(card).toHaveCount(1);
  await expect(panel.getByText('1 résultat(s)')).toBeVisible();
  // the mark keeps the message's own case
  await expect(card.locator('mark')).toHaveText(word);

  await field.press('ArrowDown');
  await expect(field).toHaveAttribute('aria-activedescendant', `search-result-${targetId}`);
  await field.press('Enter');
  await expect(page).toHaveURL(expectedPath);
  await expect(page).toHaveURL(new RegExp(`[?&]highlight=${targetId}$`));
  await expect(panel).toHaveCount(0);
  const row = page.locator(`#msg-${targetId}`);
  await expect(row).toBeVisible();
  await expect(row).toHaveClass(/qn-msg-flash/);
}

test('Ctrl+F in a channel finds a message of bob sixty messages back and jumps to it', async ({ page, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  const alice = await apiAs(service, 'alice');
  const word = `Zéphyrin${Date.now().toString(36)}`;
  const target = await bob.call<{ id: string }>('POST', `${GENERAL}/messages`, { content: `Le mot secret est ${word}, garde-le` });
  for (let i = 0; i < 60; i++) await alice.call('POST', `${GENERAL}/messages`, { content: `remplissage ${i}` });

  await signIn(page, 'alice');
  await page.goto(GENERAL);
  await searchAndJump(page, word, target.id, /\/servers\/1\/channels\/7\?/);
});

test('Ctrl+F in the conversation with bob does the same', async ({ page, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  const alice = await apiAs(service, 'alice');
  const dm = (await alice.call<{ id: string; username?: string; is_group?: boolean }[]>('GET', '/dms')).find((e) => !e.is_group && e.username === 'bob')!.id;
  const word = `Quasimodo${Date.now().toString(36)}`;
  const target = await bob.call<{ id: string }>('POST', `/dms/${dm}/messages`, { content: `Tu connais ${word} ?` });
  for (let i = 0; i < 60; i++) await alice.call('POST', `/dms/${dm}/messages`, { content: `suite ${i}` });

  await signIn(page, 'alice');
  await page.goto(`/dms/${dm}`);
  await expect(page.getByRole('textbox', { name: 'Message @bob' })).toBeVisible();
  await searchAndJump(page, word, target.id, new RegExp(`/dms/${dm}\\?`));
});
