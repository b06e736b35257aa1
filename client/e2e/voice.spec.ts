import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { FAKE_MEDIA, chromiumWith } from './chromium';

test.use(chromiumWith(...FAKE_MEDIA));

async function lastMessage(page: Page) {
  const res = await page.request.get('/api/servers/1/channels/7/messages?limit=1');
  const [m] = await res.json();
  return m as { content: string | null; attachments: { filename: string; size: number; content_type: string }[] };
}

test('Chromium records a voice message with its own recorder and sends it as WebM', async ({ page, signIn }) => {
  const encoderChunks: string[] = [];
  page.on('request', (r) => r.url().includes('encoderRecorder') && encoderChunks.push(r.url()));
  await signIn(page, 'alice');
  await page.goto('/servers/1/channels/7');
  await page.evaluate(() => {
    const md = navigator.mediaDevices;
    const open = md.getUserMedia.bind(md);
    (window as unknown as { __streams: MediaStream[] }).__streams = [];
    md.getUserMedia = async (c) => {
      const s = await open(c);
      (window as unknown as { __streams: MediaStream[] }).__streams.push(s);
      return s;
    };
  });
  const live = () =>
    page.evaluate(
      () =>
        (window as unknown as { __streams: MediaStream[] }).__streams.flatMap((s) => s.getTracks()).filter((t) => t.readyState === 'live').length,
    );

  await page.getByRole('button', { name: 'Enregistrer un message vocal' }).click();
  await expect(page.locator('.qn-voice-timer')).toHaveText('0:01', { timeout: 10_000 });
  expect(await live()).toBe(1);
  await page.getByRole('button', { name: "Arrêter l'enregistrement" }).click();
  await expect(page.getByText(/^Message vocal — durée 0:0[12]$/)).toBeVisible();
  expect(await live()).toBe(0);
  await page.getByRole('button', { name: 'Envoyer le message vocal' }).click();
  await expect(page.locator('.qn-voice')).toHaveCount(0);

  await expect.poll(async () => (await lastMessage(page)).attachments?.length ?? 0).toBe(1);
  const m = await lastMessage(page);
  expect(m.content).toMatch(/^🎤 Message vocal \(0:0[12]\)$/);
  expect(m.attachments[0]!.filename).toMatch(/^voice-\d+\.webm$/);
  expect(m.attachments[0]!.content_type).toMatch(/^audio\/webm/);
  expect(m.attachments[0]!.size).toBeGreaterThan(1000);
  expect(encoderChunks, 'the encoder path is never loaded where MediaRecorder records').toEqual([]);
});
