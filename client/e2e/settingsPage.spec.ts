import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { FAKE_MEDIA, chromiumWith } from './chromium';

test.use(chromiumWith(...FAKE_MEDIA));

const nav = (page: Page) => page.getByRole('navigation', { name: 'Paramètres' });
const section = (page: Page, name: string) => page.getByRole('main', { name });

test('sections by address, by click without new history entries, by search; Escape clears the search, then leaves', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/settings?section=sessions');
  await expect(section(page, 'Sessions')).toBeVisible();
  await page.goto('/settings?section=nowhere');
  await expect(section(page, 'Mon compte')).toBeVisible();

  await page.goto('/settings');
  const entries = await page.evaluate(() => history.length);
  await nav(page).getByRole('button', { name: 'Vie privée' }).click();
  await expect(page).toHaveURL(/\/settings\?section=privacy$/);
  await nav(page).getByRole('button', { name: 'Audio' }).click();
  await expect(section(page, 'Audio')).toBeVisible();

  const search = page.getByRole('searchbox', { name: 'Rechercher un réglage' });
  await search.fill('securite');
  await expect(nav(page).getByRole('listitem')).toHaveCount(1);
  await search.press('Enter');
  await expect(section(page, 'Sécurité')).toBeVisible();
  await expect(page).toHaveURL(/\/settings\?section=security$/);
  expect(await page.evaluate(() => history.length), 'choosing sections adds no history entry').toBe(entries);

  await search.fill('zzz');
  await expect(nav(page).getByText('Aucun réglage pour « zzz »')).toBeVisible();
  await search.press('Escape');
  await expect(search).toHaveValue('');
  await search.press('Escape');
  await expect(page).toHaveURL(/\/friends$/);
});

test('Escape first closes a dialog opened in a section, then leaves the page', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/settings?section=connected');
  await section(page, 'Comptes connectés').getByRole('button', { name: /^Connecter / }).first().click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(page).toHaveURL(/\/settings\?section=connected$/);
  await page.keyboard.press('Escape');
  await expect(page).toHaveURL(/\/friends$/);
});

test('a captured combination is saved once and leaves the zoom alone; reset brings the default back', async ({ page, signIn, service }) => {
  await signIn(page, 'alice');
  await page.goto('/settings?section=keybindings');
  await page.getByRole('button', { name: 'Activer/désactiver le micro : Ctrl+M' }).click();
  await expect(page.getByText('Appuyez sur la nouvelle combinaison... (Échap pour annuler)')).toBeVisible();
  await page.keyboard.down('Control');
  await page.keyboard.press('Minus');
  await expect(page.getByText('Combinaison : Ctrl+- — relâchez pour valider')).toBeVisible();
  await page.keyboard.up('Control');
  await expect(page.getByText('Raccourci enregistré')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Activer/désactiver le micro : Ctrl+-' })).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.style.fontSize)).toBe('');
  const posts = (await service.requests()).filter((r) => r.method === 'POST' && r.path.endsWith('/user/keybindings'));
  expect(posts).toHaveLength(1);

  await page.reload();
  await page.getByRole('button', { name: 'Remettre par défaut (Ctrl+M)' }).click();
  await expect(page.getByRole('button', { name: 'Activer/désactiver le micro : Ctrl+M' })).toBeVisible();
  await expect(page.getByRole('button', { name: /^Remettre par défaut/ })).toHaveCount(0);
});

test('fake devices: the meter moves, the preview plays, and leaving a section ends its stream', async ({ page, signIn }) => {
  await page.addInitScript(() => {
    const md = navigator.mediaDevices;
    const open = md.getUserMedia.bind(md);
    const w = window as unknown as { __streams: MediaStream[] };
    w.__streams = [];
    md.getUserMedia = async (c) => {
      const s = await open(c);
      w.__streams.push(s);
      return s;
    };
  });
  const live = (kind: string) =>
    page.evaluate(
      (k) =>
        (window as unknown as { __streams: MediaStream[] }).__streams
          .flatMap((s) => s.getTracks())
          .filter((t) => t.kind === k && t.readyState === 'live').length,
      kind,
    );

  await signIn(page, 'alice');
  await page.goto('/settings?section=audio');
  await section(page, 'Audio').getByRole('button', { name: 'Tester' }).click();
  await expect(page.getByRole('button', { name: 'Arrêter' })).toBeVisible();
  const meter = page.getByRole('meter', { name: 'Test microphone' });
  await expect.poll(async () => Number(await meter.getAttribute('aria-valuenow'))).toBeGreaterThan(0);
  // once opened, the devices show their own names
  await expect(page.getByLabel("Périphérique d'entrée (Microphone)").getByRole('option')).not.toHaveCount(1);
  expect(await live('audio')).toBe(1);

  await nav(page).getByRole('button', { name: 'Vidéo' }).click();
  await expect.poll(() => live('audio')).toBe(0);
  await section(page, 'Vidéo').getByRole('button', { name: 'Aperçu' }).click();
  const video = page.getByLabel('Aperçu caméra', { exact: true }).and(page.locator('video'));
  await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);
  expect(await video.evaluate((v: HTMLVideoElement) => v.muted)).toBe(true);
  expect(await live('video')).toBe(1);

  await nav(page).getByRole('button', { name: 'Avancé' }).click();
  await expect.poll(() => live('video')).toBe(0);
});
