// Direct conversations inside the real desktop host, against the local service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DEMO_PASSWORD, SERVICE_ORIGIN, desktopSuite, mail, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

async function bobSession() {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  assert.ok(login.access_token, 'bob signed in');
  return async (method, path, body) => {
    const res = await fetch(`${SERVICE_ORIGIN}/api${path}`, {
      method,
      headers: { authorization: `Bearer ${login.access_token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    assert.ok(res.ok, `${method} ${path}: ${res.status}`);
    return res.json();
  };
}

test("alice goes from her landing page to bob's conversation; his message arrives live and her answer reaches him", async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('xpath', "//section[@aria-label='Messages directs']//a[.//span[@class='qn-conv-name' and text()='bob']]");
    const dmId = await waitFor(async () => /\/dms\/([^/?#]+)$/.exec(await host.url())?.[1], { what: "bob's conversation" });
    await host.find('textarea[data-message-input]');
    await host.exec('window.__notReloaded = true;');

    const bob = await bobSession();
    const text = `Salut alice, depuis le service ${Date.now().toString(36)}`;
    await bob('POST', `/dms/${dmId}/messages`, { content: text, reply_to: null, has_attachments: false });
    await waitFor(() => host.exec('return [...document.querySelectorAll("[data-msg-row]")].some((r) => r.textContent.includes(arguments[0]));', text), {
      timeout: 20000,
      what: "bob's message in the host",
    });
    assert.equal(await host.exec('return window.__notReloaded === true;'), true, 'arrived live, without a reload');

    const answer = `Bien reçu bob ${Date.now().toString(36)}`;
    const box = await host.find('textarea[data-message-input]');
    await host.type(box, answer);
    await host.type(box, '\uE007');
    await waitFor(async () => (await bob('GET', `/dms/${dmId}/messages`)).some((m) => m.content === answer && m.sender_username === 'alice'), {
      what: "alice's answer at the service",
    });
  });
});
