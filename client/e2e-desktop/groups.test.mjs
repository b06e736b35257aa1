// Group conversations inside the real desktop host, against the local service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { apiSession, desktopSuite, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

test('alice opens "Projet Quillnest"; bob’s message, posted through his session, arrives live as a bubble on the left', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('xpath', "//section[@aria-label='Messages directs']//a[.//span[@class='qn-conv-name' and text()='Projet Quillnest']]");
    const groupId = await waitFor(async () => /\/dms\/groups\/([^/?#]+)$/.exec(await host.url())?.[1], { what: 'the group page' });
    await host.find('[data-gdm-row]');
    await host.exec('window.__notReloaded = true;');

    const bob = await apiSession('bob');
    const text = `Point d’étape depuis le service ${Date.now().toString(36)}`;
    await bob('POST', `/dms/groups/${groupId}/messages`, { content: text, reply_to: null, has_attachments: false });
    const side = await waitFor(
      () =>
        host.exec(
          `const row = [...document.querySelectorAll('[data-gdm-row]')].find((r) => r.textContent.includes(arguments[0]));
           if (!row) return null;
           return { mine: row.classList.contains('qn-gdm-mine'), author: row.querySelector('.qn-gdm-author')?.textContent ?? null,
                    left: row.querySelector('.qn-gdm-bubble').getBoundingClientRect().left < row.getBoundingClientRect().left + row.getBoundingClientRect().width / 2 };`,
          text,
        ),
      { timeout: 20000, what: "bob's message in the host" },
    );
    assert.deepEqual(side, { mine: false, author: 'bob', left: true });
    assert.equal(await host.exec('return window.__notReloaded === true;'), true, 'arrived live, without a reload');
  });
});
