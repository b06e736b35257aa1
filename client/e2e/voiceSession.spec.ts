import type { Page } from '@playwright/test';
import { expect, test, type Service } from './fixtures';
import { AUTOPLAY, FAKE_MEDIA, chromiumWith } from './chromium';
import { peerLoudness } from './media';

test.use(chromiumWith(...FAKE_MEDIA, AUTOPLAY));

const SALON = '/servers/1/channels/10';

async function voiceRoom(service: Service): Promise<Record<string, { user_id: string; video: boolean }[]>> {
  const res = await fetch(`${service.url}/__test/voice`);
  return ((await res.json()) as { channels: Record<string, { user_id: string; video: boolean }[]> }).channels;
}

const inRoom = async (service: Service) => ((await voiceRoom(service))['10'] ?? []).map((p) => p.user_id).sort();

async function join(page: Page) {
  await page.goto(SALON);
  await page.getByRole('button', { name: 'Rejoindre le vocal' }).click();
  await expect(page.getByRole('toolbar', { name: 'Contrôles vocaux' })).toBeVisible();
}

const tile = (page: Page, name: string) => page.locator(`figure[data-kind="camera"][aria-label="${name}"]`);

const videoWidth = (page: Page, name: string) => tile(page, name).locator('video').evaluate((v: HTMLVideoElement) => v.videoWidth).catch(() => 0);

test('alice and bob hear each other in Salon vocal; carol, joining later, sees the camera alice turned on; closing her page removes her', async ({
  page,
  secondPage,
  thirdPage,
  signIn,
  service,
}) => {
  // three pages with live media: slow on a loaded two-core machine
  test.slow();
  const errors: string[] = [];
  for (const p of [page, secondPage, thirdPage]) p.on('pageerror', (e) => errors.push(e.message));
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  await join(page);
  await join(secondPage);
  await expect.poll(() => inRoom(service)).toEqual(['1', '2']);
  await expect(tile(page, 'bob')).toBeVisible();
  await expect(tile(secondPage, 'alice')).toBeVisible();
  await expect.poll(() => peerLoudness(page, '2'), { timeout: 15_000 }).toBeGreaterThan(0);
  await expect.poll(() => peerLoudness(secondPage, '1'), { timeout: 15_000 }).toBeGreaterThan(0);

  // The sidebar of each lists both.
  const room = secondPage.getByRole('list', { name: 'Participants de Salon vocal' });
  await expect(room.getByRole('listitem')).toHaveText(['Aalice', 'Bbob']);

  // bob mutes: alice sees it on his tile and in the list, and his sound stops reaching her.
  await secondPage.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Désactiver le micro' }).click();
  await expect(tile(page, 'bob').getByLabel('Micro coupé')).toBeVisible();
  await expect(page.getByRole('list', { name: 'Participants de Salon vocal' }).getByRole('listitem').filter({ hasText: 'bob' }).getByLabel('Micro coupé')).toBeVisible();
  await expect.poll(() => peerLoudness(page, '2'), { timeout: 15_000 }).toBe(0);
  await secondPage.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Activer le micro' }).click();
  await expect(tile(page, 'bob').getByLabel('Micro coupé')).toHaveCount(0);
  await expect.poll(() => peerLoudness(page, '2'), { timeout: 15_000 }).toBeGreaterThan(0);

  await page.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Activer la caméra' }).click();
  await expect(page.getByRole('toolbar', { name: 'Contrôles vocaux' }).getByRole('button', { name: 'Désactiver la caméra' })).toBeVisible();
  await expect.poll(() => videoWidth(secondPage, 'alice'), { timeout: 15_000 }).toBeGreaterThan(0);

  // carol signs in later: her list shows who is there before she joins, and she gets the camera already on.
  await signIn(thirdPage, 'carol');
  await thirdPage.goto(SALON);
  await expect(thirdPage.getByText('2 participants dans ce canal')).toBeVisible();
  await expect(thirdPage.getByRole('list', { name: 'Participants de Salon vocal' }).getByRole('listitem')).toHaveText(['Aalice', 'Bbob']);
  await thirdPage.getByRole('button', { name: 'Rejoindre le vocal' }).click();
  await expect.poll(() => inRoom(service)).toEqual(['1', '2', '3']);
  await expect.poll(() => videoWidth(thirdPage, 'alice'), { timeout: 15_000 }).toBeGreaterThan(0);
  await expect(tile(thirdPage, 'bob')).toBeVisible();
  await expect(tile(page, 'carol')).toBeVisible();
  await expect.poll(() => peerLoudness(thirdPage, '2'), { timeout: 15_000 }).toBeGreaterThan(0);

  await thirdPage.close();
  await expect.poll(() => inRoom(service)).toEqual(['1', '2']);
  await expect(tile(page, 'carol')).toHaveCount(0);
  await expect(page.getByRole('list', { name: 'Participants de Salon vocal' }).getByRole('listitem')).toHaveText(['Aalice', 'Bbob']);

  await page.getByRole('button', { name: "Quitter l'appel" }).click();
  await expect(page.getByRole('button', { name: 'Rejoindre le vocal' })).toBeVisible();
  await expect.poll(() => inRoom(service)).toEqual(['2']);
  await expect(tile(secondPage, 'alice')).toHaveCount(0);
  expect(errors).toEqual([]);
});

