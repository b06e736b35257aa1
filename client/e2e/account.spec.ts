import { readFile } from 'node:fs/promises';
import jsQR from 'jsqr';
import type { Browser, Page } from '@playwright/test';
import { totpCode } from '../../devservice/src/domain/totp';
import { auditRoute, describe as describeViolations, type AuditRow } from './axeAudit.mjs';
import { DEMO_PASSWORD, expect, gatewayOpenSince, gatewaySerial, mail, settled, test } from './fixtures';
import { recordNotifications } from './fakeNotifications';

test.describe.configure({ timeout: 120_000 });

const FIREFOX_LINUX = 'Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0';
const CHROME_ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Mobile Safari/537.36';
const HOST_AGENT = 'Quillnest/3.18.0 (Desktop)';

async function pageWithAgent(browser: Browser, baseURL: string, userAgent: string): Promise<Page> {
  const context = await browser.newContext({ baseURL, userAgent });
  await context.addInitScript(() => localStorage.setItem('qn_onboarding_done', 'true'));
  return context.newPage();
}

async function signOut(page: Page) {
  await page.goto('/settings');
  await page.getByRole('button', { name: 'Déconnexion' }).click();
  await expect(page).toHaveURL(/\/login$/);
}

/** Signs in with a second-factor code; resolves once the answer is known. */
async function signInWithCode(page: Page, name: string, code: string) {
  await page.goto('/login');
  await page.getByLabel('Email').fill(mail(name));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.getByLabel('Code 2FA ou code de secours').fill(code);
  await page.getByRole('button', { name: 'Valider le code' }).click();
}

/** What the QR code drawn on the page says, read back from its pixels. */
async function readQr(page: Page): Promise<string | undefined> {
  const qr = page.getByTestId('totp-qr');
  await expect(qr).toBeVisible();
  const image = await qr.evaluate((canvas: HTMLCanvasElement) => {
    const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
    return { width: data.width, height: data.height, pixels: Array.from(data.data) };
  });
  return jsQR(Uint8ClampedArray.from(image.pixels), image.width, image.height)?.data;
}

