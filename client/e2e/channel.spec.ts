import { expect, test } from './fixtures';

// Two signed-in users and a few hundred rows: generous on a loaded machine.
test.describe.configure({ timeout: 120_000 });

const GENERAL = '/servers/1/channels/7';
const log = (page: import('@playwright/test').Page) => page.getByRole('log', { name: 'Historique des messages' });
const composer = (page: import('@playwright/test').Page) => page.getByRole('textbox', { name: 'Message dans #général' });

test('bob’s message appears live for alice; his edit and delete follow', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await page.goto(GENERAL);
  await secondPage.goto(GENERAL);
  await expect(log(page).locator('[data-msg-row]').first()).toBeVisible();
  await expect(log(secondPage).locator('[data-msg-row]').first()).toBeVisible();

  await composer(secondPage).fill('Salut alice, tu me lis ?');
  await composer(secondPage).press('Enter');
  const row = log(page).locator('[data-msg-row]', { hasText: 'Salut alice, tu me lis ?' });
  await expect(row).toBeVisible({ timeout: 15_000 });

  const ownId = await log(secondPage).locator('[data-msg-row]', { hasText: 'Salut alice, tu me lis ?' }).getAttribute('id');
  const own = secondPage.locator(`#${ownId}`);
  await own.hover();
  await own.getByRole('button', { name: 'Modifier' }).click();
  const editor = own.getByRole('textbox', { name: 'Modifier le message' });
  await editor.fill('Salut alice, corrigé');
  await editor.press('Enter');
  await expect(log(page).locator('[data-msg-row]', { hasText: 'Salut alice, corrigé' })).toContainText('(modifié)', { timeout: 15_000 });

  const edited = own;
  await expect(edited).toContainText('Salut alice, corrigé');
  await edited.hover();
  await edited.getByRole('button', { name: 'Supprimer' }).click();
  await secondPage.getByRole('alertdialog').getByRole('button', { name: 'Supprimer' }).click();
  await expect(log(page).getByText('Salut alice, corrigé')).toHaveCount(0, { timeout: 15_000 });
});

