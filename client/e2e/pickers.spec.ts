import type { Page } from '@playwright/test';
import { apiAs } from './api';
import { expect, test, type Service } from './fixtures';

test.describe.configure({ timeout: 180_000 });

const GENERAL = '/servers/1/channels/7';
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

/** Tenor's address leads to the local service's stand-in. */
async function tenorToStandIn(page: Page, service: Service) {
  await page.route('https://tenor.googleapis.com/v2/**', async (route) => {
    const u = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${service.url}/tenor${u.pathname}${u.search}` }) });
  });
}

test('emoji, GIF, stickers and "Plus de réactions" reach bob', async ({ page, secondPage, service, signIn }) => {
  const bob = await apiAs(service, 'bob');
  const bobText = `Quelqu'un a faim ? ${Date.now().toString(36)}`;
  const bobMessage = await bob.call<{ id: string }>('POST', `${GENERAL}/messages`, { content: bobText });
  await tenorToStandIn(page, service);
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await secondPage.goto(GENERAL);
  await page.goto(GENERAL);
  const composer = page.getByRole('textbox', { name: 'Message dans #général' });
  const bobLog = secondPage.getByRole('log', { name: 'Historique des messages' });
  await expect(page.locator(`#msg-${bobMessage.id}`)).toBeVisible();

  // an emoji at the caret, then at the head of the recent ones
  await composer.fill('Bon appétit  !');
  await composer.press('ArrowLeft');
  await composer.press('ArrowLeft');
  await page.getByRole('button', { name: 'Emoji' }).click();
  const emoji = page.getByRole('dialog', { name: 'Emoji' });
  await emoji.getByRole('tab', { name: 'Nourriture' }).click();
  await emoji.getByRole('group', { name: 'Nourriture' }).getByRole('button', { name: '🍕' }).click();
  await expect(emoji).toHaveCount(0);
  await expect(composer).toHaveValue('Bon appétit 🍕 !');
  await page.getByRole('button', { name: 'Emoji' }).click();
  await expect(emoji.getByRole('group', { name: 'Récents' }).getByRole('button').first()).toHaveText('🍕');
  await page.keyboard.press('Escape');
  await expect(emoji).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Emoji' })).toBeFocused();
  await composer.press('Enter');
  await expect(bobLog.getByText('Bon appétit 🍕 !')).toBeVisible();

  // a searched GIF
  await page.getByRole('button', { name: 'GIF' }).click();
  const gif = page.getByRole('dialog', { name: 'GIF' });
  await expect(gif.getByText('Trending')).toBeVisible();
  await expect(gif.getByRole('button', { name: 'chat 1' })).toBeVisible();
  await gif.getByRole('searchbox', { name: 'Chercher un GIF...' }).fill('chien');
  await gif.getByRole('button', { name: 'chien 2' }).click();
  await expect(gif).toHaveCount(0);
  await expect(bobLog.getByText(/\/tenor\/media\/qn7\/gif\.gif/)).toBeVisible();

  // a global sticker
  await page.getByRole('button', { name: 'Stickers' }).click();
  const stickers = page.getByRole('dialog', { name: 'Stickers' });
  await stickers.getByRole('tab', { name: 'Global' }).click();
  await stickers.getByRole('button', { name: 'fire' }).click();
  await expect(bobLog.getByRole('img', { name: 'Sticker fire' })).toBeVisible();

  // alice's own PNG sticker
  await page.getByRole('button', { name: 'Stickers' }).click();
  await expect(stickers.getByText('Aucun sticker — les admins peuvent en ajouter via le bouton ci-dessous.')).toBeVisible();
  await expect(stickers.getByText('0/60')).toBeVisible();
  await stickers.getByRole('button', { name: 'Ajouter' }).click();
  await stickers.getByRole('textbox', { name: 'Nom du sticker' }).fill('chouette');
  await stickers.getByLabel('Fichier du sticker').setInputFiles({ name: 'chouette.png', mimeType: 'image/png', buffer: PNG });
  await stickers.getByRole('button', { name: 'Uploader' }).click();
  await expect(page.getByText('Sticker ajouté')).toBeVisible();
  await expect(stickers.getByText('1/60')).toBeVisible();
  await stickers.getByRole('button', { name: 'chouette' }).click();
  const tile = bobLog.getByRole('img', { name: 'Sticker chouette' });
  await expect(tile).toBeVisible();
  await expect.poll(() => tile.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1);

  // bob may not add one: the service says why
  await secondPage.getByRole('button', { name: 'Stickers' }).click();
  const bobStickers = secondPage.getByRole('dialog', { name: 'Stickers' });
  await expect(bobStickers.getByText('1/60')).toBeVisible();
  await bobStickers.getByRole('button', { name: 'Ajouter' }).click();
  await bobStickers.getByRole('textbox', { name: 'Nom du sticker' }).fill('pirate');
  await bobStickers.getByLabel('Fichier du sticker').setInputFiles({ name: 'pirate.png', mimeType: 'image/png', buffer: PNG });
  await bobStickers.getByRole('button', { name: 'Uploader' }).click();
  await expect(secondPage.getByText('Permission refusée')).toBeVisible();

  // a reaction from the full picker
  await page.locator(`#msg-${bobMessage.id}`).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Plus de réactions' }).click();
  const more = page.getByRole('dialog', { name: 'Plus de réactions' });
  await more.getByRole('searchbox', { name: 'Rechercher un emoji...' }).fill('pizza');
  await more.getByRole('button', { name: '🍕' }).click();
  await expect(secondPage.locator(`#msg-${bobMessage.id}`).getByRole('button', { name: '🍕 — 1 réaction' })).toBeVisible();
});
