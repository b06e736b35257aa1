import { apiAs } from './api';
import { expect, test } from './fixtures';

test.describe.configure({ timeout: 180_000 });

const GENERAL = '/servers/1/channels/7';

test('a reminder set one minute ahead reaches alice alone as a ⏰ toast', async ({ page, secondPage, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  const text = `Relire le plan ${Date.now().toString(36)}`;
  const m = await bob.call<{ id: string }>('POST', `${GENERAL}/messages`, { content: text });
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await page.goto(GENERAL);

  const row = page.locator(`#msg-${m.id}`);
  await row.hover();
  await row.getByRole('button', { name: 'Me rappeler' }).click();
  const popover = page.getByRole('dialog', { name: 'Me rappeler' });
  // the page's local time, one minute and a few seconds ahead, to the second
  const at = await page.evaluate(() => {
    const d = new Date(Date.now() + 65_000);
    const p = (n: number) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
  });
  await popover.getByLabel('Personnalisé').fill(at);
  await popover.getByRole('button', { name: 'Définir' }).click();
  await expect(page.getByText('Rappel programmé')).toBeVisible();
  await expect(popover).toHaveCount(0);

  await expect(page.getByText(`Rappel : ${text}`)).toBeVisible({ timeout: 120_000 });
  // the toast's icon sits beside its text
  await expect(page.getByRole('status').filter({ hasText: `Rappel : ${text}` }).locator('..')).toContainText('⏰');
  await expect(secondPage.getByText(/Rappel :/)).toHaveCount(0);
});

test('alice forwards a message of bob to a new text channel, where bob sees it live', async ({ page, secondPage, service, signIn }) => {
  const alice = await apiAs(service, 'alice');
  const bob = await apiAs(service, 'bob');
  const name = `relais-${Date.now().toString(36)}`;
  const channel = await alice.call<{ id: string }>('POST', '/servers/1/channels', { name, type: 'text' });
  const text = `À transmettre ${Date.now().toString(36)}`;
  const m = await bob.call<{ id: string }>('POST', `${GENERAL}/messages`, { content: text });

  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(`/servers/1/channels/${channel.id}`);
  await expect(secondPage.getByRole('textbox', { name: `Message dans #${name}` })).toBeVisible();
  await page.goto(GENERAL);

  const row = page.locator(`#msg-${m.id}`);
  await row.hover();
  await row.getByRole('button', { name: 'Transférer' }).click();
  const dialog = page.getByRole('dialog', { name: 'Transférer le message' });
  await expect(dialog.getByRole('radio', { name: /#général \(canal actuel\)/ })).toBeDisabled();
  await expect(dialog.getByText('Sélectionne un canal de destination')).toBeVisible();
  await dialog.getByRole('radio', { name: `#${name}` }).check();
  await expect(dialog.getByText('Canal sélectionné')).toBeVisible();
  await dialog.getByRole('button', { name: 'Transférer' }).click();
  await expect(page.getByText('Message transféré')).toBeVisible();
  await expect(dialog).toHaveCount(0);

  const log = secondPage.getByRole('log', { name: 'Historique des messages' });
  const copy = log.locator('[data-msg-row]', { hasText: text });
  await expect(copy).toBeVisible();
  await expect(copy.getByText('Transféré de @bob')).toBeVisible();
});
