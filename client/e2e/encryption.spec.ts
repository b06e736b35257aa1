import { generateKeyPairSync } from 'node:crypto';
import type { Locator, Page } from '@playwright/test';
import jsQR from 'jsqr';
import { AUDIT_SOURCE, describe as violationLines, type Violation } from './axeAudit.mjs';
import { expect, gatewayOpenSince, gatewaySerial, test, type Service } from './fixtures';

const ON = 'Activer le chiffrement de bout en bout';
const OFF = 'Désactiver le chiffrement de bout en bout';

async function openConversation(page: Page, partner: string) {
  await page.getByRole('region', { name: 'Messages directs' }).getByRole('link', { name: new RegExp(`^${partner} `) }).click();
  await expect(page).toHaveURL(/\/dms\/[^/]+$/);
  await expect(page.getByRole('textbox', { name: `Message @${partner}` })).toBeVisible();
  return new URL(page.url()).pathname;
}

async function activate(page: Page, partner: string) {
  await page.getByRole('button', { name: ON }).click();
  await expect(page.getByText('E2E chiffré', { exact: true })).toBeVisible();
  return { log: page.getByRole('log', { name: 'Messages chiffrés' }), box: page.getByRole('textbox', { name: `Message chiffré à @${partner}` }) };
}

/** WCAG faults of the screen as it is now. */
async function auditNow(page: Page) {
  if ((await page.evaluate('typeof window.__qnA11y')) !== 'object') await page.evaluate(AUDIT_SOURCE);
  return violationLines(((await page.evaluate('window.__qnA11y.run()')) as { violations: Violation[] }).violations);
}

/** Opens the safety number from `opener`: its digits as shown, and what its QR code says, read back from the pixels. */
async function safetyNumber(page: Page, partner: string, opener: Locator = page.getByRole('button', { name: 'Numéro de sécurité' })) {
  await opener.click();
  const dialog = page.getByRole('dialog', { name: `Numéro de sécurité avec ${partner}` });
  const digits = dialog.locator('.qn-safety-digits');
  await expect(digits).toHaveText(/^(\d{5} ){11}\d{5}$/);
  const qr = dialog.getByRole('img', { name: 'Code QR du numéro de sécurité' });
  await expect(qr).toBeVisible();
  const image = await qr.evaluate(async (img: HTMLImageElement) => {
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height);
    return { width: data.width, height: data.height, pixels: Array.from(data.data) };
  });
  return { dialog, digits: (await digits.textContent())!, qr: jsQR(Uint8ClampedArray.from(image.pixels), image.width, image.height)?.data };
}

const publications = async (service: Service) => (await service.requests()).filter((r) => r.method === 'POST' && r.path === '/users/me/pubkey').length;
const storedHistory = async (page: Page, dmPath: string) =>
  (await (await page.request.get(`/api${dmPath}/e2e`)).json()) as { id: string; ciphertext: string; sender_username: string }[];

