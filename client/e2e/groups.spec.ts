import type { Page } from '@playwright/test';
import { DEMO_PASSWORD, expect, mail, test } from './fixtures';
import { auditRoute, describe, type AuditRow } from './axeAudit.mjs';

const list = (page: Page) => page.getByRole('region', { name: 'Messages directs' });
const log = (page: Page) => page.getByRole('log', { name: /^Messages de / });
const memberCount = (page: Page) => page.locator('.qn-gdm-header .qn-gdm-count');
const bubble = (page: Page, text: string) => log(page).locator('[data-gdm-row]').filter({ hasText: text });

/** Opens "Projet Quillnest" from the conversation list; returns its path. */
async function openDemoGroup(page: Page): Promise<string> {
  await list(page).getByRole('link', { name: /Projet Quillnest/ }).click();
  await expect(page).toHaveURL(/\/dms\/groups\/[^/?]+$/);
  await expect(page.getByRole('heading', { name: 'Projet Quillnest' })).toBeVisible();
  await expect(log(page).locator('[data-gdm-row]').first()).toBeVisible();
  return new URL(page.url()).pathname;
}

test('alice accepts carol, then creates a group with bob and carol: both are told and see the new row live', async ({ page, secondPage, thirdPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');

  await page.getByRole('tab', { name: /^En attente/ }).click();
  await page.getByRole('button', { name: /^Accepter carol#/ }).click();
  await expect(page.getByText('Aucune demande reçue')).toBeVisible();

  await list(page).getByRole('button', { name: 'Nouveau groupe' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nouveau groupe (max 10)' });
  const create = dialog.getByRole('button', { name: /^Créer/ });
  const friends = dialog.getByRole('list', { name: 'Amis' });
  await friends.getByRole('button', { name: /bob/ }).click();
  // one friend is not a group yet
  await expect(create).toBeDisabled();
  await dialog.getByRole('searchbox', { name: 'Chercher des amis' }).fill('car');
  await friends.getByRole('button', { name: /carol/ }).click();
  await expect(create).toHaveText('Créer (2 membres)');
  await expect(dialog.getByRole('button', { name: 'Retirer bob' })).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Retirer carol' })).toBeVisible();
  await dialog.getByRole('searchbox', { name: 'Chercher des amis' }).fill('zzz');
  await expect(dialog.getByText('Aucun ami trouvé')).toBeVisible();
  await create.click();

  await expect(dialog).toHaveCount(0);
  await expect(page).toHaveURL(/\/dms\/groups\/[^/?]+$/);
  await expect(page.getByRole('heading', { name: 'alice, bob, carol' })).toBeVisible();
  await expect(memberCount(page)).toHaveText('3 membres');
  for (const other of [secondPage, thirdPage]) {
    await expect(other.getByText('Groupe créé : alice, bob, carol')).toBeVisible();
    await expect(list(other).getByRole('link', { name: /alice, bob, carol/ })).toBeVisible();
  }
});

test('in "Projet Quillnest", bob’s message reaches alice and carol; carol’s reaction counts for all and stays hers when bob takes his back', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  for (const p of [page, secondPage, thirdPage]) await openDemoGroup(p);

  const text = `Nouvelle maquette prête ${Date.now().toString(36)}`;
  const box = secondPage.getByRole('textbox', { name: 'Message dans Projet Quillnest...' });
  await box.pressSequentially('Nouvelle');
  for (const p of [page, thirdPage]) await expect(p.getByText("bob est en train d'écrire...")).toBeVisible();
  await box.fill(text);
  await box.press('Enter');
  await expect(box).toHaveValue('');
  // mine on the right without a name; the others' on the left with it
  await expect(bubble(secondPage, text)).toHaveClass(/qn-gdm-mine/);
  for (const p of [page, thirdPage]) {
    await expect(bubble(p, text)).not.toHaveClass(/qn-gdm-mine/);
    await expect(bubble(p, text).locator('.qn-gdm-author')).toHaveText('bob');
  }

  const react = async (p: Page) => {
    const row = bubble(p, text);
    await row.hover();
    await row.getByRole('button', { name: 'Réagir' }).click();
    await row.getByRole('group', { name: 'Choisir une réaction' }).getByRole('button', { name: '👍' }).click();
  };
  await react(thirdPage);
  await react(secondPage);
  for (const p of [page, secondPage, thirdPage]) await expect(bubble(p, text).getByRole('button', { name: '👍 2' })).toBeVisible();
  // bob takes his back with the chip
  await bubble(secondPage, text).getByRole('button', { name: '👍 2' }).click();
  for (const p of [page, secondPage, thirdPage]) await expect(bubble(p, text).getByRole('button', { name: '👍 1' })).toBeVisible();
  await expect(bubble(thirdPage, text).getByRole('button', { name: '👍 1' })).toHaveAttribute('aria-pressed', 'true');
  await expect(bubble(secondPage, text).getByRole('button', { name: '👍 1' })).toHaveAttribute('aria-pressed', 'false');
  await expect(bubble(page, text).getByRole('button', { name: '👍 1' })).toHaveAttribute('title', 'carol');
});

test('alice renames the group: bob’s header and list follow live', async ({ page, secondPage, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await openDemoGroup(page);
  await openDemoGroup(secondPage);

  await page.getByRole('button', { name: 'Paramètres du groupe' }).click();
  const field = page.getByRole('textbox', { name: 'Nouveau nom du groupe' });
  await expect(field).toHaveAttribute('placeholder', 'Projet Quillnest');
  await field.fill('  Équipe démo  ');
  await page.getByRole('button', { name: 'Renommer', exact: true }).click();
  await expect(page.getByText('Groupe renommé en "Équipe démo"')).toBeVisible();
  await expect(field).toHaveValue('');

  await expect(secondPage.getByRole('heading', { name: 'Équipe démo' })).toBeVisible();
  await expect(list(secondPage).getByRole('link', { name: /Équipe démo/ })).toBeVisible();
  await expect(secondPage).toHaveTitle(/Équipe démo \| Quillnest$/);
});

test('pins follow live in the open panel; alice edits in place and deletes after confirming, and bob’s page follows', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const path = await openDemoGroup(page);
  await openDemoGroup(secondPage);
  const bob = await session(service.url, 'bob');

  await page.getByRole('button', { name: 'Messages épinglés' }).click();
  const pins = page.getByRole('complementary', { name: 'Messages épinglés' });
  await expect(pins.getByText('Aucun message épinglé.')).toBeVisible();
  const history = await bob('GET', `${path}/messages`);
  await bob('PUT', `${path}/messages/${history[1].id}/pin`);
  await expect(pins.getByText(/Je m’occupe de la démo/)).toBeVisible();
  await pins.getByRole('button', { name: 'Désépingler ce message' }).click();
  await expect(page.getByText('Message désépinglé')).toBeVisible();
  await expect(pins.getByText('Aucun message épinglé.')).toBeVisible();

  const box = page.getByRole('textbox', { name: 'Message dans Projet Quillnest...' });
  await box.fill('brouillon de compte rendu');
  await box.press('Enter');
  const draftRow = bubble(page, 'brouillon de compte rendu');
  const mine = log(page).locator(`[data-gdm-row="${await draftRow.getAttribute('data-gdm-row')}"]`);
  await mine.hover();
  await mine.getByRole('button', { name: 'Modifier' }).click();
  const edit = mine.getByRole('textbox', { name: 'Modifier le message' });
  await edit.fill('compte rendu final');
  await edit.press('Enter');
  await expect(page.getByText('Message modifié')).toBeVisible();
  await expect(bubble(secondPage, 'compte rendu final')).toContainText('(modifié)');

  const edited = bubble(page, 'compte rendu final');
  await edited.hover();
  await edited.getByRole('button', { name: 'Supprimer' }).click();
  await expect(page.getByText('Êtes-vous sûr de vouloir supprimer ce message ? Cette action est irréversible.')).toBeVisible();
  await page.getByRole('button', { name: 'Supprimer', exact: true }).last().click();
  await expect(bubble(secondPage, 'compte rendu final')).toHaveCount(0);
  await expect(bubble(page, 'compte rendu final')).toHaveCount(0);
});

test('a search from two characters opens the found message highlighted', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await openDemoGroup(page);
  await page.getByRole('button', { name: 'Rechercher dans le groupe' }).click();
  const field = page.getByRole('searchbox', { name: 'Rechercher dans ce groupe' });
  await expect(field).toBeFocused();
  await field.fill('zzz');
  await field.press('Enter');
  await expect(page.getByText('Aucun résultat pour "zzz"')).toBeVisible();
  await field.fill('démo');
  await field.press('Enter');
  const panel = page.getByRole('complementary', { name: 'Rechercher' });
  await panel.getByRole('button', { name: /bob.*démo des messages privés/ }).click();
  await expect(page).toHaveURL(/\/dms\/groups\/[^/?]+\?highlight=/);
  await expect(bubble(page, 'Je m’occupe de la démo des messages privés.')).toBeInViewport();
});

test('a file sent with a message shows with it once its files came; a failed send keeps the text', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const path = await openDemoGroup(page);
  await openDemoGroup(secondPage);

  const box = page.getByRole('textbox', { name: 'Message dans Projet Quillnest...' });
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Joindre un fichier' }).click();
  await (await chooser).setFiles({ name: 'plan.txt', mimeType: 'text/plain', buffer: Buffer.from('étapes du projet') });
  await box.fill('le plan du projet');
  await box.press('Enter');
  for (const p of [page, secondPage]) {
    const row = bubble(p, 'le plan du projet');
    await expect(row).toBeVisible();
    await expect(row.getByRole('link', { name: /plan\.txt/ })).toBeVisible();
  }

  await service.control('faults', { path: `${path}/messages`, method: 'POST', status: 500, times: 1 });
  await box.fill('Ce texte ne doit pas se perdre');
  await box.press('Enter');
  await expect(page.getByText("Erreur d'envoi")).toBeVisible();
  await expect(box).toHaveValue('Ce texte ne doit pas se perdre');
  await expect(bubble(secondPage, 'Ce texte ne doit pas se perdre')).toHaveCount(0);
});

test('bob’s gateway cut while alice writes: once it is back, her message shows in his open page', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await openDemoGroup(page);
  await openDemoGroup(secondPage);

  await service.control('gateway/refuse', { status: 503 });
  await service.control('gateway/drop', { user_id: '2' });
  await expect(secondPage.getByRole('alert').filter({ hasText: 'Connexion perdue' })).toBeVisible();
  const box = page.getByRole('textbox', { name: 'Message dans Projet Quillnest...' });
  await box.fill('pendant la coupure');
  await box.press('Enter');
  await expect(bubble(page, 'pendant la coupure')).toBeVisible();
  await expect(bubble(secondPage, 'pendant la coupure')).toHaveCount(0);

  await service.control('gateway/refuse', { status: null });
  await expect(secondPage.getByRole('alert').filter({ hasText: 'Connexion perdue' })).toHaveCount(0, { timeout: 15_000 });
  await expect(bubble(secondPage, 'pendant la coupure')).toBeVisible();
});

test('bob leaves from the list and alice’s member count drops live; carol, removed while on the page, lands on /', async ({
  page,
  secondPage,
  thirdPage,
  service,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  const path = await openDemoGroup(page);
  await openDemoGroup(thirdPage);
  await expect(memberCount(page)).toHaveText('3 membres');

  await list(secondPage).getByRole('link', { name: /Projet Quillnest/ }).click({ button: 'right' });
  await secondPage.getByRole('menuitem', { name: 'Quitter le groupe' }).click();
  await expect(secondPage.getByText('Quitter le groupe "Projet Quillnest" ?')).toBeVisible();
  await secondPage.getByRole('button', { name: 'Quitter', exact: true }).click();
  await expect(secondPage).toHaveURL(/\/friends$/);
  await expect(list(secondPage).getByRole('link', { name: /Projet Quillnest/ })).toHaveCount(0);
  await expect(memberCount(page)).toHaveText('2 membres');

  const groupId = path.split('/').pop()!;
  await service.control(`groups/${groupId}/remove`, { user_id: '3' });
  await expect.poll(() => new URL(thirdPage.url()).pathname).toMatch(/^\/(friends)?$/);
});

/** A user's calls to the service, outside any page. */
async function session(serviceUrl: string, name: string) {
  const login = await fetch(`${serviceUrl}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail(name), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  return async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${serviceUrl}/api${path}`, {
      method,
      headers: { authorization: `Bearer ${login.access_token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    expect(res.ok, `${method} ${path}: ${res.status}`).toBe(true);
    return res.json();
  };
}

test('a long history: the marker above the 48th of 50 for 3 unread, older pages keep the view in place, and a message while reading counts', async ({
  page,
  service,
  signIn,
}) => {
  const bob = await session(service.url, 'bob');
  const alice = await session(service.url, 'alice');
  const groupId = (await alice('GET', '/dms')).find((e: { is_group?: boolean }) => e.is_group).id as string;
  // after the 6 demo messages, 57 from alice (her own, so read), then 3 from bob she has not read
  for (let i = 1; i <= 57; i++) await alice('POST', `/dms/groups/${groupId}/messages`, { content: `historique ${i}` });
  for (let i = 1; i <= 3; i++) await bob('POST', `/dms/groups/${groupId}/messages`, { content: `nouveau ${i}` });

  await signIn(page, 'alice');
  const row = list(page).getByRole('link', { name: /Projet Quillnest/ });
  await expect(row.getByRole('status', { name: /3 messages non lus/ })).toBeVisible();
  await row.click();
  const rows = log(page).locator('[data-gdm-row]');
  await expect(rows).toHaveCount(50);
  // the separator sits just above bob's first unread message, the 48th loaded
  const marker = log(page).getByRole('separator').filter({ hasText: 'Nouveaux messages' });
  await expect(marker).toHaveCount(1);
  await expect(log(page).locator('.qn-gdm-slot').nth(47).getByText('Nouveaux messages')).toBeVisible();
  await expect(log(page).locator('.qn-gdm-slot').nth(47)).toContainText('nouveau 1');

  // older messages come above without moving what is read
  const scroller = log(page);
  await scroller.evaluate((el) => (el.scrollTop = 0));
  const anchor = log(page).locator(`[data-gdm-row="${await rows.first().getAttribute('data-gdm-row')}"]`);
  const before = await anchor.boundingBox();
  await page.getByRole('button', { name: 'Charger plus' }).click();
  await expect(rows).toHaveCount(66);
  const after = await anchor.boundingBox();
  expect(Math.abs((after?.y ?? 0) - (before?.y ?? 0))).toBeLessThan(4);
  await expect(page.getByRole('button', { name: 'Charger plus' })).toHaveCount(0);
  await expect(log(page).getByText('Bienvenue dans le groupe du projet !')).toBeVisible();

  // reading history: a new message counts instead of scrolling, and the button takes the view down
  await bob('POST', `/dms/groups/${groupId}/messages`, { content: 'pendant la lecture' });
  const jump = page.getByRole('button', { name: '↓ 1 nouveau message' });
  await expect(jump).toBeVisible();
  await jump.click();
  await expect(bubble(page, 'pendant la lecture')).toBeInViewport();
  await expect(jump).toHaveCount(0);
});

test.describe('accessibility of the group page, its panels and the creation dialog', () => {
  const rows: (Omit<AuditRow, 'path'> & { inGroup: boolean })[] = [
    { name: 'groupe', inGroup: true, shows: ['.qn-gdm-row', '.qn-gdm-header'], signedIn: true },
    { name: 'groupe, membres', inGroup: true, press: ['button[aria-label="Membres du groupe"]'], shows: ['.qn-gdm-members li'], signedIn: true },
    { name: 'groupe, paramètres', inGroup: true, press: ['button[aria-label="Paramètres du groupe"]'], shows: ['.qn-gdm-danger'], signedIn: true },
    { name: 'nouveau groupe', inGroup: false, press: ['.qn-convs-new'], shows: ['[role="dialog"] .qn-newgroup-list li'], signedIn: true },
  ];
  for (const { inGroup, ...row } of rows) {
    test(row.name, async ({ page, service, signIn }) => {
      const alice = await session(service.url, 'alice');
      const groupId = (await alice('GET', '/dms')).find((e: { is_group?: boolean }) => e.is_group).id as string;
      await signIn(page, 'alice');
      const r = await auditRoute((expression) => page.evaluate(expression), { ...row, path: inGroup ? `/dms/groups/${groupId}` : '/friends' });
      expect(describe(r.violations)).toEqual([]);
    });
  }
});
