import { createHmac } from 'node:crypto';
import { DEMO_PASSWORD, expect, mail, settled, test } from './fixtures';

/** RFC 6238 code for carol's demo secret, computed independently of the service. */
function totp(secretBase32: string, now = Date.now()): string {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = '';
  for (const c of secretBase32) bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
  const key = Buffer.from(bits.match(/.{8}/g)!.map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(now / 30_000)));
  const mac = createHmac('sha1', key).update(counter).digest();
  const off = mac[mac.length - 1]! & 0xf;
  return String((mac.readUInt32BE(off) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

test.describe('sign-in', () => {
  test('alice signs in and lands on /friends', async ({ page, signIn }) => {
    await signIn(page, 'alice');
    await expect(page.getByRole('main')).toBeVisible();
    await expect(page).toHaveTitle('Tous les amis | Quillnest');
  });

  test('a wrong password shows the service text and keeps the form', async ({ page }) => {
    await page.goto('/login');
    await page.getByLabel('Email').fill(mail('alice'));
    await page.getByLabel('Mot de passe', { exact: true }).fill('pas-le-bon');
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await expect(page.getByText('Email ou mot de passe incorrect')).toBeVisible();
    await expect(page).toHaveURL(/\/login$/);
    await expect(page.getByLabel('Email')).toHaveValue(mail('alice'));
  });

  for (const [label, code] of [
    ['a generated TOTP code', () => totp('JBSWY3DPEHPK3PXP')],
    ['the backup code', () => 'a1b2-c3d4'],
  ] as const) {
    test(`carol passes the second factor with ${label}`, async ({ page }) => {
      await page.goto('/login');
      await page.getByLabel('Email').fill(mail('carol'));
      await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
      await page.getByRole('button', { name: 'Se connecter' }).click();
      await expect(page.getByText('Entrez votre code 2FA')).toBeVisible();
      await page.getByLabel('Code 2FA ou code de secours').fill(code());
      await page.getByRole('button', { name: 'Valider le code' }).click();
      await expect(page).toHaveURL(/\/friends$/);
    });
  }

  test('a wrong second-factor code keeps carol on the code field', async ({ page }) => {
    await page.goto('/login');
    await page.getByLabel('Email').fill(mail('carol'));
    await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await page.getByLabel('Code 2FA ou code de secours').fill('000000');
    await page.getByRole('button', { name: 'Valider le code' }).click();
    await expect(page.getByLabel('Code 2FA ou code de secours')).toHaveValue('');
    await expect(page).toHaveURL(/\/login$/);
  });

  test('registration opens a session at once, and the new account can sign in again', async ({ page, secondPage }) => {
    await page.goto('/register');
    await page.getByLabel("Nom d'utilisateur").fill('dave');
    await page.getByLabel('Email').fill(mail('dave'));
    await page.getByRole('textbox', { name: /^Mot de passe/ }).fill('Tr3s-secret!');
    await expect(page.getByText('Fort')).toBeVisible();
    await page.getByLabel('Confirmer le mot de passe').fill('Tr3s-secret!');
    await page.getByRole('button', { name: 'Créer un compte' }).click();
    await expect(page).toHaveURL(/\/friends$/);

    await secondPage.goto('/login');
    await secondPage.getByLabel('Email').fill(mail('dave'));
    await secondPage.getByLabel('Mot de passe', { exact: true }).fill('Tr3s-secret!');
    await secondPage.getByRole('button', { name: 'Se connecter' }).click();
    await expect(secondPage).toHaveURL(/\/friends$/);
  });

  test('two users are signed in side by side and signing one out leaves the other', async ({ page, secondPage, signIn }) => {
    await signIn(page, 'alice');
    await signIn(secondPage, 'bob');
    await expect(secondPage.getByText('bob', { exact: true })).toBeVisible();
    await page.getByRole('link', { name: 'Paramètres' }).click();
    await page.getByRole('button', { name: 'Déconnexion' }).click();
    await expect(page).toHaveURL(/\/login$/);
    await secondPage.reload();
    await expect(secondPage).toHaveURL(/\/friends$/);
    await expect(secondPage.getByText('bob', { exact: true })).toBeVisible();
  });
});

test.describe('session', () => {
  test('an expired access token is renewed transparently; the page stays where it is', async ({ page, service, signIn }) => {
    await signIn(page, 'alice');
    await service.control('expire-tokens');
    await page.reload();
    await expect(page.getByText('alice', { exact: true })).toBeVisible();
    await expect(page).toHaveURL(/\/friends$/);
    const log = (await service.requests()).map((r) => `${r.method} ${r.path} ${r.status} ${r.auth}`);
    const expired = log.indexOf('GET /users/me 401 cookie');
    const renewal = log.indexOf('POST /auth/refresh 200 cookie');
    expect(log.filter((r) => r.includes('/auth/refresh'))).toHaveLength(1);
    expect(expired).toBeGreaterThanOrEqual(0);
    expect(renewal).toBeGreaterThan(expired);
    expect(log.indexOf('GET /users/me 200 cookie', renewal)).toBeGreaterThan(renewal);
  });

  test('a reload on a deep route keeps the route', async ({ page, signIn }) => {
    await signIn(page, 'alice');
    await page.goto('/servers/1/channels/2');
    await expect(page.getByRole('main')).toBeVisible();
    await page.reload();
    await expect(page).toHaveURL(/\/servers\/1\/channels\/2$/);
    await expect(page.getByRole('main')).toBeVisible();
  });

  test('a signed-out visit to a gated route lands on /login', async ({ page }) => {
    await page.goto('/servers/1/channels/2');
    await expect(page).toHaveURL(/\/login$/);
    await expect(page.getByRole('heading', { name: 'Content de te revoir !' })).toBeVisible();
  });

  test('a browser at / sees the landing page', async ({ page }) => {
    await page.goto('/');
    await expect(page.getByRole('heading', { name: /Communiquez\s*sans compromis/ })).toBeVisible();
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('link', { name: 'Se connecter' }).click();
    await expect(page).toHaveURL(/\/login$/);
  });
});

test.describe('desktop host', () => {
  test('/ goes to /login without asking the service, then bearer tokens carry the session', async ({ desktopPage: page, service }) => {
    await page.goto('/');
    await expect(page).toHaveURL(/\/login$/);
    expect(await service.requests()).toEqual([]);
    await page.getByLabel('Email').fill(mail('alice'));
    await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await expect(page).toHaveURL(/\/friends$/);
    await settled(page);
    expect(await page.evaluate(() => typeof localStorage.getItem('access_token'))).toBe('string');

    await service.control('expire-tokens');
    const oldRefresh = await page.evaluate(() => localStorage.getItem('refresh_token'));
    await page.reload();
    await expect(page).toHaveURL(/\/friends$/);
    await expect(page.getByText('alice', { exact: true })).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('refresh_token'))).not.toBe(oldRefresh);
    const me = (await service.requests()).filter((r) => r.path === '/users/me');
    expect(me.every((r) => r.auth === 'bearer')).toBe(true);
  });

  test('signing out clears every local key', async ({ desktopPage: page }) => {
    await page.goto('/login');
    await page.getByLabel('Email').fill(mail('bob'));
    await page.getByLabel('Mot de passe', { exact: true }).fill(DEMO_PASSWORD);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await expect(page).toHaveURL(/\/friends$/);
    await page.evaluate(() => localStorage.setItem('qn_theme', 'light'));
    await page.getByRole('link', { name: 'Paramètres' }).click();
    await page.getByRole('button', { name: 'Déconnexion' }).click();
    await expect(page).toHaveURL(/\/login$/);
    expect(await page.evaluate(() => Object.keys(localStorage))).toEqual([]);
  });
});
