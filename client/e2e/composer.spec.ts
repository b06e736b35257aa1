import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

const GENERAL = '/servers/1/channels/7';
const composer = (page: Page, channel = 'général') => page.getByRole('textbox', { name: `Message dans #${channel}` });

async function openGeneral(page: Page) {
  await page.goto(GENERAL);
  await expect(composer(page)).toBeVisible();
}

/** The newest message of général as the service holds it. */
async function lastMessage(page: Page) {
  const res = await page.request.get('/api/servers/1/channels/7/messages?limit=1');
  const [m] = await res.json();
  return m as { content: string | null; attachments: { filename: string; size: number; content_type: string }[] };
}

/** A noisy picture drawn in the page, so it compresses badly: a large file of the given type. */
async function pasteNoisyImage(page: Page, type: 'image/jpeg' | 'image/png', name: string, width: number, height: number) {
  return page.evaluate(
    async ({ type, name, width, height }) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const g = canvas.getContext('2d')!;
      const img = g.createImageData(width, height);
      for (let i = 0; i < img.data.length; i += 65536) crypto.getRandomValues(img.data.subarray(i, i + 65536));
      for (let i = 3; i < img.data.length; i += 4) img.data[i] = 255;
      g.putImageData(img, 0, 0);
      const blob: Blob = await new Promise((r) => canvas.toBlob((b) => r(b!), type, 0.98));
      const file = new File([blob], name, { type });
      const data = new DataTransfer();
      data.items.add(file);
      document.body.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      return file.size;
    },
    { type, name, width, height },
  );
}

test('a draft survives switching channels and a reload', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await openGeneral(page);
  await composer(page).fill('brouillon du général');
  await page.getByRole('button', { name: 'annonces', exact: true }).click();
  await expect(composer(page, 'annonces')).toHaveValue('');
  // The row of the channel left with a draft carries the pending-draft mark.
  await page.getByRole('button', { name: 'général Brouillon en attente', exact: true }).click();
  await expect(composer(page)).toHaveValue('brouillon du général');
  await page.reload();
  await expect(composer(page)).toHaveValue('brouillon du général');
});

test('a pasted image becomes an attachment and is uploaded with the message', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await openGeneral(page);
  await pasteNoisyImage(page, 'image/png', 'capture.png', 40, 30);
  await expect(page.getByRole('img', { name: 'capture.png' })).toBeVisible();
  await composer(page).fill('regardez');
  await composer(page).press('Enter');
  await expect(page.getByRole('img', { name: 'capture.png' })).toHaveCount(0);
  await expect.poll(async () => (await lastMessage(page)).attachments.map((a) => a.filename)).toEqual(['capture.png']);
  expect((await lastMessage(page)).content).toBe('regardez');
  await expect(page.getByRole('log', { name: 'Historique des messages' }).getByText('regardez')).toBeVisible();
});

test('a 600 KiB file shows the progress toasts', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await openGeneral(page);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Joindre un fichier' }).click();
  await (await chooser).setFiles({ name: 'rapport.bin', mimeType: 'application/octet-stream', buffer: Buffer.alloc(600 * 1024, 7) });
  await expect(page.getByText('600 Ko')).toBeVisible();
  await composer(page).press('Enter');
  await expect(page.getByText(/^Envoi du fichier… \d+%$|^Fichier envoyé$/)).toBeVisible();
  await expect(page.getByText('Fichier envoyé')).toBeVisible();
  await expect.poll(async () => (await lastMessage(page)).attachments.map((a) => a.size)).toEqual([600 * 1024]);
});

test('a 2 MiB JPEG is re-encoded before upload; a 2 MiB PNG is sent as it is', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await openGeneral(page);
  const jpegSize = await pasteNoisyImage(page, 'image/jpeg', 'photo.jpg', 2400, 1600);
  expect(jpegSize).toBeGreaterThan(1_572_864);
  await expect(page.getByText(/^Photo optimisée : \d+\.\d Mo → /)).toBeVisible();
  await composer(page).press('Enter');
  await expect.poll(async () => (await lastMessage(page)).attachments.map((a) => a.filename)).toEqual(['photo.jpg']);
  const jpeg = (await lastMessage(page)).attachments[0]!;
  expect(jpeg.content_type).toBe('image/jpeg');
  expect(jpeg.size).toBeLessThan(jpegSize);

  const pngSize = await pasteNoisyImage(page, 'image/png', 'schema.png', 1000, 700);
  expect(pngSize).toBeGreaterThan(1_572_864);
  await expect(page.getByRole('img', { name: 'schema.png' })).toBeVisible();
  await composer(page).press('Enter');
  await expect.poll(async () => (await lastMessage(page)).attachments.map((a) => a.filename)).toEqual(['schema.png']);
  expect((await lastMessage(page)).attachments[0]!.size).toBe(pngSize);
});

test('a message scheduled one minute ahead arrives at its time', async ({ page, signIn }) => {
  test.setTimeout(150_000);
  await signIn(page, 'alice');
  await openGeneral(page);
  await composer(page).fill('Rappel : café à 16 h');
  await page.getByRole('button', { name: 'Programmer un message' }).click();
  const popover = page.getByRole('dialog', { name: 'Programmer un message' });
  await expect(popover.getByText('Rappel : café à 16 h')).toBeVisible();
  const when = await page.evaluate(() => {
    const d = new Date(Date.now() + 60_000);
    const p = (n: number) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}`;
  });
  await popover.getByLabel("Date d'envoi").fill(when);
  await popover.getByRole('button', { name: 'Programmer' }).click();
  await expect(page.getByText('Message programmé')).toBeVisible();
  await expect(composer(page)).toHaveValue('');
  await expect(popover.getByRole('list', { name: 'En attente' }).getByText('Rappel : café à 16 h')).toBeVisible();

  const log = page.getByRole('log', { name: 'Historique des messages' });
  await expect(log.getByText('Rappel : café à 16 h')).toBeVisible({ timeout: 100_000 });
});
