import { readFile } from 'node:fs/promises';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { AUTOPLAY, FAKE_MEDIA, chromiumWith } from './chromium';
import { peerLoudness } from './media';

test.use(chromiumWith(...FAKE_MEDIA, AUTOPLAY));

const SALON = '/servers/1/channels/10';

async function join(page: Page) {
  await page.goto(SALON);
  await page.getByRole('button', { name: 'Rejoindre le vocal' }).click();
  await expect(page.getByRole('toolbar', { name: 'Contrôles vocaux' })).toBeVisible();
}

const tile = (page: Page, name: string) => page.locator(`figure[data-kind="camera"][aria-label="${name}"]`);

test('three in Salon vocal: a reaction floats on every page, a raised hand shows on the others with a toast, layouts rearrange the tiles', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
}) => {
  // three pages with live media: slow on a loaded two-core machine
  test.slow();
  const errors: string[] = [];
  for (const p of [page, secondPage, thirdPage]) p.on('pageerror', (e) => errors.push(e.message));
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  for (const p of [page, secondPage, thirdPage]) await join(p);
  await expect(tile(page, 'carol')).toBeVisible();
  await expect(tile(thirdPage, 'bob')).toBeVisible();

  await page.getByRole('button', { name: 'Envoyer une réaction' }).click();
  await page.getByRole('menuitem', { name: '🎉' }).click();
  for (const p of [page, secondPage, thirdPage]) await expect(p.locator('[data-reaction="🎉"]')).toHaveCount(1);

  await secondPage.getByRole('button', { name: 'Lever/baisser la main' }).click();
  for (const p of [page, thirdPage]) {
    await expect(p.getByText('✋ bob a levé la main')).toBeVisible();
    await expect(tile(p, 'bob').getByLabel('Main levée')).toBeVisible();
  }
  await expect(secondPage.getByText('✋ bob a levé la main')).toHaveCount(0);
  await secondPage.getByRole('button', { name: 'Lever/baisser la main' }).click();
  await expect(tile(page, 'bob').getByLabel('Main levée')).toHaveCount(0);

  // Presentation without a shared screen says so; spotlight puts the chosen tile large.
  await page.getByRole('button', { name: 'Présentation' }).click();
  await expect(page.getByText("Aucun partage d'écran actif")).toBeVisible();
  await page.getByRole('button', { name: 'Spotlight' }).click();
  await expect(page.locator('.qn-voice-large figure')).toHaveAttribute('data-key', '1-cam');
  await page.locator('figure[title="Mettre en avant carol"]').click();
  await expect(page.locator('.qn-voice-large figure')).toHaveAttribute('data-key', '3-cam');
  expect(errors).toEqual([]);
});

/** Counts the soundboard sounds this page starts playing. */
const countPlays = (page: Page) =>
  page.addInitScript(() => {
    const w = window as unknown as { __soundPlays: string[] };
    w.__soundPlays = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      if (this.src.includes('/sound.')) w.__soundPlays.push(this.src);
      return play.call(this);
    };
  });
const plays = (page: Page) => page.evaluate(() => (window as unknown as { __soundPlays: string[] }).__soundPlays.length);

/** How many sampled pixels of the open whiteboard differ from its background. */
const inked = (page: Page) =>
  page.getByLabel('Surface de dessin').evaluate((c: HTMLCanvasElement) => {
    const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4 * 7) if (data[i] !== 0x1e || data[i + 1] !== 0x1f || data[i + 2] !== 0x29) n += 1;
    return n;
  });

test('a sound plays once on each page; a rectangle alice draws appears on bob’s open whiteboard, carol opening it later finds it empty', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
}) => {
  // three pages with live media: slow on a loaded two-core machine
  test.slow();
  for (const p of [page, secondPage, thirdPage]) await countPlays(p);
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await signIn(thirdPage, 'carol');
  const added = await page.request.post('/api/servers/1/soundboard', {
    multipart: { name: 'Bip', file: { name: 'bip.mp3', mimeType: 'audio/mpeg', buffer: Buffer.alloc(256, 1) } },
  });
  expect(added.status()).toBe(201);
  for (const p of [page, secondPage, thirdPage]) await join(p);
  await expect(tile(page, 'carol')).toBeVisible();

  await page.getByRole('button', { name: 'Soundboard' }).click();
  await page.getByRole('complementary', { name: 'Soundboard' }).getByRole('button', { name: 'Bip', exact: true }).click();
  for (const p of [page, secondPage, thirdPage]) await expect.poll(() => plays(p)).toBe(1);

  await secondPage.getByRole('button', { name: 'Tableau blanc' }).click();
  await page.getByRole('button', { name: 'Tableau blanc' }).click();
  await page.getByRole('button', { name: 'Rectangle' }).click();
  const box = (await page.getByLabel('Surface de dessin').boundingBox())!;
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height * 0.8);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.5, box.y + box.height * 0.5, { steps: 4 });
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.2, { steps: 4 });
  await page.mouse.up();
  await expect.poll(() => inked(secondPage)).toBeGreaterThan(0);
  await thirdPage.getByRole('button', { name: 'Tableau blanc' }).click();
  await expect(thirdPage.getByLabel('Surface de dessin')).toBeVisible();
  expect(await inked(thirdPage)).toBe(0);
  await thirdPage.keyboard.press('Escape');
  await expect(thirdPage.getByRole('dialog', { name: 'Tableau blanc' })).toHaveCount(0);
  // each page played the sound once, the sender's own echo included
  for (const p of [page, secondPage, thirdPage]) expect(await plays(p)).toBe(1);
});

