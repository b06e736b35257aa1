// The crawl, shared by the Chromium spec and the desktop-host scenario: with pictures uploaded for alice,
// bob and the café, every signed-in screen of the app is shown and the same checks run in the page.
import { readFileSync } from 'node:fs';
import { until } from './pageWait.mjs';

const picture = (name) => new Blob([readFileSync(new URL(`../public/${name}`, import.meta.url))], { type: 'image/png' });

/**
 * Uploads an avatar and a banner for alice and bob and an icon and a banner for the café through the
 * service's own API, and finds the ids the routes name (`:dm`, `:group`, `:post`, `:stage`, `:video`,
 * `:friendInvite`). Run on a freshly reset service, before signing in.
 */
export async function prepareCrawl(serviceUrl) {
  const as = async (name) => {
    const login = await fetch(`${serviceUrl}/api/auth/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ email: `${name}@quillnest.test`, password: 'quillnest-demo' }),
    }).then((r) => r.json());
    if (!login.access_token) throw new Error(`${name} could not sign in`);
    const send = async (method, path, body) => {
      const form = body instanceof FormData;
      const res = await fetch(`${serviceUrl}/api${path}`, {
        method,
        headers: { authorization: `Bearer ${login.access_token}`, ...(body === undefined || form ? {} : { 'content-type': 'application/json' }) },
        body: body === undefined || form ? body : JSON.stringify(body),
      });
      if (!res.ok) throw new Error(`${name}: ${method} ${path}: ${res.status} ${await res.text()}`);
      return res.status === 204 ? null : res.json();
    };
    const upload = (path, field, file, name) => {
      const form = new FormData();
      form.append(field, picture(file), name);
      return send('POST', path, form);
    };
    return { send, upload };
  };
  const alice = await as('alice');
  const bob = await as('bob');
  const uploads = {
    'avatar d’alice': (await alice.upload('/users/me/avatar', 'avatar', 'icons/icon-192.png', 'alice.png')).avatar,
    'bannière d’alice': (await alice.upload('/users/me/banner', 'banner', 'favicon-frames/f2.png', 'alice-banner.png')).banner,
    'avatar de bob': (await bob.upload('/users/me/avatar', 'avatar', 'favicon-frames/f5.png', 'bob.png')).avatar,
    'bannière de bob': (await bob.upload('/users/me/banner', 'banner', 'favicon-frames/f6.png', 'bob-banner.png')).banner,
    // The service takes both server pictures in the field the client sends them in.
    'icône du café': (await alice.upload('/servers/1/icon', 'icon', 'favicon-frames/f1.png', 'cafe.png')).icon,
    'bannière du café': (await alice.upload('/servers/1/banner', 'icon', 'favicon-frames/f3.png', 'cafe-banner.png')).banner,
  };

  const stage = await alice.send('POST', '/servers/1/channels', { name: 'scène', type: 'stage' });
  const video = await alice.send('POST', '/servers/1/channels', { name: 'vidéo', type: 'video' });
  const conversations = await alice.send('GET', '/dms');
  const dm = conversations.find((c) => !c.is_group && c.type !== 'group' && !c.group_id && !c.members);
  const group = conversations.find((c) => c !== dm);
  const posts = await alice.send('GET', '/servers/1/channels/9/posts');
  const post = (Array.isArray(posts) ? posts : posts.posts).find((p) => (p.reply_count ?? p.replies?.length ?? 0) > 0) ?? posts[0];
  const invite = await bob.send('POST', '/friends/invite', {});
  const places = { dm: dm?.id, group: group?.id, post: post?.id, stage: stage.id ?? stage.channel?.id, video: video.id ?? video.channel?.id, friendInvite: invite.code };
  for (const [k, v] of Object.entries({ ...places, ...uploads })) if (!v) throw new Error(`the crawl found no ${k}`);
  return { ...places, uploads };
}

const cafe = '/servers/1/channels/7';
const serverMenu = '.qn-server-header-button';
const settingsTab = (label) => ({ text: label, within: 'nav[aria-label="Paramètres du serveur"]' });
const adminTab = (label) => ({ text: label, within: '.qn-admin-tabs' });
const closeDialog = { key: 'Escape' };

/**
 * Every signed-in screen with the demo data, in the order the crawl walks them. A row is one screen:
 *  - `path` is where the app goes (`:name` takes the place found by `prepareCrawl`); without one, the row
 *    goes on from the screen the row before left;
 *  - `steps` act on the screen in turn once their target is there: a CSS selector or `{ click }` clicks,
 *    `{ hover }` points at, `{ context }` opens the context menu of, `{ text, within }` clicks the button,
 *    link, tab or menu item with that text, `{ key }` presses a key;
 *  - `shows` is what the screen must hold before it is checked;
 *  - `copies`: the steps copy something to the clipboard.
 * Selectors are CSS, so the same rows drive Playwright and WebDriver.
 */
export const ROUTES = [
  { name: 'amis', path: '/friends', shows: ['[aria-label="Tous les amis"]'] },
  { name: 'amis, en attente', steps: ['#qn-friends-tab-pending'], shows: ['#qn-friends-panel'] },
  { name: 'conversation avec bob', path: '/dms/:dm', shows: ['.qn-msg-content'] },
  {
    name: 'conversation avec bob, lien d’un message',
    steps: [{ hover: '.qn-msg' }, '.qn-msg button[aria-label="Copier le lien"]'],
    shows: ['.qn-msg-content'],
    copies: true,
  },
  { name: 'groupe Projet Quillnest', path: '/dms/groups/:group', shows: ['.qn-gdm-actions'] },
  { name: 'groupe, lien d’un message', steps: ['.qn-gdm-actions button[aria-label="Copier le lien"]'], shows: ['.qn-gdm-actions'], copies: true },
  { name: 'serveur sans canal', path: '/servers/1', shows: ['.qn-msg-content'] },
  { name: '#général', path: cafe, shows: ['.qn-msg-content', '.qn-member'] },
  {
    name: '#général, lien d’un message',
    steps: [{ hover: '.qn-msg' }, '.qn-msg button[aria-label="Copier le lien"]'],
    shows: ['.qn-msg-content'],
    copies: true,
  },
  {
    name: '#général, lien du canal',
    steps: [{ context: '.qn-channel-row[aria-current], .qn-channel-main[aria-current]' }, { text: 'Copier le lien', within: '[role="menu"]' }],
    shows: ['.qn-msg-content'],
    copies: true,
  },
  // The pinned messages before the threads: an open thread stays over the list panels.
  { name: '#général, épinglés', steps: ['button[aria-label="Messages épinglés"]'], shows: ['.qn-pinned-empty, .qn-pin-card'] },
  { name: '#général, fils de discussion', steps: ['button[aria-label="Fils de discussion"]'], shows: ['.qn-thread-rows button'] },
  { name: '#général, fil « Tests de la version »', steps: ['.qn-thread-rows button'], shows: ['aside.qn-thread .qn-side-row'] },
  { name: '#annonces', path: '/servers/1/channels/8', shows: ['.qn-list-state, .qn-msg-content'] },
  { name: 'forum #entraide', path: '/servers/1/channels/9', shows: ['[aria-label="#entraide"]'] },
  { name: 'post du forum', path: '/servers/1/channels/9?post=:post', shows: ['.qn-side-row'] },
  { name: 'post du forum, lien', steps: ['button[aria-label="Partager le lien du post"]'], shows: ['.qn-side-row'], copies: true },
  { name: 'Salon vocal', path: '/servers/1/channels/10', shows: ['.qn-voice-lobby'] },
  { name: 'canal vidéo', path: '/servers/1/channels/:video', shows: ['main'] },
  { name: 'scène', path: '/servers/1/channels/:stage', shows: ['main'] },
  { name: 'classement', path: '/servers/1/leaderboard', shows: ['main.qn-leaderboard'] },
  { name: 'tickets', path: '/servers/1/tickets', shows: ['main.qn-tickets'] },
  { name: 'invitation au serveur', path: cafe, steps: [closeDialog, serverMenu, { text: 'Inviter des personnes' }, { text: 'Générer le lien' }], shows: ['input[aria-label="Lien d\'invitation"]'] },
  { name: 'invitation au serveur, copie', steps: [{ text: 'Copier', within: '.qn-settings-row' }], shows: ['input[aria-label="Lien d\'invitation"]'], copies: true },
  {
    name: 'invitations existantes, copie',
    steps: [{ text: 'Voir les invitations existantes' }, 'ul[aria-label="Invitations existantes"] button[aria-label^="Copier "]'],
    shows: ['ul[aria-label="Invitations existantes"]'],
    copies: true,
  },
  {
    name: 'paramètres du serveur : Général',
    path: cafe,
    steps: [closeDialog, serverMenu, { text: 'Paramètres du serveur' }, settingsTab('Général')],
    shows: ['.qn-settings-body'],
  },
  ...['Rôles', 'Membres', 'Tags clan', 'Bans', 'Emojis', 'Bots', 'Webhooks', 'Flux RSS', 'Événements', 'Audit Log', 'AutoMod', 'Statistiques'].map((label) => ({
    name: `paramètres du serveur : ${label}`,
    steps: [settingsTab(label)],
    shows: ['.qn-settings-body'],
  })),
  { name: 'administration du serveur : Statistiques', path: '/servers/1/admin', steps: [closeDialog, adminTab('Statistiques')], shows: ['.qn-admin-body'] },
  ...["Journal d'audit", 'AutoMod', 'Événements', 'Signalements', 'Modération'].map((label) => ({
    name: `administration du serveur : ${label}`,
    steps: [adminTab(label)],
    shows: ['.qn-admin-body'],
  })),
  { name: 'enregistrés', path: '/saved', shows: ['main.qn-saved'] },
  { name: 'explorer', path: '/explore', shows: ['main'] },
  { name: 'découverte', path: '/discovery', shows: ['main'] },
  { name: 'activité', path: '/activity', shows: ['main'] },
  { name: 'profil de bob', path: '/users/2', shows: ['main'] },
  { name: 'profil d’alice', path: '/users/1', shows: ['main'] },
  { name: 'administration', path: '/admin', shows: ['main'] },
  { name: 'invitation au café', path: '/invite/quillnest-cafe', shows: ['main.qn-invite'] },
  { name: 'invitation au club de lecture', path: '/invite/club-lecture', shows: ['main.qn-invite'] },
  { name: 'invitation d’ami de bob', path: '/friend-invite/:friendInvite', shows: ['main.qn-finvite'] },
  ...[
    ['account', 'Mon compte'],
    ['profile', 'Profil utilisateur'],
    ['connected', 'Comptes connectés'],
    ['appearance', 'Apparence'],
    ['text_display', 'Texte & Affichage'],
    ['notifications', 'Notifications'],
    ['notifications_email', 'Emails'],
    ['keybindings', 'Raccourcis clavier'],
    ['language', 'Langue & Région'],
    ['audio', 'Audio'],
    ['video', 'Vidéo'],
    ['privacy', 'Vie privée'],
    ['security', 'Sécurité'],
    ['sessions', 'Sessions'],
    ['login_history', 'Connexions'],
    ['accessibility', 'Accessibilité'],
    ['streamer', 'Mode Streamer'],
    ['advanced', 'Avancé'],
    ['stats', 'Statistiques'],
  ].map(([id, label]) => ({ name: `paramètres : ${label}`, path: `/settings?section=${id}`, shows: [`main.qn-prefs-content[aria-label="${label}"]`] })),
];

/** Runs in the page: records what goes wrong from now on, moves inside the app, acts, and checks a screen. */
function installCrawler() {
  if (window.__qnCrawl) return;
  const PRIVATE_SCHEME = /quillnest:\/\//i;
  const SHOWN_WRONG = [/\bundefined\b/, /\bNaN\b/, /\[object Object\]/];
  const state = { route: 'connexion', events: [], copied: [], inflight: 0, since: 0, backgrounds: new Map() };
  performance.setResourceTimingBufferSize?.(100000);
  const text = (v) => {
    if (v instanceof Error) return `${v.name}: ${v.message}`;
    if (typeof v === 'string') return v;
    try {
      return JSON.stringify(v) ?? String(v);
    } catch {
      return String(v);
    }
  };
  const short = (s) => (s.length > 160 ? `${s.slice(0, 157)}…` : s);
  const note = (kind, detail) => state.events.push({ route: state.route, kind, detail: short(detail) });

  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    note('erreur console', args.map(text).join(' '));
    consoleError(...args);
  };
  addEventListener(
    'error',
    (e) => {
      const el = e.target;
      if (el && el !== window && el.tagName) {
        // A picture that failed may already have been swapped for a fallback: keep it now.
        if (el.tagName === 'IMG') note('image', `échec du chargement ${el.currentSrc || el.src}`);
        else note('erreur console', `ressource ${el.tagName.toLowerCase()} ${el.src || el.href || ''}`);
        return;
      }
      note('erreur non rattrapée', e.error ? text(e.error) : e.message);
    },
    true,
  );
  addEventListener('unhandledrejection', (e) => note('rejet non traité', text(e.reason)));
  document.addEventListener('securitypolicyviolation', (e) => note('erreur console', `politique de contenu : ${e.violatedDirective} ${e.blockedURI}`));

  // Copies are kept, not written: the clipboard of the machine running the tests stays out of it.
  const clipboard = navigator.clipboard ?? {};
  const keep = async (t) => void state.copied.push(String(t));
  try {
    Object.defineProperty(clipboard, 'writeText', { configurable: true, value: keep });
    if (!navigator.clipboard) Object.defineProperty(navigator, 'clipboard', { configurable: true, value: clipboard });
  } catch {
    /* left as it is: the copy checks then see nothing */
  }
  // Where the engine offers sharing, what is shared leaves the app as a copy does.
  if (navigator.share) navigator.share = async (data) => keep(data?.url ?? data?.text ?? '');

  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (...args) {
    state.inflight++;
    this.addEventListener('loadend', () => state.inflight--, { once: true });
    return send.apply(this, args);
  };
  const realFetch = window.fetch;
  window.fetch = function (...args) {
    state.inflight++;
    return realFetch.apply(this, args).finally(() => state.inflight--);
  };

  const clickable = 'button, a, [role="tab"], [role="menuitem"], [role="option"], summary';
  const target = (step) => {
    if (typeof step === 'string') return document.querySelector(step);
    if (step.click) return document.querySelector(step.click);
    if (step.hover) return document.querySelector(step.hover);
    if (step.context) return document.querySelector(step.context);
    if (step.key) return document.activeElement ?? document.body;
    const scopes = step.within ? [...document.querySelectorAll(step.within)] : [document];
    return scopes.flatMap((scope) => [...scope.querySelectorAll(clickable)]).find((el) => el.textContent.replace(/\s+/g, ' ').trim() === step.text || el.getAttribute('aria-label') === step.text) ?? null;
  };
  const imagesDone = () => [...document.images].every((img) => img.complete || img.loading === 'lazy' || !(img.currentSrc || img.getAttribute('src')));
  const loads = (url) => {
    if (!state.backgrounds.has(url))
      state.backgrounds.set(
        url,
        new Promise((resolve) => {
          const img = new Image();
          const timer = setTimeout(() => resolve(false), 10000);
          img.onload = () => (clearTimeout(timer), resolve(img.naturalWidth > 0 || /^data:image\/svg|\.svg(\?|$)/.test(url)));
          img.onerror = () => (clearTimeout(timer), resolve(false));
          img.src = url;
        }),
      );
    return state.backgrounds.get(url);
  };

  window.__qnCrawl = {
    /** the next screen's name: what goes wrong from now on is put down to it */
    enter(route) {
      state.route = route;
      state.copied = [];
      state.since = 0;
    },
    go(path, route) {
      this.enter(route);
      const prev = history.state && typeof history.state.idx === 'number' ? history.state.idx : 0;
      history.pushState({ usr: null, key: `crawl${prev + 1}`, idx: prev + 1 }, '', path);
      window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
    },
    ready(step) {
      return !!target(step);
    },
    act(step) {
      const el = target(step);
      if (!el) return false;
      const r = el.getBoundingClientRect();
      const at = { bubbles: true, cancelable: true, view: window, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
      if (step.key) el.dispatchEvent(new KeyboardEvent('keydown', { key: step.key, bubbles: true, cancelable: true }));
      else if (step.hover) {
        el.dispatchEvent(new MouseEvent('mouseover', at));
        el.dispatchEvent(new MouseEvent('mouseenter', { ...at, bubbles: false }));
      } else if (step.context) el.dispatchEvent(new MouseEvent('contextmenu', { ...at, button: 2 }));
      else el.click();
      state.since = 0;
      return true;
    },
    /** What `shows` names is there, nothing loads (calls, spinners, pictures), and it stayed so for a moment. */
    settled(shows) {
      const now = performance.now();
      const calm =
        shows.every((s) => document.querySelector(s)) &&
        !document.querySelector('.qn-spinner, .qn-list-skeleton') &&
        state.inflight === 0 &&
        imagesDone();
      if (!calm) {
        state.since = 0;
        return false;
      }
      if (!state.since) state.since = now;
      return now - state.since >= 300;
    },
    /** The screen's findings, with what went wrong since it was entered; each is reported once. */
    async check(copies) {
      const found = [];
      const seen = performance.getEntriesByType('resource').map((e) => e.name);
      const add = (kind, detail) => found.push({ kind, detail: short(detail) });
      for (const img of document.images) {
        const src = img.currentSrc || img.getAttribute('src') || '';
        if (!src) continue;
        if (!img.complete) {
          if (img.loading !== 'lazy') add('image', `jamais chargée ${src}`);
        } else if (img.naturalWidth === 0) add('image', `cassée ${src}`);
        seen.push(src);
      }
      const backgrounds = new Set();
      for (const el of document.querySelectorAll('*')) {
        const bg = getComputedStyle(el).backgroundImage;
        if (bg && bg !== 'none') for (const m of bg.matchAll(/url\(\s*(['"]?)(.*?)\1\s*\)/g)) backgrounds.add(m[2]);
      }
      for (const url of backgrounds) {
        seen.push(url);
        if (!(await loads(url))) add('image', `fond cassé ${url}`);
      }

      const mains = [...document.querySelectorAll('main')];
      if (!mains.length) add('zone principale', 'aucune');
      for (const m of mains) if (!m.innerText.trim() && !m.querySelector('img, svg, canvas, video')) add('zone principale', `vide (${m.className || 'main'})`);

      for (const a of document.querySelectorAll('a[href], area[href]')) {
        const href = a.getAttribute('href');
        if (PRIVATE_SCHEME.test(href)) add('lien', `${href} (« ${a.textContent.trim().slice(0, 40)} »)`);
      }
      const fields = [...document.querySelectorAll('input, textarea')].flatMap((f) => [f.value, f.placeholder]).filter(Boolean);
      const shown = [document.body.innerText, ...fields].join('\n');
      for (const line of shown.split('\n')) if (PRIVATE_SCHEME.test(line)) add('lien', `affiché : ${line.trim()}`);
      for (const copied of state.copied) if (PRIVATE_SCHEME.test(copied)) add('copie', copied);
      if (copies && !state.copied.length) add('copie', 'rien n’a été copié');
      for (const re of SHOWN_WRONG)
        for (const line of shown.split('\n')) if (re.test(line)) add('texte', `« ${line.trim().slice(0, 120)} »`);

      const mine = state.events.filter((e) => e.route === state.route);
      state.events = state.events.filter((e) => e.route !== state.route);
      // The same fault on many rows (one avatar per message) is one finding, counted.
      const counted = new Map();
      for (const f of [...mine, ...found]) {
        const key = `${f.kind}\n${f.detail}`;
        counted.set(key, (counted.get(key) ?? 0) + 1);
      }
      return {
        findings: [...counted].map(([key, n]) => {
          const [kind, detail] = key.split('\n');
          return { kind, detail: n > 1 ? `${detail} (×${n})` : detail };
        }),
        pictures: document.images.length + backgrounds.size,
        uploads: [...new Set(seen.filter((u) => u.includes('/uploads/')))],
      };
    },
    /** A control: markup and calls every check must fault, so a clean screen is one that was looked at. */
    plant() {
      this.enter('contrôle');
      const box = document.createElement('div');
      box.id = 'qn-crawl-control';
      const img = document.createElement('img');
      img.alt = '';
      img.src = '/qn-crawl-control.png';
      const bg = document.createElement('div');
      Object.assign(bg.style, { width: '4px', height: '4px', backgroundImage: 'url("/qn-crawl-control-bg.png")' });
      const a = document.createElement('a');
      a.href = 'quillnest://localhost/controle';
      a.textContent = 'contrôle';
      const p = document.createElement('p');
      p.textContent = 'undefined NaN [object Object]';
      box.append(img, bg, a, p, document.createElement('main'));
      document.body.appendChild(box);
      console.error('contrôle du crawl');
      void Promise.reject(new Error('contrôle du crawl'));
      void navigator.clipboard?.writeText('quillnest://localhost/copie');
    },
    planted() {
      const img = document.querySelector('#qn-crawl-control img');
      return !!img?.complete && state.events.some((e) => e.route === 'contrôle' && e.kind === 'rejet non traité');
    },
    unplant() {
      document.getElementById('qn-crawl-control')?.remove();
    },
    /** What went wrong under a screen's name and was not reported yet (errors after it was checked). */
    take(route) {
      const mine = state.events.filter((e) => e.route === route);
      state.events = state.events.filter((e) => e.route !== route);
      return mine.map(({ kind, detail }) => ({ kind, detail }));
    },
  };
}

/** The crawler as one expression; evaluate it before signing in so that it sees the sign-in too. */
export const CRAWL_SOURCE = `(${installCrawler.toString()})()`;

const fill = (path, places) => path.replace(/:(\w+)/g, (m, k) => (k in places ? encodeURIComponent(places[k]) : m));

/**
 * Walks `routes` in the page, already signed in. `evaluate(expression)` returns the expression's value in
 * the page, a promise's result when it is one. Returns one entry per screen: its name, path, findings
 * and the milliseconds it took.
 */
export async function crawl(evaluate, places, { routes = ROUTES, timeoutMs = 15000 } = {}) {
  if ((await evaluate('typeof window.__qnCrawl')) !== 'object') await evaluate(CRAWL_SOURCE);
  const out = [{ route: 'connexion', path: '/login', findings: await evaluate('window.__qnCrawl.take("connexion")'), pictures: 0, ms: 0 }];
  const shown = new Set();
  let path = '/friends';
  for (const row of routes) {
    const started = Date.now();
    let failure = null;
    try {
      if (row.path) {
        path = fill(row.path, places);
        await evaluate(`window.__qnCrawl.go(${JSON.stringify(path)}, ${JSON.stringify(row.name)})`);
      } else await evaluate(`window.__qnCrawl.enter(${JSON.stringify(row.name)})`);
      for (const step of row.steps ?? []) {
        if (step.key) {
          await evaluate(`window.__qnCrawl.act(${JSON.stringify(step)})`);
          continue;
        }
        await until(evaluate, `window.__qnCrawl.ready(${JSON.stringify(step)})`, `${row.name}: ${JSON.stringify(step)}`, timeoutMs);
        await evaluate(`window.__qnCrawl.act(${JSON.stringify(step)})`);
      }
      await until(evaluate, `window.__qnCrawl.settled(${JSON.stringify(row.shows)})`, `${row.name}: ${row.shows.join(' ')}`, timeoutMs);
    } catch (e) {
      failure = { kind: 'parcours', detail: String(e.message ?? e) };
    }
    const { findings, pictures, uploads } = await evaluate(`window.__qnCrawl.check(${!!row.copies && !failure})`);
    for (const u of uploads) shown.add(u);
    out.push({ route: row.name, path, findings: failure ? [failure, ...findings] : findings, pictures, ms: Date.now() - started });
  }
  // Each uploaded picture was put on some screen, under whatever address the client gave it.
  const unshown = Object.entries(places.uploads ?? {}).filter(([, path]) => ![...shown].some((u) => u.includes(path)));
  out.push({ route: 'images envoyées', path: '', findings: unshown.map(([what, path]) => ({ kind: 'image', detail: `jamais affichée : ${what} ${path}` })), pictures: 0, ms: 0 });
  return out;
}

const CONTROL_FINDINGS = [
  'copie: quillnest://localhost/copie',
  'erreur console: contrôle',
  'image: cassée',
  'image: fond',
  'image: échec',
  'lien: quillnest://localhost/controle',
  'rejet non traité: Error:',
  'texte: «',
  'zone principale: vide',
];

/**
 * The control: faults of every kind are planted on the screen shown, and the checks must find them all.
 * Returns the planted faults that went unseen (by kind and first word).
 */
export async function crawlControl(evaluate) {
  if ((await evaluate('typeof window.__qnCrawl')) !== 'object') await evaluate(CRAWL_SOURCE);
  await evaluate('window.__qnCrawl.plant()');
  try {
    await until(evaluate, 'window.__qnCrawl.planted()', 'the planted faults', 15000);
    const seen = (await evaluate('window.__qnCrawl.check(true)')).findings.map((f) => `${f.kind}: ${f.detail.split(' ')[0]}`);
    return CONTROL_FINDINGS.filter((c) => !seen.includes(c));
  } finally {
    await evaluate('window.__qnCrawl.unplant()');
  }
}

/** One line per finding, for assertion messages. */
export function findingLines(results) {
  return results.flatMap((r) => r.findings.map((f) => `${r.route}: ${f.kind}: ${f.detail}`));
}

/** The table route × engine × finding, one line per finding, or "aucun" for a clean screen. */
export function crawlTable(engine, results) {
  const rows = results.flatMap((r) => (r.findings.length ? r.findings.map((f) => [r.route, engine, `${f.kind} : ${f.detail}`]) : [[r.route, engine, 'aucun']]));
  const head = ['écran', 'moteur', 'constat'];
  const width = [0, 1].map((i) => Math.max(head[i].length, ...rows.map((r) => r[i].length)));
  const line = (r) => `${r[0].padEnd(width[0])} | ${r[1].padEnd(width[1])} | ${r[2]}`;
  return [line(head), `${'-'.repeat(width[0])}-+-${'-'.repeat(width[1])}-+-${'-'.repeat(7)}`, ...rows.map(line)].join('\n');
}

/** The last line of a run: screens, pictures checked, findings and time. */
export function crawlSummary(engine, results, ms) {
  const pictures = results.reduce((n, r) => n + r.pictures, 0);
  const findings = results.reduce((n, r) => n + r.findings.length, 0);
  return `${engine}: ${results.length} screens, ${pictures} pictures checked, ${findings} findings, in ${(ms / 1000).toFixed(1)} s`;
}
