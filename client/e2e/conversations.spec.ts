import { expect, serviceQuiet, settled, test } from './fixtures';

test('alice opens bob with "Envoyer un message"; her typing and message appear live in his open conversation, and his read shows under it', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');

  // bob opens his conversation with alice from the list in the navigation column
  const bobList = secondPage.getByRole('region', { name: 'Messages directs' });
  await bobList.getByRole('link', { name: /alice/ }).click();
  await expect(secondPage).toHaveURL(/\/dms\/[^/]+$/);
  const bobLog = secondPage.getByRole('log', { name: 'Historique des messages' });
  await expect(secondPage.getByRole('textbox', { name: 'Message @alice' })).toBeVisible();

  await page.getByRole('tabpanel').getByRole('listitem').filter({ hasText: 'bob#' }).getByRole('button', { name: 'Envoyer un message' }).click();
  await expect(page).toHaveURL(/\/dms\/[^/]+$/);
  await expect(page).toHaveTitle(/@bob \| Quillnest$/);
  const box = page.getByRole('textbox', { name: 'Message @bob' });
  const text = `Bonjour bob, ${Date.now().toString(36)}`;
  await box.pressSequentially(text);
  await expect(secondPage.getByText("alice est en train d'écrire...")).toBeVisible();
  await box.press('Enter');

  await expect(page.getByRole('log', { name: 'Historique des messages' }).getByText(text)).toBeVisible();
  await expect(bobLog.getByText(text)).toBeVisible();
  // bob's page reads it: one avatar in alice's receipts bar
  await expect(page.getByRole('img', { name: 'Lu par bob' })).toHaveCount(1);
});

test('a refused send puts the text back and the list shows the waiting draft', async ({ page, service, signIn }) => {
  await signIn(page, 'alice');
  await page.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /bob/ }).click();
  await expect(page).toHaveURL(/\/dms\/[^/]+$/);
  const dmPath = new URL(page.url()).pathname;
  const box = page.getByRole('textbox', { name: 'Message @bob' });
  await expect(page.getByRole('log', { name: 'Historique des messages' }).locator('[data-msg-row]').first()).toBeVisible();

  await service.control('faults', { path: `${dmPath}/messages`, method: 'POST', status: 500, error: 'Panne du service', times: 1 });
  await box.fill('Ce texte ne doit pas se perdre');
  await box.press('Enter');
  await expect(page.getByText('Envoi impossible')).toBeVisible();
  await expect(box).toHaveValue('Ce texte ne doit pas se perdre');

  await page.getByRole('link', { name: 'Messages privés' }).click();
  await expect(page).toHaveURL(/\/friends$/);
  const row = page.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /bob/ });
  await expect(row.getByRole('img', { name: 'Brouillon en attente' })).toBeVisible();
});

test('a muted conversation raises no toast on a channel page, after a reload too', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await page.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /bob/ }).click();
  const box = page.getByRole('textbox', { name: 'Message @bob' });
  await expect(box).toBeVisible();

  // not muted yet: bob, on a channel page, is told
  await secondPage.goto('/servers/1/channels/7');
  await expect(secondPage.getByRole('textbox', { name: 'Message dans #général' })).toBeVisible();
  await box.fill('premier message');
  await box.press('Enter');
  await expect(secondPage.getByText('alice: premier message')).toBeVisible();

  await secondPage.getByRole('link', { name: 'Messages privés' }).click();
  const row = secondPage.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /alice/ });
  await row.click({ button: 'right' });
  await secondPage.getByRole('menuitem', { name: 'Désactiver les notifs' }).click();
  // the row has unread messages, so no muted bell: the menu tells
  await expect(async () => {
    await row.click({ button: 'right' });
    await expect(secondPage.getByRole('menuitem', { name: 'Réactiver les notifs' })).toBeVisible({ timeout: 1000 });
  }).toPass();
  await secondPage.keyboard.press('Escape');

  await secondPage.goto('/servers/1/channels/7');
  await secondPage.reload();
  await expect(secondPage.getByRole('textbox', { name: 'Message dans #général' })).toBeVisible();
  await settled(secondPage);
  await secondPage.bringToFront();
  const badge = secondPage.getByRole('link', { name: 'Messages privés' }).locator('.qn-rail-badge');
  await expect(badge).toHaveText('1');
  // the list is not cached after the reload: bob's page fetches it to learn the mute
  const listFetched = secondPage.waitForRequest((r) => r.method() === 'GET' && new URL(r.url()).pathname === '/api/dms');
  await box.fill('second message');
  await box.press('Enter');
  await expect(badge).toHaveText('2');
  await listFetched;
  await serviceQuiet(secondPage);
  await expect(secondPage.getByText(/alice: second message/)).toHaveCount(0);
});

test('on his friends page bob sees alice typing, then her message as preview and badge; a file comes with its message', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const bobRow = secondPage.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /alice/ });
  await expect(bobRow).toBeVisible();

  await page.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: /bob/ }).click();
  const box = page.getByRole('textbox', { name: 'Message @bob' });
  await box.pressSequentially('on se voit');
  await expect(bobRow.getByRole('img', { name: "Quelqu'un écrit" })).toBeVisible();
  await box.press('Enter');
  await expect(bobRow.getByText('on se voit')).toBeVisible();
  await expect(bobRow.getByRole('status', { name: '1 message non lu' })).toBeVisible();

  // bob opens it; a file sent now shows in his view together with its text
  await bobRow.click();
  const bobLog = secondPage.getByRole('log', { name: 'Historique des messages' });
  await expect(bobLog.getByText('on se voit')).toBeVisible();
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Joindre un fichier' }).click();
  await (await chooser).setFiles({ name: 'plan.txt', mimeType: 'text/plain', buffer: Buffer.from('rendez-vous à 8 h') });
  await box.fill('voici le fichier');
  await box.press('Enter');
  const row = bobLog.locator('[data-msg-row]').filter({ hasText: 'voici le fichier' });
  await expect(row).toBeVisible();
  await expect(row.getByText('plan.txt')).toBeVisible();
});
