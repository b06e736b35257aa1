// A compressed day on the host signed in as alice: switches among five conversations, live traffic from bob and
// carol through the service, panels opened and closed, the window hidden and shown. Prints the memory (PSS of the
// host and its web processes), the page's DOM nodes, listeners and timers along the way, and the idle CPU signed
// in before and after. The test build is driven (the release build cannot be automated); both are the same program.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { DEMO_PASSWORD, mail, signIn, startDesktop, startService, SERVICE_ORIGIN } from '../../client/e2e-desktop/harness.mjs';
import { waitFor } from '../../client/e2e-desktop/webdriver.mjs';
import { comm, hostPids, idleShownHidden, sleep } from '../host-idle/idle.mjs';

const here = (p) => fileURLToPath(new URL(p, import.meta.url));
const SWITCHES = Number(process.env.SOAK_SWITCHES || 200);
const MESSAGES = Number(process.env.SOAK_MESSAGES || SWITCHES * 5);
const IDLE_S = Number(process.env.SOAK_IDLE_SECONDS || 30);
const EVERY = 50;
const MiB = 1024;

const pssKiB = (pids) =>
  Number(
    execFileSync('/usr/bin/python3', ['-c',
      'import sys; sys.path.insert(0, sys.argv[1]); from procs import pss_kib; print(pss_kib([int(a) for a in sys.argv[2:]]))',
      here('../lib'), ...pids.map(String)], { encoding: 'utf8' }).trim(),
  );

