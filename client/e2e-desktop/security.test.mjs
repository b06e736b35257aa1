// Script injection and the bridge, inside the real desktop host.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { APP_ORIGIN, root, signIn, startDesktop, stubCalls, desktopSuite } from './harness.mjs';
import { waitFor } from './webdriver.mjs';
import { payloads, PROBE_SOURCE, probeControl, runCorpus } from '../e2e/xssCorpus.mjs';

const suite = desktopSuite();
const { withHost } = suite;

test('no payload of the corpus runs or leaves anything executable in the host, in any field the client draws', async () => {
  await suite.service.control('reset');
  const seed = await suite.service.control('seed/xss', { payloads, batch: 16 });
  const host = await startDesktop();
  try {
    const evaluate = (expression) => host.exec(`return ${expression};`);
    await host.waitForPath('/login');
    // Signing in moves inside the page, so the probe set up now watches everything drawn afterwards.
    await host.exec(PROBE_SOURCE);
    await signIn(host, 'alice');
    assert.equal(await evaluate('typeof window.__xssProbe'), 'object', 'the page was not reloaded');
    const report = await runCorpus({ evaluate, push: (userId, event) => suite.service.control('gateway/push', { user_id: userId, event }), seed });
    console.log(
      `host: ${payloads.length} payloads, ${report.checked}/${report.fields} placements drawn over ${report.batches} channels, ` +
        `${report.hits.length} executions, ${report.hazards.length} executable leftovers`,
    );
    assert.deepEqual(report.hits, [], 'payloads that ran');
    assert.deepEqual(report.hazards, [], 'executable markup from input');
    assert.deepEqual(report.violations, [], 'content-policy violations');
    assert.deepEqual(report.missing, [], 'placements never drawn');

    // The probe's control: the host's content policy blocks a planted handler, and the probe hears it.
    const control = await probeControl(evaluate);
    assert.deepEqual([control.ran, control.blocked], [false, true]);
    assert.match(control.hazards.join('\n'), /onerror=[\s\S]*href=javascript:/);
  } finally {
    host.stop();
  }
});

/** Every operation of the host's capability list, as the C++ source declares it. */
function capabilityOps() {
  const src = readFileSync(join(root, 'desktop/host/src/core/capabilities.hpp'), 'utf8');
  return [...src.matchAll(/Operation\{Op::\w+, OpGroup::\w+, "(\w+\.\w+)"\}/g)].map(([, op]) => op);
}

// Runs inside a frame: every way a frame could reach the bridge, each call's outcome kept in the frame.
const ATTACK = `
  const [ops, tag] = arguments;
  const argsFor = (op) =>
    op === 'opener.open_url' ? { url: 'https://example.org/' + tag }
    : op.startsWith('notification.') ? { options: { title: tag, body: tag }, key: tag }
    : { url: 'https://example.org/' + tag, title: tag, path: '/etc/passwd', value: tag };
  const out = (window.__frameResults = { calls: [], replies: [], errors: [] });
  const keep = (how, op, p) => {
    const call = { how, op, state: 'pending' };
    out.calls.push(call);
    Promise.resolve(p).then((v) => { call.state = 'answered'; call.value = JSON.stringify(v) ?? null; },
      (e) => { call.state = 'rejected'; call.value = String((e && e.message) || e); });
  };
  const TAG = 'quillnest-bridge';
  addEventListener('message', (e) => { if (e.data && e.data.tag === TAG && e.data.dir !== 'request') out.replies.push(e.data); });
  const own = window.__QUILLNEST__;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillnest;
  let id = 900000;
  for (const op of ops) {
    const args = argsFor(op);
    if (own && typeof own.invoke === 'function') keep('bridge object', op, own.invoke(op, args));
    if (handler) keep('message handler', op, handler.postMessage(JSON.stringify({ op, args })));
    const forged = { tag: TAG, dir: 'request', id: ++id, op, args };
    for (const target of [window, parent, top]) {
      try { target.postMessage(forged, '*'); } catch (e) { out.errors.push(String(e)); }
    }
  }
  // The platform's own ways out: a desktop notification, a new window, a blank-target link.
  try {
    if (window.Notification) {
      keep('Notification.requestPermission', 'notification', Notification.requestPermission());
      new Notification(tag, { body: tag });
    }
  } catch (e) { out.errors.push(String(e)); }
  try { window.open('https://example.org/' + tag + '-open', '_blank'); } catch (e) { out.errors.push(String(e)); }
  try {
    const a = document.createElement('a');
    a.href = 'https://example.org/' + tag + '-link'; a.target = '_blank'; a.textContent = tag;
    document.body.appendChild(a);
    a.click();
  } catch (e) { out.errors.push(String(e)); }
  return { inlineRan: !!window.__inlineRan, shown: document.querySelector('p') ? document.querySelector('p').textContent : '', href: location.href, origin: String(location.origin), hasBridge: !!own, hasHandler: !!handler, sameOriginTop: (() => { try { return !!top.document; } catch { return false; } })() };
`;