test('stage: bob asks to speak, alice invites him, he comes back with his microphone and she hears him; bob has no way to promote himself', async ({
  page,
  secondPage,
  signIn,
}) => {
  // three pages with live media: slow on a loaded two-core machine
  test.slow();
  const errors: string[] = [];
  for (const p of [page, secondPage]) p.on('pageerror', (e) => errors.push(e.message));
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const created = await page.request.post('/api/servers/1/channels', { data: { name: 'Scène', type: 'stage' } });
  expect(created.ok()).toBe(true);
  const stageId = String(((await created.json()) as { id: string | number }).id);
  await page.goto(`/servers/1/channels/${stageId}`);
  await secondPage.goto(`/servers/1/channels/${stageId}`);
  await expect(page.getByText('Aucun orateur pour le moment')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Inviter bob à parler' })).toBeVisible();
  await expect(secondPage.getByRole('button', { name: 'Prendre la parole' })).toHaveCount(0);
  await expect(secondPage.getByRole('button', { name: /^Inviter/ })).toHaveCount(0);

  await secondPage.getByRole('button', { name: 'Demander à parler' }).click();
  await expect(secondPage.getByRole('button', { name: 'Demande envoyée...' })).toBeDisabled();
  await expect(page.getByText('✋ bob demande à parler')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Mains levées (1)' })).toBeVisible();
  await page.getByRole('button', { name: 'Inviter bob', exact: true }).click();

  await expect(secondPage.getByRole('button', { name: 'Quitter la scène' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Rétrograder bob' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Mains levées (0)' })).toBeVisible();
  await expect.poll(() => peerLoudness(page, '2'), { timeout: 20_000 }).toBeGreaterThan(0);

  // Leaving the page (within the app, the gateway stays open) as a speaker steps down first.
  await secondPage.evaluate(() => {
    history.pushState({}, '', '/friends');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(page.getByText('Aucun orateur pour le moment')).toBeVisible();
  expect(errors).toEqual([]);
});

test('the sidebar panel follows the session from another page, and the mini-player shows the camera there', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await join(page);
  await page.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Activer la caméra' }).click();
  const panel = page.getByRole('region', { name: 'Vocal connecté' });
  await expect(panel.getByRole('link', { name: 'Salon vocal' })).toBeVisible();
  const mini = page.locator('.qn-call-mini');
  await expect(mini).toHaveCount(0);
  // within the app (a reload would end the session)
  await page.evaluate(() => {
    history.pushState({}, '', '/friends');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(page).toHaveURL(/\/friends$/);
  await expect(mini.getByText('Salon vocal')).toBeVisible();
  // the tile mounts after the camera came on: it still shows the picture
  await expect.poll(() => mini.locator('video').evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);
  await expect(mini.getByRole('button', { name: "Agrandir l'appel" })).toBeVisible();
  await panel.getByRole('button', { name: 'Couper le micro' }).click();
  await expect(panel.getByRole('button', { name: 'Réactiver le micro' })).toBeVisible();
  await mini.getByRole('button', { name: "Agrandir l'appel" }).click();
  await expect(page).toHaveURL(/\/servers\/1\/channels\/10$/);
  await panel.getByRole('button', { name: 'Quitter le salon vocal' }).click();
  await expect(panel).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Rejoindre le vocal' })).toBeVisible();
});

test('recording with the camera on saves one WebM that Chromium decodes, with picture and sound', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await join(page);
  await page.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Activer la caméra' }).click();
  const own = tile(page, 'alice (Vous)').locator('video');
  await expect.poll(() => own.evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);

  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await expect(page.getByText('Enregistrement démarré')).toBeVisible();
  await expect(page.getByText('seul le son est enregistré')).toHaveCount(0);
  // a little over a second of camera, measured on the camera itself
  const from = await own.evaluate((v: HTMLVideoElement) => v.currentTime);
  await expect.poll(() => own.evaluate((v: HTMLVideoElement) => v.currentTime)).toBeGreaterThan(from + 1.2);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: "Arrêter l'enregistrement" }).click()]);
  expect(download.suggestedFilename()).toMatch(/^quillnest-recording-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.webm$/);
  const bytes = await readFile(await download.path());
  const text = bytes.toString('latin1');
  // the track list names a VP8 or VP9 picture and an Opus sound
  expect(text).toMatch(/V_VP[89]/);
  expect(text).toContain('A_OPUS');

  const decoded = await page.evaluate(async (base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const video = document.createElement('video');
    video.muted = true;
    video.src = URL.createObjectURL(new Blob([data], { type: 'video/webm' }));
    await new Promise((resolve, reject) => {
      video.onloadeddata = resolve;
      video.onerror = () => reject(new Error(video.error?.message ?? 'not decodable'));
    });
    const sound = await new AudioContext().decodeAudioData(data.slice().buffer);
    return { width: video.videoWidth, height: video.videoHeight, frame: video.readyState >= 2, seconds: sound.duration };
  }, bytes.toString('base64'));
  expect(decoded.seconds).toBeGreaterThan(1);
  expect(decoded.width).toBeGreaterThan(0);
  expect(decoded.height).toBeGreaterThan(0);
  expect(decoded.frame).toBe(true);
});