// carol's demo account has a second factor.
const CAROL_TOTP_SECRET = 'JBSWY3DPEHPK3PXP';
function totp(secret) {
  let bits = '';
  for (const c of secret) bits += 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567'.indexOf(c).toString(2).padStart(5, '0');
  const key = Buffer.from(bits.match(/.{8}/g).map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(Date.now() / 30_000)));
  const mac = createHmac('sha1', key).update(counter).digest();
  return String((mac.readUInt32BE(mac[mac.length - 1] & 0x0f) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

/** `name`'s own REST session with the service, as another client of theirs: `(method, path, body)` → JSON or null. */
async function session(name, secret) {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail(name), password: DEMO_PASSWORD, ...(secret ? { totp_code: totp(secret) } : {}) }),
  }).then((r) => r.json());
  assert.ok(login.access_token, `${name} signed in`);
  const call = async (method, path, body) => {
    const res = await fetch(`${SERVICE_ORIGIN}/api${path}`, {
      method,
      headers: { authorization: `Bearer ${login.access_token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    assert.ok(res.ok, `${method} ${path}: ${res.status}`);
    const text = await res.text();
    return text ? JSON.parse(text) : null;
  };
  call.token = login.access_token;
  return call;
}

/** Private memory (unaffected by other programs sharing the same libraries, unlike PSS). */
const privateKiB = (pids) =>
  pids.reduce((sum, p) => {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      return sum + [...rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+)/gm)].reduce((a, m) => a + Number(m[1]), 0);
    } catch {
      return sum;
    }
  }, 0);

const visible = () => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quillnest$'], { encoding: 'utf8' }).trim() !== '';
  } catch {
    return false;
  }
};

const service = await startService();
const host = await startDesktop();
const failures = new Map();
const failed = (what, e) => {
  failures.set(what, (failures.get(what) ?? 0) + 1);
  if (process.env.SOAK_VERBOSE) console.error(what, e.message);
};

try {
  await host.waitForPath('/login');
  await host.exec(readFileSync(here('instrument.js'), 'utf8'));
  await signIn(host, 'alice');

  const bob = await session('bob');
  const carol = await session('carol', CAROL_TOTP_SECRET);
  const dm = (await bob('GET', '/dms')).find((c) => !c.is_group && c.username === 'alice');
  const group = (await bob('GET', '/dms')).find((c) => c.is_group && c.name === 'Projet Quillnest');
  if (!dm || !group) throw new Error('the demo data lacks the conversation with bob or the group');

  // Where bob and carol write, and where alice goes.
  // `shown`: the page drawn, not only the address changed (navigations are transitions, which a newer one may skip).
  const channelShown = (name) =>
    `[...document.querySelectorAll('.qn-channel-main[aria-current="page"]')].some((b) => b.textContent.includes(${JSON.stringify(name)}))`;
  const rowShown = (path) => `!!document.querySelector('a.qn-conv-active[href=${JSON.stringify(path)}]')`;
  const places = [
    { path: '/servers/1/channels/7', shown: channelShown('général'), base: '/servers/1/channels/7/messages', writers: [bob, carol] },
    { path: '/servers/1/channels/8', shown: channelShown('annonces') },
    { path: '/servers/1/channels/9', shown: channelShown('entraide') },
    { path: `/dms/${dm.id}`, shown: rowShown(`/dms/${dm.id}`), base: `/dms/${dm.id}/messages`, writers: [bob] },
    { path: `/dms/groups/${group.id}`, shown: rowShown(`/dms/groups/${group.id}`), base: `/dms/groups/${group.id}/messages`, writers: [bob, carol] },
  ];
  const writable = places.filter((p) => p.base);

  // In-app navigation, as a link does: the page is never reloaded.
  let unshown = 0;
  const go = async ({ path, shown: drawn = 'true' }) => {
    await host.exec(
      'history.pushState({ usr: null, key: Math.random().toString(36).slice(2), idx: history.length }, "", arguments[0]);' +
        'dispatchEvent(new PopStateEvent("popstate", { state: history.state }));',
      path,
    );
    const shown = await host.execAsync(`
      const until = performance.now() + 10000;
      const shown = () => location.pathname === ${JSON.stringify(path)} && (${drawn}) &&
        !document.querySelector('.qn-list-loading, .qn-list-skeleton');
      while (performance.now() < until && !shown()) await new Promise((r) => setTimeout(r, 50));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return shown();`);
    if (!shown) unshown++;
  };

  const scrollUpTwoPages = () =>
    host.execAsync(`
      const list = document.querySelector('.qn-list');
      if (!list) return;
      for (let i = 0; i < 2; i++) {
        list.scrollTop = Math.max(0, list.scrollTop - list.clientHeight);
        await new Promise((r) => setTimeout(r, 400));
      }`);

  const clickLabel = (label) =>
    host.execAsync(`
      const until = performance.now() + 5000;
      for (;;) {
        const b = [...document.querySelectorAll('button')].find((e) => e.getAttribute('aria-label') === ${JSON.stringify(label)});
        if (b) return (b.click(), true);
        if (performance.now() > until) return false;
        await new Promise((r) => setTimeout(r, 50));
      }`);

  const panels = async () => {
    await go(places[0]);
    for (const label of ['Liste des membres', 'Messages épinglés', 'Fils de discussion', 'Rechercher dans le canal (Ctrl+F)']) {
      if (!(await clickLabel(label))) failed(`panel ${label}`, new Error('no button'));
      await sleep(0.4);
      await clickLabel(label);
      await sleep(0.2);
    }
    await go({ path: '/settings' });
    await sleep(0.5);
    await go(places[0]);
  };

  const hideAndShow = async () => {
    execFileSync('wmctrl', ['-c', 'Quillnest']);
    await waitFor(() => !visible(), { what: 'the window to hide' });
    await sleep(1);
    execFileSync('/usr/bin/python3', [here('tray.py'), 'Afficher']);
    await waitFor(visible, { what: 'the window to come back' });
  };

  // bob's and carol's traffic: messages with mentions, a code block every 20th and an image every 50th,
  // reactions, edits and deletions of their own earlier messages.
  const png = readFileSync(here('../../client/public/icons/icon-192.png'));
  const posted = [];
  let sent = 0;
  const act = async () => {
    const n = ++sent;
    const place = writable[n % writable.length];
    const who = place.writers[n % place.writers.length];
    let content = `Message ${n} : on avance sur le point ${n % 17}`;
    if (n % 7 === 0) content = `@alice tu peux regarder le point ${n} ?`;
    if (n % 20 === 0) content = '```ts\nconst total = items.reduce((a, b) => a + b.size, 0);\nconsole.log(total, ' + n + ');\n```';
    const image = n % 50 === 0;
    try {
      const msg = await who('POST', place.base, image ? { content: `Capture ${n}`, has_attachments: true } : { content });
      posted.push({ place, who, id: msg.id });
      if (image) {
        const form = new FormData();
        form.append('files', new Blob([png], { type: 'image/png' }), `capture-${n}.png`);
        const res = await fetch(`${SERVICE_ORIGIN}/api${place.base}/${msg.id}/attachments`, {
          method: 'POST', headers: { authorization: `Bearer ${who.token}` }, body: form,
        });
        if (!res.ok) failed('image', new Error(String(res.status)));
      }
    } catch (e) {
      failed('post', e);
    }
    const earlier = posted[posted.length - 1 - (n % 5)];
    if (!earlier) return;
    try {
      if (n % 3 === 0) await earlier.who('PUT', `${earlier.place.base}/${earlier.id}/reactions/${encodeURIComponent(n % 2 ? '👍' : '🎉')}`);
      if (n % 10 === 0) await earlier.who('PATCH', `${earlier.place.base}/${earlier.id}`, { content: `Corrigé (${n})` });
      if (n % 15 === 0) {
        posted.splice(posted.indexOf(earlier), 1);
        await earlier.who('DELETE', `${earlier.place.base}/${earlier.id}`);
      }
    } catch (e) {
      failed('reaction/edit/delete', e);
    }
  };
  // About ten a second while alice moves about.
  const traffic = async (count) => {
    for (let i = 0; i < count && sent < MESSAGES; i++) {
      await Promise.all([act(), sleep(0.1)]);
    }
  };

  const points = [];
  const measure = async (label, switches, keep = true) => {
    await sleep(3);
    const page = await host.exec('return window.__qnSoak.report();');
    const pids = hostPids(host);
    const pss = pssKiB(pids) / MiB;
    // Which process holds it: the host, its web process, its network process.
    const parts = {};
    for (const p of pids) parts[comm(p)] = (parts[comm(p)] ?? 0) + privateKiB([p]) / MiB;
    const priv = privateKiB(pids) / MiB;
    if (keep) points.push({ switches, pss, priv, page });
    const l = page.listeners;
    console.log(
      `  ${label.padEnd(16)} PSS ${pss.toFixed(1).padStart(7)} MiB   DOM ${String(page.nodes).padStart(5)}   ` +
        `listeners ${l.window + l.document + l.attached + l.detached + l.other} (window ${l.window}, document ${l.document}, ` +
        `elements ${l.attached}, detached ${l.detached}, other ${l.other})   timers ${page.timeouts} + intervals ${page.intervals}   ` +
        `private ${priv.toFixed(1)} MiB (${Object.entries(parts).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')})`,
    );
    if (process.env.SOAK_VERBOSE) {
      console.error(JSON.stringify(page.types));
      console.error(JSON.stringify(page.detachedTypes));
      console.error(JSON.stringify(page.timerTypes));
      console.error(JSON.stringify(await host.exec(`const c = {};
        for (const e of document.getElementsByTagName('*')) { const k = e.tagName + '.' + (typeof e.className === 'string' ? e.className.split(' ')[0] : ''); c[k] = (c[k] || 0) + 1; }
        return Object.entries(c).sort((a, b) => b[1] - a[1]).slice(0, 15);`)));
    }
  };

  console.log(`soak: ${SWITCHES} switches, ${MESSAGES} messages from bob and carol, panels and hide/show every ${EVERY}`);
  await go(places[0]);
  await sleep(3);
  await measure('after sign-in', 0);
  const fresh = await idleShownHidden(host, IDLE_S);
  execFileSync('/usr/bin/python3', [here('tray.py'), 'Afficher']);
  await waitFor(visible, { what: 'the window to come back' });

  const started = Date.now();
  const perSwitch = Math.max(1, Math.ceil(MESSAGES / SWITCHES));
  for (let s = 1; s <= SWITCHES; s++) {
    const place = places[s % places.length];
    await Promise.all([go(place), traffic(perSwitch)]);
    if (s % 10 === 0) await scrollUpTwoPages();
    if (s % EVERY === 0) {
      await panels();
      await hideAndShow();
      await measure(`${s} switches`, s);
    }
  }
  await traffic(MESSAGES);
  if (SWITCHES % EVERY !== 0) {
    // Measured on the page the start was measured on.
    await go(places[0]);
    await measure('end', SWITCHES);
  }
  const soakSeconds = (Date.now() - started) / 1000;

  await go(places[0]);
  await sleep(5);
  const after = await idleShownHidden(host, IDLE_S);
  execFileSync('/usr/bin/python3', [here('tray.py'), 'Afficher']);
  await waitFor(visible, { what: 'the window to come back' });
  // The collector runs when the page has been idle a while: what is still held now is kept for good.
  await measure('after idle', SWITCHES, false);
  if (process.env.SOAK_COLLECT) {
    // Large untouched buffers make the engine run full collections: what is still held after them is really held.
    for (let i = 0; i < 2; i++) {
      await host.exec('for (let i = 0; i < 10; i++) new ArrayBuffer(32e6);');
      await sleep(3);
    }
    await measure('after collections', SWITCHES, false);
  }
  const start = points[0].pss;
  const end = points.at(-1).pss;
  const half = points.filter((p) => p.switches >= SWITCHES / 2);
  const slopeOf = (key) => {
    if (half.length < 2) return NaN;
    const mx = half.reduce((a, p) => a + p.switches, 0) / half.length;
    const my = half.reduce((a, p) => a + p[key], 0) / half.length;
    return (half.reduce((a, p) => a + (p.switches - mx) * (p[key] - my), 0) /
      half.reduce((a, p) => a + (p.switches - mx) ** 2, 0)) * 100;
  };
  const slope = slopeOf('pss');
  console.log(`  ${sent} messages sent in ${soakSeconds.toFixed(0)} s` + (unshown ? `; ${unshown} pages not shown within 10 s` : '') +
    (failures.size ? `; failed: ${[...failures].map(([k, v]) => `${k} ×${v}`).join(', ')}` : ''));
  // After the first round every page, panel and sound has been loaded once: what comes later is what a long day adds.
  const warm = points.find((p) => p.switches >= EVERY);
  console.log(`  end/start ${(end / start).toFixed(3)} (goal <= 1.15)` +
    (warm && warm !== points.at(-1) ? `; end/after ${warm.switches} switches ${(end / warm.pss).toFixed(3)}` : ''));
  console.log(`  second-half slope ${slope.toFixed(2)} MiB per 100 switches (goal <= 1); private memory: ` +
    `end/start ${(points.at(-1).priv / points[0].priv).toFixed(3)}, slope ${slopeOf('priv').toFixed(2)} MiB per 100 switches`);
  console.log(`  DOM nodes ${points[0].page.nodes} -> ${points.at(-1).page.nodes}`);
  console.log(`  idle signed in on #général, fresh: shown ${fresh.shown.toFixed(2)} %, hidden ${fresh.hidden.toFixed(2)} %; ` +
    `after the soak: shown ${after.shown.toFixed(2)} %, hidden ${after.hidden.toFixed(2)} % (goal: the same)`);
} finally {
  host.stop();
  await service.stop();
}
