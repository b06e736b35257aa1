// The client inside the real desktop host, against the local service.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { APP_ORIGIN, SERVICE_ORIGIN, apiSession, root, signIn, stubCalls, desktopSuite } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const suite = desktopSuite();
const { withHost } = suite;

const storage = (host) => host.exec('return Object.fromEntries(Object.entries(localStorage));');

/** The policy the host must send: the configured one with every script file's hash, in table order. */
function expectedPolicy() {
  const dist = join(root, 'client/dist');
  const walk = (dir) => readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? walk(join(dir, n)) : [join(dir, n)]));
  const hashes = walk(dist)
    .map((f) => ['/' + relative(dist, f).split('\\').join('/'), f])
    .filter(([key]) => key.endsWith('.js'))
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([, f]) => `'sha256-${createHash('sha256').update(readFileSync(f)).digest('base64')}'`);
  const api = SERVICE_ORIGIN;
  const ws = SERVICE_ORIGIN.replace(/^http/, 'ws');
  return [
    `default-src 'self'`,
    `img-src 'self' ${api} data: blob: https:`,
    `media-src 'self' ${api} blob: mediastream:`,
    `style-src 'self' 'unsafe-inline'`,
    `script-src 'self' 'unsafe-inline' ${hashes.join(' ')}`,
    `connect-src 'self' ${api} ${ws} https://tenor.googleapis.com`,
    `worker-src 'self' blob:`,
    `frame-src 'none'`,
  ].join('; ');
}

test('a first start without a token lands on /login without asking the service', async () => {
  await withHost(async (host) => {
    await host.waitForPath('/login');
    assert.ok((await host.url()).startsWith(`${APP_ORIGIN}/`));
    assert.deepEqual(await suite.service.requests(), []);
  });
});

test('signed-in journey: tokens, deep route reload, renewal, links, content policy, sign-out', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    const signedIn = await storage(host);
    assert.ok(signedIn.access_token && signedIn.refresh_token, 'tokens in local storage');
    assert.equal(await host.exec('return document.cookie;'), '');
    const calls = await waitFor(async () => {
      const all = await suite.service.requests();
      return all.some((r) => r.method !== 'OPTIONS' && r.path !== '/auth/login') && all;
    }, { what: 'calls after sign-in' });
    assert.ok(calls.some((r) => r.path === '/auth/login'));
    const authed = calls.filter((r) => r.method !== 'OPTIONS' && r.path !== '/auth/login');
    assert.ok(authed.length > 0 && authed.every((r) => r.auth === 'bearer'), JSON.stringify(calls));

    // A deep route survives a reload through the scheme's fallback to the entry page.
    await host.navigate(`${APP_ORIGIN}/settings`);
    await host.waitForPath('/settings');
    await host.refresh();
    await host.waitForPath('/settings');

    // The access token expires: the next call renews it once and the user stays signed in.
    await suite.service.control('expire-tokens', {});
    await host.refresh();
    await waitFor(async () => (await storage(host)).refresh_token !== signedIn.refresh_token, { what: 'a renewal' });
    await host.waitForPath('/settings');
    assert.ok((await suite.service.requests()).some((r) => r.path === '/auth/refresh' && r.status === 200));

    // A blank-target link opens in the desktop's handler with exactly its address.
    await host.exec(`const a = document.createElement('a');
      a.id = 'qn-test-link'; a.href = 'https://example.org/quillnest?x=1'; a.target = '_blank'; a.textContent = 'lien';
      a.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;padding:8px;background:#fff';
      document.body.appendChild(a);`);
    await host.click(await host.find('#qn-test-link'));
    await waitFor(() => host.opened().length === 1, { what: 'the opener' });
    assert.deepEqual(host.opened(), [['https://example.org/quillnest?x=1']]);
    assert.ok((await host.url()).startsWith(`${APP_ORIGIN}/`));

    // The page's content policy is the one the host built.
    const policy = await host.execAsync(`const r = await fetch('/'); return r.headers.get('content-security-policy');`);
    assert.equal(policy, expectedPolicy());

    // Signing out clears the whole local storage, the introduction's flag included.
    await host.click(await host.findXPath("//button[normalize-space()='Déconnexion']"));
    await host.waitForPath('/login');
    assert.deepEqual(await storage(host), {});
  });
});