test('alice turns two-factor sign-in on from the QR code, signs in with a code, and a backup code works once', async ({ page, signIn, service }) => {
  await signIn(page, 'alice');
  await page.goto('/settings?section=security');
  await page.getByRole('button', { name: 'Activer' }).click();

  const secret = (await page.getByTestId('totp-secret').textContent())!.trim();
  const url = new URL((await readQr(page))!);
  expect(url.protocol).toBe('otpauth:');
  expect(url.searchParams.get('secret')).toBe(secret);
  expect(url.searchParams.get('issuer')).toBe('Quillnest');
  const backupCodes = await page.getByRole('list', { name: 'Codes de secours' }).getByRole('listitem').allTextContents();
  expect(backupCodes.length).toBeGreaterThan(0);

  const field = page.getByLabel("2. Entrez le code généré par l'app");
  const confirm = page.getByRole('button', { name: "Confirmer l'activation" });
  await field.fill('12a345');
  await expect(field).toHaveValue('12345');
  await expect(confirm).toBeDisabled();
  await field.fill(totpCode(secret));
  await expect(confirm).toBeDisabled();
  await page.getByLabel('3. Mot de passe actuel').fill(DEMO_PASSWORD);
  await confirm.click();
  await expect(page.getByText('Activée — votre compte est protégé')).toBeVisible();

  // the code just spent cannot open a session again: sign in with the next one
  await signOut(page);
  await signInWithCode(page, 'alice', totpCode(secret, Date.now() + 30_000));
  await expect(page).toHaveURL(/\/friends$/);
  await settled(page);

  await signOut(page);
  await signInWithCode(page, 'alice', backupCodes[0]!);
  await expect(page).toHaveURL(/\/friends$/);
  await settled(page);

  await signOut(page);
  await signInWithCode(page, 'alice', backupCodes[0]!);
  await expect(page.getByLabel('Code 2FA ou code de secours')).toBeVisible();
  await expect(page).toHaveURL(/\/login$/);
  const me = await (await fetch(`${service.url}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('alice'), password: DEMO_PASSWORD }),
  })).json();
  expect(me).toEqual(expect.objectContaining({ error: 'totp_required' }));
});

test('carol turns her two-factor sign-in off with a code of her app', async ({ page, signIn }) => {
  await signIn(page, 'carol');
  await page.goto('/settings?section=security');
  await expect(page.getByText('Activée — votre compte est protégé')).toBeVisible();
  await page.getByRole('button', { name: 'Désactiver' }).click();
  const field = page.getByLabel('Entrez votre code 2FA pour désactiver :');
  const disable = page.getByRole('button', { name: 'Désactiver' });
  await field.fill('00000');
  await expect(disable).toBeDisabled();
  await field.fill(totpCode('JBSWY3DPEHPK3PXP'));
  await disable.click();
  await expect(page.getByText('Désactivée', { exact: true })).toBeVisible();

  await signOut(page);
  await page.getByLabel('Email').fill(mail('carol'));
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await expect(page).toHaveURL(/\/friends$/);
});

test('bob revokes his phone session from Firefox and the phone lands on the sign-in page', async ({ browser, service, signIn }) => {
  const firefox = await pageWithAgent(browser, service.url, FIREFOX_LINUX);
  const phone = await pageWithAgent(browser, service.url, CHROME_ANDROID);
  try {
    await signIn(firefox, 'bob');
    await signIn(phone, 'bob');
    await firefox.goto('/settings?section=sessions');

    const current = firefox.getByRole('region', { name: 'Session actuelle' });
    await expect(current.getByText(FIREFOX_LINUX)).toBeVisible();
    await expect(current.getByText('Actuelle', { exact: true })).toBeVisible();
    await expect(current.getByText('Firefox', { exact: true })).toBeVisible();
    await expect(current.getByText(/Connecté .* · Depuis le \d\d\/\d\d\/\d{4}/)).toBeVisible();

    const others = firefox.getByRole('region', { name: 'Autres sessions (1)' });
    const row = others.getByRole('listitem').filter({ hasText: CHROME_ANDROID });
    await expect(row.getByRole('img', { name: 'Téléphone' })).toBeVisible();
    await expect(row.getByText('Chrome', { exact: true })).toBeVisible();
    await expect(row.getByText(/Créé le \d\d\/\d\d\/\d{4}/)).toBeVisible();
    await row.getByRole('button', { name: 'Révoquer cette session' }).click();

    await expect(others).toHaveCount(0);
    await expect(phone).toHaveURL(/\/login$/, { timeout: 30_000 });
    // the revoking session goes on
    await firefox.reload();
    await expect(firefox.getByRole('region', { name: 'Session actuelle' })).toBeVisible();
  } finally {
    await firefox.context().close();
    await phone.context().close();
  }
});

test("the desktop application's sign-ins are named after it", async ({ browser, service, signIn }) => {
  const host = await pageWithAgent(browser, service.url, HOST_AGENT);
  try {
    await signIn(host, 'alice');
    await host.goto('/settings?section=login_history');
    await expect(host.getByText('Application Quillnest').first()).toBeVisible();
    await host.goto('/settings?section=sessions');
    await expect(host.getByRole('region', { name: 'Session actuelle' }).getByText('Application Quillnest')).toBeVisible();
  } finally {
    await host.context().close();
  }
});

test("in focus mode bob's mention raises no toast, notification or sound, but the count rises", async ({ page, secondPage, service, signIn }) => {
  await recordNotifications(page);
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');

  await page.getByRole('button', { name: 'Activer mode focus (muet notifications)' }).click();
  await expect(page.getByText('Mode focus activé 🔕')).toBeVisible();
  const bell = page.getByRole('button', { name: 'Mode focus actif — cliquer pour désactiver' });
  await expect(bell).toBeVisible();

  const since = await gatewaySerial(service, '1');
  await page.goto('/servers/1/channels/8');
  await gatewayOpenSince(service, '1', since);
  const badge = page.locator('.qn-channel-row, li', { has: page.locator('.qn-channel-name', { hasText: /^général$/ }) }).first().locator('.qn-channel-badge');

  // without the window's focus: a notification and a sound would be due
  const post = (content: string) => secondPage.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content } });
  expect((await post('@alice tu es là ?')).ok()).toBe(true);
  await expect(badge).toHaveText('1', { timeout: 15_000 });
  // with it: a toast would be due
  await page.evaluate(() => ((window as unknown as { __focused: boolean }).__focused = true));
  expect((await post('@alice toujours là ?')).ok()).toBe(true);
  await expect(badge).toHaveText('2', { timeout: 15_000 });

  expect(await page.evaluate(() => (window as unknown as { __notes: unknown[] }).__notes)).toEqual([]);
  expect(await page.evaluate(() => (window as unknown as { __audio: number }).__audio)).toBe(0);
  await expect(page.getByText(/bob: @alice/)).toHaveCount(0);
  // the focus mode survives a reload: it lives on the account
  await page.reload();
  await expect(bell).toBeVisible();
});

test('alice renames herself and bob sees the new name at once', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const posted = await page.request.post(`${service.url}/api/servers/1/channels/7/messages`, { data: { content: 'un mot signé' } });
  expect(posted.ok()).toBe(true);
  const since = await gatewaySerial(service, '2');
  await secondPage.goto('/servers/1/channels/7');
  await gatewayOpenSince(service, '2', since);
  const row = secondPage.getByRole('article').filter({ hasText: 'un mot signé' });
  await expect(row).toContainText('alice');

  await page.goto('/settings?section=account');
  const name = page.getByLabel("Nom d'utilisateur");
  const save = page.getByRole('button', { name: 'Sauvegarder', exact: true });
  await expect(save).toBeDisabled();
  await name.fill('alicia');
  await save.click();
  await expect(page.getByText('Profil mis à jour')).toBeVisible();
  await expect(save).toBeDisabled();

  await expect(row).toContainText('alicia');
});

test('the data export downloads as a JSON file without secrets', async ({ page, signIn }) => {
  await signIn(page, 'alice');
  await page.goto('/settings?section=privacy');
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Télécharger' }).click()]);
  expect(download.suggestedFilename()).toBe('quillnest-mes-donnees.json');
  const text = await readFile((await download.path())!, 'utf8');
  const data = JSON.parse(text);
  expect(JSON.stringify(data)).toContain('alice@quillnest.test');
  expect(text).not.toMatch(/password_hash|totp_secret|backup_codes|access_token|refresh_token/);
});

test("bob deletes his account; alice, who owns servers, is refused and keeps hers", async ({ page, secondPage, service, signIn }) => {
  await signIn(secondPage, 'bob');
  await secondPage.goto('/settings?section=advanced');
  await secondPage.getByRole('button', { name: 'Supprimer mon compte' }).click();
  const forever = secondPage.getByRole('button', { name: 'Supprimer définitivement' });
  await secondPage.getByLabel('Tapez bob pour confirmer').fill('bob');
  await secondPage.getByLabel('Mot de passe', { exact: true }).fill('7-chars');
  await expect(forever).toBeDisabled();
  await secondPage.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await forever.click();
  await expect(secondPage).toHaveURL(/\/login$/);
  const again = await fetch(`${service.url}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  });
  expect(again.ok).toBe(false);

  await signIn(page, 'alice');
  await page.goto('/settings?section=advanced');
  await page.getByRole('button', { name: 'Supprimer mon compte' }).click();
  await page.getByLabel('Tapez alice pour confirmer').fill('alice');
  await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Supprimer définitivement' }).click();
  await expect(page.getByText(/serveurs dont tu es propriétaire/)).toBeVisible();
  await expect(page.getByRole('button', { name: 'Supprimer définitivement' })).toBeVisible();
  await expect(page).toHaveURL(/section=advanced/);
});

