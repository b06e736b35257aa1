// Server settings inside the real desktop host: the invite link and its QR code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SERVICE_ORIGIN, desktopSuite, signIn } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const { withHost } = desktopSuite();

test('the invite link starts from the service origin and its QR code is drawn with no request elsewhere', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('css selector', 'a[href="/servers/1"]');
    await host.waitForPathUnder('/servers/1');
    await host.clickFresh('css selector', '.qn-server-header-button');
    await host.clickFresh('xpath', "//button[@role='menuitem'][contains(., 'Inviter des personnes')]");
    await host.clickFresh('xpath', "//button[contains(., 'Générer le lien')]");
    const link = await waitFor(() => host.exec(`return document.querySelector('input[aria-label="Lien d\\'invitation"]')?.value || null;`), {
      what: 'the invite link',
    });
    assert.match(link, new RegExp(`^${SERVICE_ORIGIN.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}/invite/[\\w-]+$`));
    const qr = await waitFor(
      () => host.exec(`const img = document.querySelector('img[alt="QR Code"]'); return img && img.complete && img.naturalWidth > 0 ? { src: img.src.slice(0, 22), w: img.naturalWidth } : null;`),
      { what: 'the QR code' },
    );
    assert.equal(qr.src, 'data:image/png;base64,');
    assert.equal(qr.w, 140);
    const elsewhere = await host.exec(
      `return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => !n.startsWith(arguments[0]) && !/^(quillnest|data|blob):/.test(n));`,
      SERVICE_ORIGIN,
    );
    assert.deepEqual(elsewhere, [], 'no request off the service origin');
  });
});
