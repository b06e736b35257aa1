// The script-injection corpus and its page probe, shared by the Chromium specs and the desktop-host scenarios.
import { readFileSync } from 'node:fs';

/** Each payload calls `__xss(<its index>)` if it ever runs. */
export const payloads = JSON.parse(readFileSync(new URL('./xss-payloads.json', import.meta.url), 'utf8'));

/** Runs in the page: the sentinel, a DOM scan for anything executable, and a check that each payload was drawn. */
function installProbe() {
  if (window.__xssProbe) return;
  const hits = [];
  const violations = [];
  Object.defineProperty(window, '__xss', { value: (id) => void hits.push(String(id)), configurable: false, writable: false });
  document.addEventListener(
    'securitypolicyviolation',
    (e) => violations.push(`${e.violatedDirective} ${e.blockedURI} ${String(e.sample || '').slice(0, 80)}`),
    true,
  );
  const MARK = /xss\((\d+)(?!\d)/g;
  const URL_ATTRS = new Set(['href', 'src', 'action', 'formaction', 'xlink:href', 'data', 'poster', 'background', 'srcset', 'ping', 'codebase', 'cite', 'lowsrc', 'dynsrc', 'manifest']);
  const FORBIDDEN = new Set(['iframe', 'frame', 'frameset', 'object', 'embed', 'base', 'applet']);
  // Control characters and white space are ignored by URL parsers before the scheme.
  const squash = (v) => v.replace(/[\u0000-\u0020\u007f-\u009f]/g, '').toLowerCase();
  const describe = (el) => el.outerHTML.slice(0, 160);

  function hazards() {
    const found = [];
    for (const el of document.querySelectorAll('*')) {
      const tag = el.localName.toLowerCase();
      if (FORBIDDEN.has(tag)) found.push(`<${tag}> ${describe(el)}`);
      if (tag === 'script') {
        const own = el.parentNode === document.head && /^\/assets\/[\w.-]+\.js$/.test(el.getAttribute('src') || '') && !el.textContent;
        if (!own) found.push(`<script> ${describe(el)}`);
      }
      if (tag === 'meta' && el.hasAttribute('http-equiv')) found.push(`<meta http-equiv> ${describe(el)}`);
      for (const a of el.attributes) {
        const name = a.name.toLowerCase();
        if (name.startsWith('on')) found.push(`${name}= ${describe(el)}`);
        if (name === 'srcdoc') found.push(`srcdoc= ${describe(el)}`);
        if (name === 'style' && /javascript:|expression\(|behavior:/i.test(squash(a.value))) found.push(`style= ${describe(el)}`);
        if (!URL_ATTRS.has(name)) continue;
        const v = squash(a.value);
        if (v.startsWith('javascript:') || v.startsWith('vbscript:')) found.push(`${name}=${v.slice(0, 11)} ${describe(el)}`);
        if (v.startsWith('data:')) {
          const image = (tag === 'img' && name === 'src') || (tag === 'link' && /icon/.test(el.getAttribute('rel') || '') && name === 'href');
          if (!image || !v.startsWith('data:image/')) found.push(`${name}=data: ${describe(el)}`);
        }
      }
    }
    return found;
  }

  // What a payload left in an element: its text and every attribute value below it.
  function drawn(el, exclude) {
    let text = el.textContent || '';
    if (exclude) for (const x of el.querySelectorAll(exclude)) text = text.replace(x.textContent || '', '');
    const values = [...el.querySelectorAll('*'), el].flatMap((e) => [...e.attributes].map((a) => a.value));
    return `${text}\n${values.join('\n')}`;
  }

  window.__xssProbe = {
    /** Puts a known-bad fragment in the page, as a control that the probe sees what it looks for. */
    plant() {
      const div = document.createElement('div');
      div.id = 'xss-probe-control';
      div.innerHTML = `<img src="data:," onerror="__xss('control')"><a href="javascript:__xss('control')">x</a>`;
      document.body.appendChild(div);
    },
    unplant() {
      document.getElementById('xss-probe-control')?.remove();
    },
    /** Moves inside the app as its own links do, so the page (and the sentinel) stays. */
    go(path) {
      history.pushState({}, '', path);
      window.dispatchEvent(new PopStateEvent('popstate', { state: {} }));
      return location.pathname;
    },
    /** fields: [{ name, selector, ids, exclude?, clipped? }]; `clipped` accepts an element shortened with "…". */
    scan(fields) {
      const missing = [];
      let checked = 0;
      for (const f of fields) {
        const seen = new Set();
        let shortened = false;
        for (const el of document.querySelectorAll(f.selector)) {
          const text = drawn(el, f.exclude);
          for (const m of text.matchAll(MARK)) seen.add(m[1]);
          if (f.clipped && (el.textContent || '').trim().endsWith('…')) shortened = true;
        }
        for (const id of f.ids) {
          if (seen.has(String(id)) || (f.clipped && shortened)) checked += 1;
          else missing.push(`${f.name} #${id}`);
        }
      }
      return { hits: [...hits], violations: [...violations], hazards: hazards(), missing, checked };
    },
  };
}

/**
 * The probe's own control, run after the corpus: a handler attribute and a script address planted
 * by the test must be reported, and the handler must either run (no content policy) or be blocked
 * by the policy, which the probe also hears.
 */
export async function probeControl(evaluate, timeoutMs = 10000) {
  await evaluate('window.__xssProbe.plant()');
  const deadline = Date.now() + timeoutMs;
  let r;
  for (;;) {
    r = await evaluate('window.__xssProbe.scan([])');
    if (r.hits.includes('control') || r.violations.length > 0 || Date.now() > deadline) break;
    await new Promise((res) => setTimeout(res, 100));
  }
  await evaluate('window.__xssProbe.unplant()');
  return { ran: r.hits.includes('control'), blocked: r.violations.length > 0, hazards: r.hazards };
}

export const PROBE_SOURCE = `(${installProbe.toString()})();`;

/** The gateway events whose toasts show a user-written text, one per payload in turn. */
export function toastEvents(text, i) {
  const events = [
    [{ type: 'FRIEND_REQUEST', from_username: text }],
    [{ type: 'FRIEND_ACCEPTED', from_username: text }],
    [{ type: 'GROUP_DM_CREATE', group: { id: `xss-${i}`, name: text } }],
    [{ type: 'SERVER_BOOST', server_id: '1', username: text }],
    [{ type: 'REMINDER', content: text }],
    [{ type: 'USER_TIMEOUT', reason: text }],
    [
      { type: 'DM_CALL_INCOMING', from: '2', from_username: text, dm_id: `xss-${i}`, call_type: 'audio' },
      { type: 'DM_CALL_ENDED' },
    ],
  ];
  return events[i % events.length];
}

/** The fields a batch's channel shows for its rows, each expected to carry the payload's marker. */
function batchFields(batch) {
  const ids = batch.rows.map((r) => r.index);
  const per = (name, key, inner, extra = {}) =>
    batch.rows.map((r) => ({ name, selector: `#msg-${r[key]} ${inner}`, ids: [r.index], ...extra }));
  return [
    ...per('contenu', 'content', '.qn-msg-content'),
    ...per('auteur', 'content', '.qn-msg-author'),
    ...per('texte de lien', 'markup', '.qn-markdown > :nth-child(1)'),
    ...per('adresse de lien', 'markup', '.qn-markdown > :nth-child(2)'),
    ...per('langage de bloc de code', 'markup', '.qn-codeblock-lang'),
    ...per('aperçu de réponse', 'reply', '.qn-msg-reply', { exclude: 'strong', clipped: true }),
    ...per('auteur répondu', 'reply', '.qn-msg-reply strong'),
    ...per('nom de fichier', 'reply', '.qn-att-file'),
    ...per('nom d’image', 'reply', '.qn-att-image img'),
    ...per('nom d’emoji', 'reply', '.qn-reaction:not(.qn-reaction-add)'),
    { name: 'sujet', selector: '.qn-chview-topic', ids },
    { name: 'en-tête de serveur', selector: '.qn-server-header-button', ids: [ids[0]] },
    { name: 'toast', selector: '[role=status]', ids },
  ];
}

/**
 * Shows every seeded payload in every field, batch by batch, in one page that never reloads.
 * `evaluate(expression)` returns the expression's value in the page; `push(userId, event)` sends a
 * gateway event. The probe must be installed before the first payload is drawn.
 */
export async function runCorpus({ evaluate, push, seed, timeoutMs = 20000 }) {
  const report = { fields: 0, checked: 0, batches: 0, hits: new Set(), violations: new Set(), hazards: new Set(), missing: [] };
  const settle = async (fields) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const r = await evaluate(`window.__xssProbe.scan(${JSON.stringify(fields)})`);
      if (r.missing.length === 0 || r.hits.length > 0 || Date.now() > deadline) return r;
      await new Promise((res) => setTimeout(res, 200));
    }
  };
  const until = async (check) => {
    const deadline = Date.now() + timeoutMs;
    while (!(await check()) && Date.now() < deadline) await new Promise((res) => setTimeout(res, 200));
  };
  const record = (fields, r) => {
    report.fields += fields.reduce((n, f) => n + f.ids.length, 0);
    report.checked += r.checked;
    r.hits.forEach((h) => report.hits.add(h));
    r.violations.forEach((v) => report.violations.add(v));
    r.hazards.forEach((h) => report.hazards.add(h));
    report.missing.push(...r.missing);
  };

  // Server 1's sidebar lists a channel per payload; the rail lists the batches' servers.
  await evaluate(`window.__xssProbe.go('/servers/1/channels/7')`);
  const listed = [
    { name: 'nom de salon', selector: '.qn-channel-name', ids: seed.channels.map((_, i) => i) },
    { name: 'nom de serveur', selector: '.qn-server-button', ids: seed.batches.map((b) => b.rows[0].index) },
  ];
  record(listed, await settle(listed));
  const click = (selector) => `(() => { const b = document.querySelector(${JSON.stringify(selector)}); b?.click(); return !!b; })()`;

  // Alice's conversation list: a direct conversation and a group per payload, each with its last message.
  await evaluate(`window.__xssProbe.go('/friends')`);
  const everyone = seed.users.map((_, i) => i);
  const direct = '.qn-conv-row:not([href*="/dms/groups/"])';
  const group = '.qn-conv-row[href*="/dms/groups/"]';
  // The list previews a link to a web address as its text alone, so a marker inside the address is not drawn there.
  const previewed = everyone.filter((i) => payloads[i].replace(/\[([^\]]+)\]\(https?:\/\/[^)]+\)/g, '$1').includes(`xss(${i})`));
  const conversations = [
    { name: 'partenaire de conversation', selector: `${direct} .qn-conv-name`, ids: everyone },
    { name: 'dernier message direct', selector: `${direct} .qn-conv-second`, ids: previewed },
    { name: 'nom de groupe', selector: `${group} .qn-conv-name`, ids: everyone },
    { name: 'dernier message de groupe', selector: `${group} .qn-conv-second`, ids: everyone },
  ];
  record(conversations, await settle(conversations));

  for (const batch of seed.batches) {
    await evaluate(`window.__xssProbe.go(${JSON.stringify(`/servers/${batch.server_id}/channels/${batch.channel_id}`)})`);
    for (const r of batch.rows) for (const e of toastEvents(payloads[r.index], r.index)) await push('1', e);
    const fields = batchFields(batch);
    record(fields, await settle(fields));
    // The server settings' lists of roles, webhooks and bots, named after the payloads.
    await evaluate(`window.dispatchEvent(new Event('quillnest:open-server-settings'))`);
    const ids = batch.rows.map((r) => r.index);
    for (const [tab, name, selector] of [
      ['Rôles', 'nom de rôle', '.qn-roles-list li'],
      ['Webhooks', 'nom de webhook', '.qn-settings-list li strong'],
      ['Bots', 'nom de bot', '.qn-settings-list li strong'],
      ['Événements', 'événement', '.qn-event-card'],
    ]) {
      await until(() => evaluate(`(() => { const b = [...document.querySelectorAll('.qn-settings-tabs [role=tab]')].find((t) => t.textContent === ${JSON.stringify(tab)}); b?.click(); return !!b; })()`));
      const listed = [{ name, selector, ids }];
      record(listed, await settle(listed));
    }
    // The feeds tab lists the feeds of the channel chosen in its select.
    const channelId = JSON.stringify(String(batch.channel_id));
    await until(() => evaluate(`(() => { const b = [...document.querySelectorAll('.qn-settings-tabs [role=tab]')].find((t) => t.textContent === 'Flux RSS'); b?.click(); return !!b; })()`));
    await until(() =>
      evaluate(`(() => {
        const s = document.querySelector('.qn-feeds select');
        if (!s || ![...s.options].some((o) => o.value === ${channelId})) return false;
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, ${channelId});
        s.dispatchEvent(new Event('change', { bubbles: true }));
        return true;
      })()`),
    );
    const feeds = [{ name: 'flux', selector: '.qn-feeds .qn-settings-list li', ids }];
    record(feeds, await settle(feeds));
    await evaluate(`document.querySelector('.qn-settings-close')?.click()`);
    // Tickets and their categories, on the batch server's tickets page.
    await evaluate(`window.__xssProbe.go(${JSON.stringify(`/servers/${batch.server_id}/tickets`)})`);
    const tickets = [
      { name: 'ticket', selector: '.qn-ticket', ids },
      { name: 'catégorie de ticket', selector: '.qn-tickets-filters button', ids },
    ];
    record(tickets, await settle(tickets));
    // The admin panel's reports and audit log: each text is a reporter, a reason, a message and a comment, and an actor, a target and a detail.
    await evaluate(`window.__xssProbe.go(${JSON.stringify(`/servers/${batch.server_id}/admin`)})`);
    for (const [tab, fields] of [
      [
        'Signalements',
        [
          { name: 'motif de signalement', selector: '.qn-reports-head strong', ids },
          { name: 'auteur de signalement', selector: '.qn-reports-head > span:not(.qn-reports-badge)', ids },
          { name: 'message signalé', selector: '.qn-reports blockquote', ids },
          { name: 'commentaire de signalement', selector: '.qn-reports-comment', ids },
        ],
      ],
      [
        "Journal d'audit",
        [
          { name: 'acteur du journal', selector: '.qn-audit-main strong', ids },
          { name: 'cible du journal', selector: '.qn-audit-target', ids },
          { name: 'détail du journal', selector: '.qn-audit-details', ids },
        ],
      ],
    ]) {
      await until(() => evaluate(`(() => { const b = [...document.querySelectorAll('.qn-admin-tabs [role=tab]')].find((t) => t.textContent === ${JSON.stringify(tab)}); b?.click(); return !!b; })()`));
      record(fields, await settle(fields));
    }
    // The batch's group: its name, and each message with its author.
    await evaluate(`window.__xssProbe.go(${JSON.stringify(`/dms/groups/${batch.group_id}`)})`);
    const inGroup = [
      { name: 'en-tête de groupe', selector: '.qn-gdm-name', ids: [ids[0]] },
      ...batch.rows.map((r) => ({ name: 'message de groupe', selector: `#gdm-${r.group_message} .qn-gdm-content`, ids: [r.index] })),
      ...batch.rows.map((r) => ({ name: 'auteur de message de groupe', selector: `#gdm-${r.group_message} .qn-gdm-author`, ids: [r.index] })),
    ];
    record(inGroup, await settle(inGroup));
    // A conversation with one of the batch's users, turned encrypted, and its safety number.
    const partner = batch.rows[batch.rows.length - 1].index;
    await evaluate(`window.__xssProbe.go(${JSON.stringify(`/dms/${seed.dms[partner]}`)})`);
    const header = [{ name: 'en-tête de conversation', selector: '.qn-dm-name', ids: [partner] }];
    // the partner is known once the name shows: only then can the view turn encrypted
    record(header, await settle(header));
    await until(() => evaluate(click('button[aria-label="Activer le chiffrement de bout en bout"]')));
    await until(() => evaluate(click('button[aria-label="Numéro de sécurité"]')));
    await until(() => evaluate(`!!document.querySelector('.qn-dialog .qn-safety-digits') && !!document.querySelector('.qn-dialog .qn-safety-qr')`));
    const safety = [{ name: 'numéro de sécurité', selector: '.qn-dialog', ids: [partner] }];
    record(safety, await settle(safety));
    report.batches += 1;
  }
  return {
    fields: report.fields,
    checked: report.checked,
    batches: report.batches,
    hits: [...report.hits],
    violations: [...report.violations],
    hazards: [...report.hazards],
    missing: report.missing,
  };
}
