// Debian's Chromium beside the host, for scenarios where a browser is the other party.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { DEMO_PASSWORD, SERVICE_ORIGIN, mail, root } from './harness.mjs';

const { chromium } = createRequire(join(root, 'client/package.json'))('playwright-core');

const BASE_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
/**
 * Fake camera and microphone (a beep) with an automatic yes, sound without a click, and plain addresses in ICE
 * candidates: the host's ICE agent does not resolve .local names.
 */
export const MEDIA_ARGS = [
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
  '--autoplay-policy=no-user-gesture-required',
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

export const launchChromium = (extra = []) =>
  chromium.launch({ executablePath: process.env.QN_CHROMIUM ?? '/usr/bin/chromium', args: [...BASE_ARGS, ...extra] });

/** A new context of `browser` signed in as `name` on /friends; `init` runs in every page before its scripts. */
export async function chromiumSignedIn(browser, name, init) {
  const context = await browser.newContext({ baseURL: SERVICE_ORIGIN });
  await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto('/login');
  await page.getByLabel('Email').fill(mail(name));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.waitForURL(/\/friends$/);
  return { page, errors, close: () => context.close() };
}