test('alice and bob switch encryption on and talk; the service holds only ciphertext and a reload reuses the stored key', async ({ page, secondPage, service, signIn }) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const dmPath = await openConversation(page, 'bob');
  await openConversation(secondPage, 'alice');

  // bob has no key yet: alice's view stays off
  await page.getByRole('button', { name: ON }).click();
  await expect(page.getByText("bob n'a pas encore activé le chiffrement E2E")).toBeVisible();
  await expect(page.getByRole('button', { name: ON })).toHaveAttribute('title', 'Activer le chiffrement E2E (ECDH P-256 + AES-GCM)');

  const bob = await activate(secondPage, 'alice');
  await expect(secondPage.getByText('Chiffrement E2E activé 🔒')).toBeVisible();
  await expect(bob.log.getByText('Conversation chiffrée de bout en bout')).toBeVisible();
  await expect(bob.log.getByText('Les messages sont chiffrés avec ECDH P-256 + AES-GCM 256-bit.')).toBeVisible();
  await expect(bob.log.getByText('Le serveur ne peut pas lire leur contenu.')).toBeVisible();
  await expect(secondPage.getByRole('button', { name: 'Messages épinglés' })).toHaveCount(0);
  await expect(secondPage.getByRole('button', { name: OFF })).toHaveAttribute('title', 'Désactiver le chiffrement E2E');
  expect(await auditNow(secondPage)).toEqual([]);

  const alice = await activate(page, 'bob');
  await expect(alice.box).toBeFocused();
  const first = `Le code du portail est **4512** ${Date.now().toString(36)}`;
  await alice.box.fill(first);
  await alice.box.press('Enter');
  await expect(alice.box).toHaveValue('');
  await expect(alice.log.getByText('Le code du portail est')).toBeVisible();
  await expect(bob.log.getByText('Le code du portail est')).toBeVisible();
  // rendered as markdown on both sides
  await expect(bob.log.locator('strong', { hasText: '4512' })).toBeVisible();
  await bob.box.fill('Bien reçu, à ce soir 🌙');
  await bob.box.press('Enter');
  await expect(alice.log.getByText('Bien reçu, à ce soir 🌙')).toBeVisible();
  expect(await auditNow(page)).toEqual([]);
  // the ordinary conversation did not get them
  await expect(page.getByRole('log', { name: 'Historique des messages' })).toHaveCount(0);

  const stored = await storedHistory(page, dmPath);
  expect(stored.map((m) => m.sender_username)).toEqual(['alice', 'bob']);
  for (const m of stored) {
    expect(m.ciphertext).toMatch(/^[A-Za-z0-9_-]{38,}$/);
    expect(m.ciphertext).not.toContain('4512');
  }

  // the private key in the key store is a key object that cannot be exported
  const exported = await page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const req = indexedDB.open('quillnest_e2e', 1);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    const names = await new Promise<IDBValidKey[]>((resolve) => {
      const req = db.transaction('keys').objectStore('keys').getAllKeys();
      req.onsuccess = () => resolve(req.result);
    });
    const pair = await new Promise<CryptoKeyPair>((resolve) => {
      const req = db.transaction('keys').objectStore('keys').get('my_keypair:1');
      req.onsuccess = () => resolve(req.result);
    });
    db.close();
    const outcome = await crypto.subtle.exportKey('jwk', pair.privateKey).then(
      () => 'exported',
      (e: Error) => e.name,
    );
    return { names: names.map(String).sort(), extractable: pair.privateKey.extractable, outcome };
  });
  expect(exported).toEqual({ names: ['my_keypair:1', 'partner_key:1:2'], extractable: false, outcome: 'InvalidAccessError' });
  expect(await publications(service)).toBe(2);

  // after a reload the view starts off; turning it on makes and publishes nothing and shows the history
  const serial = await gatewaySerial(service, '1');
  await page.reload();
  await expect(page.getByRole('textbox', { name: 'Message @bob' })).toBeVisible();
  await expect(page.getByText('E2E chiffré', { exact: true })).toHaveCount(0);
  await gatewayOpenSince(service, '1', serial);
  await activate(page, 'bob');
  await expect(alice.log.getByText('Le code du portail est')).toBeVisible();
  await expect(alice.log.getByText('Bien reçu, à ce soir 🌙')).toBeVisible();

  // off empties the view and brings the ordinary conversation back; on again shows the history again
  await page.getByRole('button', { name: OFF }).click();
  await expect(page.getByRole('log', { name: 'Historique des messages' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Messages épinglés' })).toBeVisible();
  await activate(page, 'bob');
  await expect(alice.log.getByText('Bien reçu, à ce soir 🌙')).toBeVisible();
  expect(await publications(service)).toBe(2);

  // a stored ciphertext altered by the service shows as unreadable, the other still reads
  await service.control('e2e/tamper', { message_id: stored[0]!.id });
  await page.getByRole('button', { name: OFF }).click();
  await activate(page, 'bob');
  await expect(alice.log.getByText('🔒 [impossible à déchiffrer]')).toBeVisible();
  await expect(alice.log.getByText('Bien reçu, à ce soir 🌙')).toBeVisible();
  await expect(alice.log.getByText('Le code du portail est')).toHaveCount(0);
});

test('a new key of bob is shown as a warning and blocks the view until alice accepts it; live messages come from bob only', async ({
  page,
  secondPage,
  service,
  signIn,
}) => {
  await signIn(page, 'alice');
  await signIn(secondPage, 'bob');
  const dmPath = await openConversation(page, 'bob');
  await openConversation(secondPage, 'alice');
  // alice's first try publishes her key, so that bob's activation finds it
  await page.getByRole('button', { name: ON }).click();
  await expect(page.getByText("bob n'a pas encore activé le chiffrement E2E")).toBeVisible();
  await activate(secondPage, 'alice');
  const alice = await activate(page, 'bob');
  const dmId = dmPath.split('/').pop();

  // replays of a real ciphertext: as an echo of her own, as from carol, then as from bob; then garbage from bob
  await alice.box.fill('marqueur');
  await alice.box.press('Enter');
  await expect(alice.log.getByText('marqueur')).toHaveCount(1);
  const [sealed] = await storedHistory(page, dmPath);

  // both see one safety number, in digits and in the QR code; alice marks bob's key verified
  const aliceSide = await safetyNumber(page, 'bob');
  const bobSide = await safetyNumber(secondPage, 'alice');
  expect(bobSide.digits).toBe(aliceSide.digits);
  expect([aliceSide.qr, bobSide.qr]).toEqual([aliceSide.digits.replace(/ /g, ''), aliceSide.digits.replace(/ /g, '')]);
  await expect(aliceSide.dialog.getByText("Vous n'avez pas vérifié la clé de bob.")).toBeVisible();
  expect(await auditNow(page)).toEqual([]);
  await aliceSide.dialog.getByRole('button', { name: 'Marquer comme vérifié' }).click();
  await expect(aliceSide.dialog.getByText('✅ Vous avez vérifié la clé de bob.')).toBeVisible();
  await aliceSide.dialog.getByRole('button', { name: 'Fermer' }).click();
  await bobSide.dialog.getByRole('button', { name: 'Fermer' }).click();
  await expect(page.getByText('Clé vérifiée', { exact: true })).toBeVisible();

  const push = (id: string, sender_id: string, sender_username: string, ciphertext: string) =>
    service.control('gateway/push', {
      user_id: '1',
      event: { type: 'DM_E2E_MESSAGE', dm_id: dmId, message: { id, ciphertext, sender_id, sender_username, created_at: new Date().toISOString() } },
    });
  await push('x1', '1', 'alice', sealed!.ciphertext);
  await push('x3', '3', 'carol', sealed!.ciphertext);
  await push('x2', '2', 'bob', sealed!.ciphertext);
  await expect(alice.log.getByText('marqueur')).toHaveCount(2);
  await expect(alice.log.getByText('carol')).toHaveCount(0);
  await expect(page.getByText('Message E2E impossible à déchiffrer')).toHaveCount(0);
  await push('x4', '2', 'bob', 'A'.repeat(40));
  await expect(page.getByText('Message E2E impossible à déchiffrer')).toBeVisible();
  await expect(alice.log.locator('.qn-e2e-row')).toHaveCount(2);

  // bob publishes another key (a second installation): alice's next activation warns
  const other = JSON.stringify(generateKeyPairSync('ec', { namedCurve: 'P-256' }).publicKey.export({ format: 'jwk' }));
  expect((await secondPage.request.post('/api/users/me/pubkey', { data: { pub_key: other } })).status()).toBe(200);
  await page.getByRole('button', { name: OFF }).click();
  await page.getByRole('button', { name: ON }).click();
  const warning = page.getByRole('alert').filter({ hasText: 'La clé de chiffrement de bob a changé' });
  await expect(warning).toContainText("⚠️ La clé de chiffrement de bob a changé.Vous aviez vérifié l'ancienne clé de bob : cette vérification ne vaut pas pour la nouvelle.");
  await expect(alice.box).toHaveCount(0);
  await expect(page.getByText('Clé vérifiée', { exact: true })).toHaveCount(0);
  expect(await auditNow(page)).toEqual([]);
  // the warning shows the new key's number, which bob's client (still on its old pair) does not show
  const changed = await safetyNumber(page, 'bob', warning.getByRole('button', { name: 'Voir le numéro de sécurité' }));
  expect(changed.digits).not.toBe(aliceSide.digits);
  await expect(changed.dialog.getByText('Ce numéro est celui de la nouvelle clé de bob.', { exact: false })).toBeVisible();
  await changed.dialog.getByRole('button', { name: 'Fermer' }).click();

  // refusing turns the view off; the warning comes back at the next activation, even after a reload
  await warning.getByRole('button', { name: 'Désactiver le chiffrement' }).click();
  await expect(page.getByRole('button', { name: ON })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('textbox', { name: 'Message @bob' })).toBeVisible();
  await page.getByRole('button', { name: ON }).click();
  await expect(warning).toBeVisible();

  await warning.getByRole('button', { name: 'Accepter la nouvelle clé' }).click();
  await expect(alice.box).toBeVisible();
  await alice.box.fill('pour la nouvelle clé');
  await alice.box.press('Enter');
  await expect(alice.log.getByText('pour la nouvelle clé')).toBeVisible();
  expect((await storedHistory(page, dmPath)).length).toBe(2);
});
