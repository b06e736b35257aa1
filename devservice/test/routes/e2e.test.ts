import { generateKeyPairSync, randomBytes } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio } from '../helpers.js';

const publicKeyText = () => JSON.stringify(generateKeyPairSync('ec', { namedCurve: 'P-256' }).publicKey.export({ format: 'jwk' }));
const cipher = (n = 40) => randomBytes(n).toString('base64url');

async function withDemoDm() {
  const s = await signedInTrio();
  const dm = (await s.alice('GET', '/dms')).json[0].id as string;
  return { ...s, dm };
}

describe('public keys', () => {
  test('published keys are read back by anyone signed in; the newest one wins; none is 404', async () => {
    const { alice, bob, dave } = await signedInTrio();
    expect((await alice('GET', '/users/2/pubkey')).status).toBe(404);
    const first = publicKeyText();
    expect((await bob('POST', '/users/me/pubkey', { pub_key: first })).status).toBe(200);
    expect((await alice('GET', '/users/2/pubkey')).json).toEqual({ pub_key: first });
    const second = publicKeyText();
    await bob('POST', '/users/me/pubkey', { pub_key: second });
    expect((await dave('GET', '/users/2/pubkey')).json).toEqual({ pub_key: second });
  });

  test('a refused key leaves the published one in place', async () => {
    const { alice, bob } = await signedInTrio();
    const kept = publicKeyText();
    await bob('POST', '/users/me/pubkey', { pub_key: kept });
    for (const body of [{}, { pub_key: JSON.parse(kept) }, { pub_key: '{"kty":"EC"}' }]) {
      expect(await bob('POST', '/users/me/pubkey', body)).toEqual({ status: 400, json: { error: 'Clé publique invalide' } });
    }
    expect((await alice('GET', '/users/2/pubkey')).json).toEqual({ pub_key: kept });
  });

  test('signed out, neither route answers', async () => {
    const { call } = await signedInTrio();
    expect((await call('GET', '/api/users/2/pubkey')).status).toBe(401);
    expect((await call('POST', '/api/users/me/pubkey', { body: { pub_key: publicKeyText() } })).status).toBe(401);
  });
});

describe('encrypted stream', () => {
  test('a message is stored as sent, answered without its ciphertext and pushed to the partner only', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const seen = recordEvents();
    const text = cipher();
    const sent = await alice('POST', `/dms/${dm}/e2e`, { ciphertext: text });
    expect(sent).toEqual({ status: 201, json: { id: expect.any(String), sender_id: '1', sender_username: 'alice', sender_avatar: null, created_at: expect.any(String) } });
    const message = { ...sent.json, ciphertext: text };
    expect(seen.flatMap((d) => (d.to === 'users' ? [[d.userIds, d.event]] : []))).toEqual([[['2'], { type: 'DM_E2E_MESSAGE', dm_id: dm, message }]]);
    expect((await bob('GET', `/dms/${dm}/e2e`)).json).toEqual([message]);
    // the ordinary history knows nothing of it
    expect((await bob('GET', `/dms/${dm}/messages?limit=100`)).json.map((m: any) => m.id)).not.toContain(sent.json.id);
  });

  test('history is oldest first, from both senders', async () => {
    const { alice, bob, dm } = await withDemoDm();
    const texts = [cipher(), cipher(), cipher()];
    await alice('POST', `/dms/${dm}/e2e`, { ciphertext: texts[0] });
    await bob('POST', `/dms/${dm}/e2e`, { ciphertext: texts[1] });
    await alice('POST', `/dms/${dm}/e2e`, { ciphertext: texts[2] });
    const list = (await alice('GET', `/dms/${dm}/e2e`)).json;
    expect(list.map((m: any) => [m.sender_username, m.ciphertext])).toEqual([
      ['alice', texts[0]],
      ['bob', texts[1]],
      ['alice', texts[2]],
    ]);
  });

  test('bad ciphertext is refused and stores nothing', async () => {
    const { alice, dm } = await withDemoDm();
    for (const ciphertext of [undefined, '', cipher(27), `${cipher(30)}=`, 'a+b/'.repeat(12), cipher(64 * 1024 + 1)]) {
      expect(await alice('POST', `/dms/${dm}/e2e`, { ciphertext })).toEqual({ status: 400, json: { error: 'Message chiffré invalide' } });
    }
    expect((await alice('GET', `/dms/${dm}/e2e`)).json).toEqual([]);
  });

  test('only the participants: a stranger gets 404 as for a missing conversation', async () => {
    const { alice, dave, dm } = await withDemoDm();
    await alice('POST', `/dms/${dm}/e2e`, { ciphertext: cipher() });
    for (const [method, path, body] of [
      ['GET', `/dms/${dm}/e2e`],
      ['POST', `/dms/${dm}/e2e`, { ciphertext: cipher() }],
      ['GET', '/dms/999999/e2e'],
    ] as const) {
      expect(await dave(method, path, body)).toEqual({ status: 404, json: { error: 'Conversation introuvable' } });
    }
    expect((await alice('GET', `/dms/${dm}/e2e`)).json).toHaveLength(1);
  });

  test('a blocked pair cannot write encrypted either; the history stays readable', async () => {
    const { alice, bob, dm } = await withDemoDm();
    await alice('POST', `/dms/${dm}/e2e`, { ciphertext: cipher() });
    expect((await bob('POST', '/friends/block/1')).status).toBeLessThan(300);
    for (const send of [alice, bob]) expect((await send('POST', `/dms/${dm}/e2e`, { ciphertext: cipher() })).status).toBe(403);
    expect((await alice('GET', `/dms/${dm}/e2e`)).json).toHaveLength(1);
  });

  test('the control route changes one character of a stored ciphertext', async () => {
    const { alice, call, dm } = await withDemoDm();
    const text = cipher();
    const { id } = (await alice('POST', `/dms/${dm}/e2e`, { ciphertext: text })).json;
    const tamper = (body: unknown) => call('POST', '/__test/e2e/tamper', { body });
    expect((await tamper({ message_id: id })).status).toBe(200);
    const [stored] = (await alice('GET', `/dms/${dm}/e2e`)).json;
    expect(stored.ciphertext).toHaveLength(text.length);
    expect([...stored.ciphertext].filter((c, i) => c !== text[i])).toHaveLength(1);
    expect((await tamper({ message_id: 'nope' })).status).toBe(404);
  });
});
