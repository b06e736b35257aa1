// Message search and the GIF picker inside the real desktop host, against the local service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DEMO_PASSWORD, SERVICE_ORIGIN, desktopSuite, mail, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();
const CTRL = '\uE009';
const RELEASE = '\uE000';

async function messagesOfGeneral() {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail('bob'), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  const res = await fetch(`${SERVICE_ORIGIN}/api/servers/1/channels/7/messages`, { headers: { authorization: `Bearer ${login.access_token}` } });
  assert.ok(res.ok, `messages of général: ${res.status}`);
  return res.json();
}

test('Ctrl+F opens the search panel; with Tenor out of reach the GIF picker is in demo mode and sends "🔥 Feu"', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('css selector', 'a[href="/servers/1"]');
    await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
    await host.waitForPath('/servers/1/channels/7');
    const box = await host.find('textarea[data-message-input]');

    await host.type(box, `${CTRL}f${RELEASE}`);
    await waitFor(() => host.exec('return !!document.querySelector("aside[aria-label=\'Rechercher\'] input[type=search]");'), { what: 'the search panel' });
    assert.equal(
      await host.exec('return document.activeElement?.getAttribute("aria-label");'),
      'Rechercher des messages dans #général',
      'the search field has the focus',
    );
    // the browser's own find did not take the key: the page still has it, and the panel's Escape closes it
    await host.type(await host.find("aside[aria-label='Rechercher'] input[type=search]"), '\uE00C');
    await waitFor(() => host.exec('return !document.querySelector("aside[aria-label=\'Rechercher\']");'), { what: 'the panel closed' });

    await host.click(await host.find('button[aria-label="GIF"]'));
    await waitFor(() => host.exec('return document.body.textContent.includes("Mode démo — Tenor inaccessible");'), {
      timeout: 20000,
      what: 'the demo note',
    });
    const tiles = await host.exec('return [...document.querySelectorAll("[role=dialog][aria-label=GIF] .qn-gif-tile")].map((b) => b.getAttribute("aria-label"));');
    assert.equal(tiles.length, 10, `ten demo tiles, got ${JSON.stringify(tiles)}`);
    await host.click(await host.find('button[aria-label="🔥 Feu"]'));
    await waitFor(async () => (await messagesOfGeneral()).some((m) => m.content === '🔥 Feu' && m.author_username === 'alice'), {
      what: '"🔥 Feu" at the service',
    });
  });
});