test('a failed send puts the text back in the composer', async ({ page, service, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  await expect(log(page).locator('[data-msg-row]').first()).toBeVisible();
  await service.control('faults', { path: `${GENERAL}/messages`, method: 'POST', status: 500, error: 'Panne du service', times: 1 });
  await composer(page).fill('Ce texte ne doit pas se perdre');
  await composer(page).press('Enter');
  await expect(page.getByText('Panne du service')).toBeVisible();
  await expect(composer(page)).toHaveValue('Ce texte ne doit pas se perdre');
});

test('slow mode shows its countdown after a 429', async ({ page, service, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  await expect(log(page).locator('[data-msg-row]').first()).toBeVisible();
  await service.control('faults', { path: `${GENERAL}/messages`, method: 'POST', status: 429, error: 'Mode lent actif', times: 1 });
  await composer(page).fill('trop vite');
  await composer(page).press('Enter');
  await expect(page.getByText(/^Mode lent — attendez \d+s avant d'envoyer$/)).toBeVisible();
  await expect(page.getByText(/^Mode lent — attendez encore \d+s avant d'envoyer$/)).toBeVisible();
  await expect(page.getByRole('textbox', { name: /^Attendez \d+s \(mode lent\)\.\.\.$/ })).toHaveValue('trop vite');
});

test('a highlight link opens the page around an old message', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  const latest = await (await page.request.get(`/api${GENERAL}/messages`)).json();
  const older = await (await page.request.get(`/api${GENERAL}/messages?before=${latest[0].id}&limit=50`)).json();
  const target = older[5];
  await page.goto(`${GENERAL}?highlight=${target.id}`);
  await expect(page.getByText("Affichage du contexte autour d'un message.")).toBeVisible();
  await expect(page.locator(`#msg-${target.id}`)).toBeInViewport({ timeout: 15_000 });
  await expect(page.locator(`#msg-${latest.at(-1).id}`)).toHaveCount(0);
  await page.getByRole('button', { name: 'Voir les derniers messages →' }).click();
  await expect(page.locator(`#msg-${latest.at(-1).id}`)).toBeVisible();
});

test('older messages load at the top without moving the first visible one', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  const list = log(page);
  await expect(list.locator('[data-msg-row]')).toHaveCount(50);
  // The first row may gain a group or lose its day divider once older rows come; the second one keeps its shape.
  const id = await list.locator('[data-msg-row]').nth(1).getAttribute('id');
  await list.evaluate((el) => (el.scrollTop = 100));
  const before = await page.locator(`#${id}`).boundingBox();
  await list.evaluate((el) => (el.scrollTop = 40));
  await expect(list.locator('[data-msg-row]')).toHaveCount(100);
  await expect(list).toHaveAttribute('aria-busy', 'false');
  const after = await page.locator(`#${id}`).boundingBox();
  // the scroll to 40 moved it down by 60 px; the prepended page must add nothing to that
  expect(Math.abs(after!.y - (before!.y + 60))).toBeLessThanOrEqual(1);
});

test('a long history is drawn a few screens at a time, older rows stay in place and the jump button comes back down', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  const list = log(page);
  const rows = list.locator('[data-msg-row]');
  await expect(rows).toHaveCount(50);
  const newest = await rows.last().getAttribute('id');
  // Climb: every step keeps the row being read where it was, and the list never draws the whole history.
  const climb = async () => {
    const id = await rows.nth(1).getAttribute('id');
    await list.evaluate((el) => (el.scrollTop = 100));
    const before = await page.locator(`#${id}`).boundingBox();
    await list.evaluate((el) => (el.scrollTop = 40));
    await expect(list).toHaveAttribute('aria-busy', 'false');
    await expect.poll(async () => (await rows.nth(1).getAttribute('id')) !== id).toBe(true);
    const after = await page.locator(`#${id}`).boundingBox();
    expect(Math.abs(after!.y - (before!.y + 60))).toBeLessThanOrEqual(1);
    expect(await rows.count()).toBeLessThanOrEqual(200);
  };
  for (let step = 0; step < 6; step++) await climb();
  await expect(page.locator(`#${newest}`)).toHaveCount(0);
  await page.getByRole('button', { name: /^Aller en bas/ }).click();
  await expect(page.locator(`#${newest}`)).toBeInViewport();
  await expect(page.getByRole('button', { name: /^Aller en bas/ })).toHaveCount(0);
  // Back at the bottom only the newest rows are drawn; climbing again draws the loaded ones without moving.
  expect(await rows.count()).toBeLessThanOrEqual(60);
  for (let step = 0; step < 3; step++) await climb();
});

test('rows that grow after they are drawn move neither a reader at the bottom nor one reading further up', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto(GENERAL);
  const list = log(page);
  await expect(list.locator('[data-msg-row]')).toHaveCount(50);
  const gap = () => list.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
  // As an image or a link preview arriving late would.
  const grow = (index: number) =>
    list.evaluate((el, i) => {
      const extra = document.createElement('div');
      extra.style.height = '300px';
      el.querySelectorAll('[data-msg-row]')[i]!.append(extra);
    }, index);
  await page.keyboard.press('End');
  await expect.poll(gap).toBeLessThan(2);
  await grow(48);
  await expect.poll(gap).toBeLessThan(2);

  await list.evaluate((el) => (el.scrollTop = el.scrollHeight / 2));
  const row = list.locator('[data-msg-row]').nth(30);
  await row.scrollIntoViewIfNeeded();
  const before = (await row.boundingBox())!.y;
  await grow(3);
  await expect.poll(async () => Math.abs((await row.boundingBox())!.y - before)).toBeLessThanOrEqual(1);
});