test('the account screens and the quick status popover pass the accessibility audit', async ({ page, signIn }) => {
  const rows: AuditRow[] = [
    { name: 'profil', path: '/settings?section=profile', shows: ['.qn-acc-banner'], signedIn: true },
    { name: 'comptes connectés', path: '/settings?section=connected', shows: ['.qn-acc-item'], press: ['button[aria-label="Connecter GitHub"]'], signedIn: true },
    { name: 'sécurité, activation', path: '/settings?section=security', shows: ['canvas[data-testid="totp-qr"]:not([hidden])'], press: ['section[aria-labelledby="qn-acc-2fa"] button.qn-acc-primary'], signedIn: true },
    { name: 'sessions', path: '/settings?section=sessions', shows: ['[data-testid="session-row"]'], signedIn: true },
    { name: 'connexions', path: '/settings?section=login_history', shows: ['.qn-acc-item'], signedIn: true },
    { name: 'statistiques', path: '/settings?section=stats', shows: ['.qn-acc-tile'], signedIn: true },
    { name: 'vie privée, export', path: '/settings?section=privacy', shows: ['#qn-acc-export'], signedIn: true },
    { name: 'avancé, suppression', path: '/settings?section=advanced', shows: ['#qn-acc-danger ~ form'], press: ['#qn-acc-danger ~ div > button'], signedIn: true },
    { name: 'statut rapide', path: '/friends', shows: ['.qn-sp'], press: ['.qn-ub-me'], signedIn: true },
  ];
  await signIn(page, 'alice');
  for (const row of rows) {
    const r = await auditRoute((expression) => page.evaluate(expression), row);
    expect(describeViolations(r.violations), `${row.name}: violations`).toEqual([]);
  }
});