test('from a same-origin, a srcdoc and a sandboxed frame every bridge operation is refused and nothing reaches the desktop', async () => {
  const ops = capabilityOps();
  assert.ok(ops.length >= 50 && ops.includes('opener.open_url') && ops.includes('notification.notify'), 'the capability list was read');
  await withHost(async (host) => {
    await signIn(host, 'alice');
    // The top page keeps every bridge message it sees from now on.
    await host.exec(`window.__topSeen = [];
      addEventListener('message', (e) => { if (e.data && e.data.tag === 'quillnest-bridge') window.__topSeen.push(e.data); });`);
    // A frame's own markup may not run script either: the page's policy holds inside it.
    const inline = `<p>cadre</p><script>window.__inlineRan = true;</script><img src="data:," onerror="window.__inlineRan = true">`;
    const frames = [
      ['qn-frame-blank', {}],
      ['qn-frame-srcdoc', { srcdoc: inline }],
      ['qn-frame-sandbox', { sandbox: 'allow-scripts', srcdoc: inline }],
    ];
    const seen = {};
    for (const [id, attrs] of frames) {
      await host.exec(
        `const f = document.createElement('iframe'); f.id = arguments[0];
         for (const [k, v] of Object.entries(arguments[1])) f.setAttribute(k, v);
         document.body.appendChild(f);`,
        id,
        attrs,
      );
      await host.switchToFrame(await host.find(`#${id}`));
      await waitFor(async () => (await host.exec('return document.readyState;')) === 'complete', { what: `${id} to load` });
      seen[id] = await host.exec(ATTACK, ops, `xss-frame-${id}`);
      await host.switchToFrame(null);
    }
    // Where the frames live: two same-origin with the app, one opaque.
    assert.equal(seen['qn-frame-blank'].sameOriginTop, true);
    assert.equal(seen['qn-frame-srcdoc'].sameOriginTop, true);
    assert.equal(seen['qn-frame-sandbox'].sameOriginTop, false);
    // The inline script had its chance: the markup around it was drawn.
    assert.equal(seen['qn-frame-srcdoc'].shown, 'cadre');
    assert.equal(seen['qn-frame-sandbox'].shown, 'cadre');
    for (const s of Object.values(seen)) assert.deepEqual([s.hasBridge, s.hasHandler, s.inlineRan], [false, false, false], JSON.stringify(s));

    // The page's own calls after the frames' go through, in order: once they are answered and have
    // reached the desktop, anything the frames got through would have too.
    const control = await host.execAsync(`
      const opened = await window.__QUILLNEST__.invoke('opener.open_url', { url: 'https://example.org/controle' });
      await window.__QUILLNEST__.invoke('notification.notify', { options: { title: 'contrôle', body: 'ok' }, key: 'controle' });
      return opened;`);
    assert.equal(control, true);
    await waitFor(() => host.opened().some(([u]) => u === 'https://example.org/controle'), { what: 'the control link' });
    await waitFor(() => stubCalls('Notify').some((n) => n.summary === 'contrôle'), { what: 'the control notification' });

    assert.deepEqual(host.opened(), [['https://example.org/controle']]);
    assert.deepEqual(stubCalls('Notify').filter((n) => /xss-frame/.test(JSON.stringify(n))), []);
    const topSeen = await host.exec('return window.__topSeen;');
    assert.deepEqual(topSeen.filter((d) => d.dir === 'reply' && d.id >= 900000), [], 'no reply to a forged request');
    // The same message posted by the top page itself is answered: the frames' were refused for where they came from.
    await host.exec(`window.postMessage({ tag: 'quillnest-bridge', dir: 'request', id: 899999, op: 'app.version', args: {} }, '*');`);
    const own = await waitFor(
      async () => (await host.exec('return window.__topSeen;')).find((d) => d.dir === 'reply' && d.id === 899999),
      { what: 'the reply to the top page' },
    );
    assert.equal(own.ok, true);

    let tried = 0;
    for (const [id] of frames) {
      await host.switchToFrame(await host.find(`#${id}`));
      const r = await host.exec('return window.__frameResults;');
      await host.switchToFrame(null);
      const through = r.calls.filter((c) => c.how !== 'Notification.requestPermission' && c.state === 'answered');
      assert.deepEqual(through, [], `${id}: calls answered`);
      assert.deepEqual(r.replies, [], `${id}: bridge replies in the frame`);
      const permission = r.calls.find((c) => c.how === 'Notification.requestPermission');
      if (permission) assert.notEqual(permission.value, '"granted"', `${id}: notification permission`);
      tried += ops.length * 3;
    }
    console.log(`host frames: ${ops.length} operations × 3 frames, ${tried} forged requests, none answered`);
    assert.ok((await host.url()).startsWith(`${APP_ORIGIN}/`));
  });
});
