// Encrypted direct messages inside the real desktop host: its key store under the app's own scheme keeps the
// non-extractable key pair across a restart, and a client written apart (Node, same constants) reads it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_ORIGIN, TESTABLE, apiSession, desktopSuite, signIn } from './harness.mjs';
import { startHost, waitFor } from './webdriver.mjs';
import { HKDF_INFO, HKDF_SALT_HEX } from '../src/conversations/e2e/e2eParams.mjs';

const suite = desktopSuite();
const subtle = globalThis.crypto.subtle;
const CURVE = { name: 'ECDH', namedCurve: 'P-256' };

// bob's side, written from the wire format alone
const b64u = (bytes) => Buffer.from(bytes).toString('base64url');
async function messageKey(myPrivate, theirJwkText) {
  const theirs = await subtle.importKey('jwk', JSON.parse(theirJwkText), CURVE, false, []);
  const bits = await subtle.deriveBits({ name: 'ECDH', public: theirs }, myPrivate, 256);
  const material = await subtle.importKey('raw', bits, 'HKDF', false, ['deriveKey']);
  const params = { name: 'HKDF', hash: 'SHA-256', salt: Buffer.from(HKDF_SALT_HEX, 'hex'), info: new TextEncoder().encode(HKDF_INFO) };
  return subtle.deriveKey(params, material, { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}
async function seal(text, key) {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const out = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(text)));
  return b64u([...iv, ...out]);
}
async function open(ciphertext, key) {
  const bytes = Buffer.from(ciphertext, 'base64url');
  return new TextDecoder().decode(await subtle.decrypt({ name: 'AES-GCM', iv: bytes.subarray(0, 12) }, key, bytes.subarray(12)));
}

/** A host on a profile kept across starts (the harness makes a fresh one per host). */
function profile() {
  const home = mkdtempSync(join(tmpdir(), 'qn-desktop-e2e-'));
  mkdirSync(join(home, '.local/share'), { recursive: true });
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_DATA_HOME: join(home, '.local/share'), XDG_CACHE_HOME: join(home, '.cache') };
  return {
    start: () => startHost({ binary: TESTABLE, env }),
    /** stops the host and waits until its processes are gone, so the next start finds its files unlocked */
    stop: async (host) => {
      host.stop();
      await waitFor(
        () => {
          try {
            process.kill(-host.driver.pid, 0);
            return false;
          } catch {
            return true;
          }
        },
        { what: 'the host to exit' },
      );
    },
  };
}

const rowsText = (host) => host.exec('return [...document.querySelectorAll(".qn-e2e-row")].map((r) => r.textContent);');
const pubkeyPosts = async () => (await suite.service.requests()).filter((r) => r.method === 'POST' && r.path === '/users/me/pubkey').length;

async function activate(host) {
  // the partner is known once the ordinary composer names him
  await host.find("textarea[placeholder='Message @bob']");
  await host.clickFresh('css selector', "button[aria-label='Activer le chiffrement de bout en bout']");
  await host.find('.qn-e2e-badge');
}

test('alice encrypts in the host with a key kept across a restart; a Node client with the same constants reads her and is read', async () => {
  await suite.service.control('reset');
  const bob = await apiSession('bob');
  const bobPair = await subtle.generateKey(CURVE, false, ['deriveKey', 'deriveBits']);
  await bob('POST', '/users/me/pubkey', { pub_key: JSON.stringify(await subtle.exportKey('jwk', bobPair.publicKey)) });

  const place = profile();
  let host = await place.start();
  let dmId;
  try {
    await signIn(host, 'alice');
    await host.clickFresh('xpath', "//section[@aria-label='Messages directs']//a[.//span[@class='qn-conv-name' and text()='bob']]");
    dmId = await waitFor(async () => /\/dms\/([^/?#]+)$/.exec(await host.url())?.[1], { what: "bob's conversation" });
    await activate(host);

    const key = await messageKey(bobPair.privateKey, (await bob('GET', '/users/1/pubkey')).pub_key);
    const text = `Message scellé par bob ${Date.now().toString(36)}`;
    await bob('POST', `/dms/${dmId}/e2e`, { ciphertext: await seal(text, key) });
    await waitFor(async () => (await rowsText(host)).some((t) => t.includes(text)), { timeout: 20000, what: "bob's message, decrypted in the host" });

    const answer = `Réponse d’alice, à bientôt ${Date.now().toString(36)}`;
    const box = await host.find("input[aria-label='Message chiffré à @bob']");
    await host.type(box, answer);
    await host.type(box, '\uE007');
    const mine = await waitFor(async () => (await bob('GET', `/dms/${dmId}/e2e`)).find((m) => m.sender_username === 'alice'), {
      what: "alice's answer at the service",
    });
    assert.ok(!mine.ciphertext.includes('alice'), 'the service holds ciphertext');
    assert.equal(await open(mine.ciphertext, key), answer);
    assert.equal(await pubkeyPosts(), 2, 'bob and alice published once each');

    await place.stop(host);
    host = await place.start();
    const path = await waitFor(async () => {
      const p = (await host.url()).replace(/^[a-z]+:\/\/[^/]+/, '');
      return p.startsWith('/login') || p.startsWith('/friends') ? p : undefined;
    }, { what: 'the app after the restart' });
    if (path.startsWith('/login')) await signIn(host, 'alice');
    await host.navigate(`${APP_ORIGIN}/dms/${dmId}`);
    await activate(host);
    await waitFor(async () => {
      const rows = await rowsText(host);
      return rows.some((t) => t.includes(text)) && rows.some((t) => t.includes(answer));
    }, { timeout: 20000, what: 'the history, decrypted with the stored key after the restart' });
    assert.equal(await pubkeyPosts(), 2, 'the restart made and published no key');
  } finally {
    await place.stop(host);
  }
});
