// Direct conversations inside the real desktop host, against the local service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { apiSession, desktopSuite, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

test("alice goes from her landing page to bob's conversation; his message arrives live and her answer reaches him", async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('xpath', "//section[@aria-label='Messages directs']//a[.//span[@class='qn-conv-name' and text()='bob']]");
    const dmId = await waitFor(async () => /\/dms\/([^/?#]+)$/.exec(await host.url())?.[1], { what: "bob's conversation" });
    await host.find('textarea[data-message-input]');
    await host.exec('window.__notReloaded = true;');

    const bob = await apiSession('bob');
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