test('a mention while the window is hidden becomes a desktop notification whose click brings it back on the message', async () => {
  const notifies = () => stubCalls('Notify');
  const visible = () => {
    try {
      return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quillnest$'], { encoding: 'utf8' }).trim() !== '';
    } catch {
      return false;
    }
  };
  await withHost(async (host) => {
    await signIn(host, 'alice');
    // Moving inside the app, as a user does; the page is not reloaded.
    await host.clickFresh('css selector', 'a[href="/servers/1"]');
    // the server page first moves on to its remembered channel; a click before that would be overridden
    await host.waitForPathUnder('/servers/1/channels');
    await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='annonces']");
    await host.waitForPath('/servers/1/channels/8');
    await waitFor(visible, { what: 'the window' });
    const before = notifies().length;
    execFileSync('wmctrl', ['-c', 'Quillnest']);
    await waitFor(() => !visible(), { what: 'the window to hide' });

    const bob = await apiSession('bob');
    const posted = await bob('POST', '/servers/1/channels/7/messages', { content: '@alice **urgent** : <b>on se voit</b> ?' });

    const note = await waitFor(() => notifies().slice(before)[0], { timeout: 20000, what: 'a Notify call' });
    assert.equal(note.summary, 'bob');
    assert.equal(note.body, '@alice urgent : &lt;b&gt;on se voit&lt;/b&gt; ?');
    assert.equal(note.icon, 'app.quillnest.Desktop');

    execFileSync('gdbus', ['call', '--session', '--dest', 'app.quillnest.TestStubs', '--object-path', '/app/quillnest/TestStubs',
      '--method', 'app.quillnest.TestStubs.EmitAction', String(note.id), 'default']);
    await waitFor(visible, { what: 'the window to come back' });
    await host.waitForPath('/servers/1/channels/7');
    assert.match(await host.url(), new RegExp(`highlight=${posted.id}$`));
  });
});

test('alice sends in #général from the host and bob\'s answer, posted through his own session, appears live', async () => {
  await withHost(async (host) => {
    await signIn(host, 'alice');
    await host.clickFresh('css selector', 'a[href="/servers/1"]');
    await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
    await host.waitForPath('/servers/1/channels/7');
    // A reload would lose this mark; finding it at the end shows the answer came live.
    await host.exec('window.__notReloaded = true;');

    const text = 'Bonjour depuis le bureau ☕ <b>pas du HTML</b>';
    const box = await host.find('textarea[data-message-input]');
    await host.type(box, text);
    await host.type(box, '\uE007');
    const bob = await apiSession('bob');
    const sent = await waitFor(
      async () => (await bob('GET', '/servers/1/channels/7/messages')).find((m) => m.content === text),
      { what: "alice's message at the service" },
    );
    assert.equal(sent.author_username, 'alice');
    const row = (id) =>
      host.exec(
        `const row = document.getElementById('msg-' + arguments[0]);
         return row && { content: row.querySelector('.qn-msg-content')?.textContent, bold: !!row.querySelector('.qn-msg-content b') };`,
        id,
      );
    assert.deepEqual(await waitFor(() => row(sent.id), { what: "alice's row" }), { content: text, bold: false });
    assert.equal(await host.exec('return document.querySelector("textarea[data-message-input]").value;'), '');

    const answer = await bob('POST', '/servers/1/channels/7/messages', { content: 'Bien reçu, alice !', reply_to: sent.id });
    const shown = await waitFor(
      () =>
        host.exec(
          `const row = document.getElementById('msg-' + arguments[0]);
           return row && { author: row.querySelector('.qn-msg-author')?.textContent, content: row.querySelector('.qn-msg-content')?.textContent,
             reply: row.querySelector('.qn-msg-reply')?.textContent };`,
          answer.id,
        ),
      { what: "bob's answer" },
    );
    assert.deepEqual(shown, { author: 'bob', content: 'Bien reçu, alice !', reply: `↱ alice ${text}` });
    assert.equal(await host.exec('return window.__notReloaded === true;'), true);
  });
});

test('attachments and custom emojis stored by the service draw inside the host, which sends its bearer for them', async () => {
  await withHost(async (host) => {
    const bob = await apiSession('bob');
    const posted = await bob('POST', '/servers/1/channels/7/messages', { content: 'la carte :cafe:', has_attachments: true });
    // A 1×1 PNG, sent the way the composer uploads it.
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
    const form = new FormData();
    form.append('files', new Blob([png], { type: 'image/png' }), 'carte.png');
    const up = await fetch(`${SERVICE_ORIGIN}/api/servers/1/channels/7/messages/${posted.id}/attachments`, {
      method: 'POST',
      headers: { authorization: `Bearer ${bob.token}` },
      body: form,
    });
    assert.equal(up.status, 201);
    // Without credentials the file is refused: what the host draws, it fetched with its own.
    const { attachments } = await up.json();
    assert.equal((await fetch(`${SERVICE_ORIGIN}${attachments[0].url}`)).status, 401);

    await signIn(host, 'alice');
    await host.clickFresh('css selector', 'a[href="/servers/1"]');
    await host.clickFresh('xpath', "//span[@class='qn-channel-name' and text()='général']");
    await host.waitForPath('/servers/1/channels/7');
    const drawn = (selector) =>
      host.exec(`const i = document.querySelector(${JSON.stringify(selector)}); return !!i && i.complete && i.naturalWidth > 0 && i.src;`);
    const image = await waitFor(() => drawn('img[alt="carte.png"]'), { timeout: 20000, what: 'the attachment drawn' });
    assert.match(image, /^blob:/);
    assert.match(await waitFor(() => drawn('img.qn-custom-emoji[alt="cafe"]'), { what: 'the custom emoji drawn' }), /^blob:/);
  });
});