test.describe('refused joins leave no session', () => {
  test('wrong password: toast, no session, the page offers to join again', async ({ page, secondPage, signIn, service }) => {
    await signIn(page, 'alice');
    const set = await page.request.patch('/api/servers/1/channels/10', { data: { voice_password: 'secret' } });
    expect(set.status()).toBe(200);
    await signIn(secondPage, 'bob');
    await secondPage.goto('/servers/1/channels/7');
    await secondPage.getByRole('button', { name: /Salon vocal/ }).click();
    await secondPage.getByPlaceholder('Mot de passe...').fill('mauvais');
    await secondPage.getByRole('button', { name: 'Rejoindre', exact: true }).click();
    await expect(secondPage).toHaveURL(new RegExp(`${SALON}$`));
    await secondPage.getByRole('button', { name: 'Rejoindre le vocal' }).click();
    await expect(secondPage.getByRole('status').filter({ hasText: 'Mot de passe incorrect' })).toBeVisible();
    await expect(secondPage.getByRole('button', { name: 'Rejoindre le vocal' })).toBeVisible();
    await expect(secondPage.getByRole('toolbar', { name: 'Contrôles vocaux' })).toHaveCount(0);
    expect(await inRoom(service)).toEqual([]);
  });

  test('full channel: toast with the count, no session', async ({ page, secondPage, signIn, service }) => {
    await signIn(page, 'alice');
    expect((await page.request.patch('/api/servers/1/channels/10', { data: { user_limit: 1 } })).status()).toBe(200);
    await join(page);
    await expect.poll(() => inRoom(service)).toEqual(['1']);
    await signIn(secondPage, 'bob');
    await secondPage.goto(SALON);
    await secondPage.getByRole('button', { name: 'Rejoindre le vocal' }).click();
    await expect(secondPage.getByRole('status').filter({ hasText: 'Canal plein (1/1 places)' })).toBeVisible();
    await expect(secondPage.getByRole('toolbar', { name: 'Contrôles vocaux' })).toHaveCount(0);
    expect(await inRoom(service)).toEqual(['1']);
  });
});

test.describe('the noise gate worklet, rendered offline at 48 kHz', () => {
  /** Renders `levels` (one constant level per segment of `seconds`) through the gate; returns output / input per sample. */
  async function render(page: Page, levels: number[], seconds: number, channels = 1): Promise<number[][]> {
    return page.evaluate(
      async ({ levels, seconds, channels }) => {
        const rate = 48_000;
        const perSegment = Math.round(rate * seconds);
        const length = perSegment * levels.length;
        const ctx = new OfflineAudioContext({ numberOfChannels: channels, length, sampleRate: rate });
        await ctx.audioWorklet.addModule('/noise-gate-worklet.js');
        const buffer = ctx.createBuffer(channels, length, rate);
        for (let c = 0; c < channels; c++) {
          const data = buffer.getChannelData(c);
          levels.forEach((level, i) => data.fill(level, i * perSegment, (i + 1) * perSegment));
        }
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        const gate = new AudioWorkletNode(ctx, 'noise-gate-processor', { channelCountMode: 'explicit', channelCount: channels });
        source.connect(gate).connect(ctx.destination);
        source.start();
        const out = await ctx.startRendering();
        return Array.from({ length: channels }, (_, c) => {
          const o = out.getChannelData(c);
          const i = buffer.getChannelData(c);
          return Array.from(o, (v, k) => v / i[k]!);
        });
      },
      { levels, seconds, channels },
    );
  }

  /** Seconds after `from` until the gain has covered 63 % of its way from `start` to `end`. */
  function timeConstant(gains: number[], from: number, start: number, end: number): number {
    const mark = start + (end - start) * 0.632;
    const k = gains.findIndex((g, i) => i >= from && (end < start ? g <= mark : g >= mark));
    return (k - from) / 48_000;
  }

  test.beforeEach(async ({ page }) => {
    await page.goto('/login');
  });

  for (const [level, expected] of [
    [0.01, 0.08],
    [0.05, 1],
  ] as const) {
    test(`a steady input of ${level} settles at ${expected * 100} % of its level`, async ({ page }) => {
      const [gains] = await render(page, [level], 2);
      expect(gains!.at(-1)!).toBeGreaterThan(expected * 0.99);
      expect(gains!.at(-1)!).toBeLessThan(expected * 1.01);
    });
  }

  test('speech to near silence closes over about 150 ms; the reverse opens over about 10 ms', async ({ page }) => {
    const [down] = await render(page, [0.05, 0.01], 1);
    expect(timeConstant(down!, 48_000, 1, 0.08)).toBeGreaterThan(0.135);
    expect(timeConstant(down!, 48_000, 1, 0.08)).toBeLessThan(0.165);
    const [up] = await render(page, [0.01, 0.05], 1);
    expect(timeConstant(up!, 48_000, 0.08, 1)).toBeGreaterThan(0.009);
    expect(timeConstant(up!, 48_000, 0.08, 1)).toBeLessThan(0.011);
  });

  test('stereo gates exactly like mono, both channels alike', async ({ page }) => {
    const [mono] = await render(page, [0.05, 0.01, 0.05], 0.25);
    const [left, right] = await render(page, [0.05, 0.01, 0.05], 0.25, 2);
    expect(left).toEqual(mono);
    expect(right).toEqual(mono);
  });
});
