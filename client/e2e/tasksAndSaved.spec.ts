import { expect, test } from './fixtures';

test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

test('task board: alice adds a task, bob follows it and its move; a refused move comes back with the toast', async ({ page, secondPage, signIn, service }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  for (const p of [page, secondPage]) {
    await p.goto(GENERAL);
    await p.getByRole('tab', { name: 'Tâches' }).click();
  }
  const todo = page.getByRole('region', { name: 'Todo' });
  await todo.getByRole('button', { name: 'Ajouter une tâche' }).click();
  await todo.getByLabel('Titre de la tâche').fill('Préparer la démo');
  const created = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/api/channels/7/tasks'));
  await todo.getByRole('button', { name: 'Ajouter', exact: true }).click();
  const taskId = ((await (await created).json()) as { id: string }).id;
  await expect(page.getByText('Tâche créée')).toBeVisible();
  const bobTodo = secondPage.getByRole('region', { name: 'Todo' });
  await expect(bobTodo.getByRole('listitem', { name: 'Préparer la démo' })).toBeVisible();

  await todo.getByRole('listitem', { name: 'Préparer la démo' }).dragTo(page.getByRole('region', { name: 'En cours' }));
  await expect(secondPage.getByRole('region', { name: 'En cours' }).getByRole('listitem', { name: 'Préparer la démo' })).toBeVisible();

  await service.control('faults', { path: `/channels/7/tasks/${taskId}`, method: 'PUT', status: 500, times: 1 });
  const doing = page.getByRole('region', { name: 'En cours' });
  await doing.getByRole('listitem', { name: 'Préparer la démo' }).dragTo(page.getByRole('region', { name: 'En review' }));
  await expect(page.getByText('Déplacement échoué — rollback')).toBeVisible();
  await expect(doing.getByRole('listitem', { name: 'Préparer la démo' })).toBeVisible();
  await expect(page.getByRole('region', { name: 'En review' }).getByText('Aucune tâche')).toBeVisible();
});

test('saved page: an image message and a link, grouped under today, filters, going to the message, removal', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  const log = page.getByRole('log', { name: 'Historique des messages' });
  const composer = page.getByRole('textbox', { name: 'Message dans #général' });
  await page.locator('input[type=file]').first().setInputFiles({ name: 'photo.png', mimeType: 'image/png', buffer: PNG });
  await composer.fill('Une photo');
  await composer.press('Enter');
  const photo = log.locator('[data-msg-row]', { hasText: 'Une photo' });
  await expect(photo.locator('img').first()).toBeVisible({ timeout: 15_000 });
  await composer.fill('À lire https://react.dev/learn');
  await composer.press('Enter');
  const link = log.locator('[data-msg-row]', { hasText: 'À lire' });
  await expect(link).toBeVisible();
  for (const row of [photo, link]) {
    await row.hover();
    await row.getByRole('button', { name: 'Sauvegarder' }).click();
  }

  await page.goto('/saved');
  const today = page.getByRole('region', { name: "Aujourd'hui" });
  await expect(today.getByRole('article')).toHaveCount(2);
  await page.getByRole('tab', { name: 'Images' }).click();
  await expect(page.getByRole('article')).toHaveCount(1);
  await expect(page.getByRole('article')).toContainText('Une photo');
  await page.getByRole('tab', { name: 'Fichiers' }).click();
  await expect(page.getByText('Aucun message de type "file"')).toBeVisible();
  await page.getByRole('tab', { name: 'Liens' }).click();
  await page.getByRole('article').getByRole('button', { name: 'Retirer' }).click();
  await expect(page.getByText('Message retiré des sauvegardés')).toBeVisible();
  await expect(page.getByText('Aucun message de type "link"')).toBeVisible();
  await page.getByRole('tab', { name: 'Tout' }).click();
  await page.getByRole('article').getByRole('button', { name: 'Aller au message' }).click();
  await expect(page).toHaveURL(/\/servers\/1\/channels\/7\?highlight=/);
  await expect(page.locator('.qn-msg-flash', { hasText: 'Une photo' })).toBeVisible();
});
