// The accessibility audit, shared by the Chromium specs and the desktop-host scenarios: axe-core's
// WCAG 2 A and AA rules, injected as a plain script so both engines run the very same code.
import { createRequire } from 'node:module';
import { until } from './pageWait.mjs';

const axe = createRequire(import.meta.url)('axe-core');

export const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

/**
 * Every screen a user reaches with the demo data. A row is one screen:
 *  - `path` (and the router `state` the app would have passed) is where the app goes;
 *  - `press` clicks these elements in turn once `path` shows (a panel, a popover, a tab);
 *  - `shows` is what the screen must all hold before it is audited;
 *  - `signedIn` runs it as alice, `firstRun` on a machine where she never signed in before;
 *  - `desktop` runs it inside the desktop host too.
 * Selectors are CSS, so the same row drives Playwright and WebDriver.
 */
export const ROUTES = [
  { name: 'connexion', path: '/login', shows: ['#login-email'], signedIn: false, desktop: true },
  { name: 'inscription', path: '/register', shows: ['#register-username'], signedIn: false },
  {
    name: 'vérification de l’e-mail',
    path: '/verify-email',
    state: { email: 'alice@quillnest.test' },
    shows: ['input[inputmode=numeric]'],
    signedIn: false,
  },
  { name: 'introduction (première connexion)', path: '/friends', shows: ['.qn-onboarding'], signedIn: true, firstRun: true },
  { name: 'amis', path: '/friends', shows: ['[aria-label="Tous les amis"]'], signedIn: true, desktop: true },
  { name: 'conversation avec bob', path: '/friends', press: ['a.qn-conv-row[href^="/dms/"]:not([href^="/dms/groups/"])'], shows: ['.qn-dm .qn-msg-content'], signedIn: true },
  { name: '#général (membres)', path: '/servers/1/channels/7', shows: ['.qn-msg-content', '.qn-member'], signedIn: true, desktop: true },
  {
    name: '#général, épinglés',
    path: '/servers/1/channels/7',
    press: ['button[aria-label="Messages épinglés"]'],
    shows: ['.qn-msg-content', '.qn-pinned-empty, .qn-pin-card'],
    signedIn: true,
    desktop: true,
  },
  {
    name: '#général, sans panneau',
    path: '/servers/1/channels/7',
    press: ['button[aria-label="Liste des membres"]'],
    shows: ['.qn-msg-content', 'button[aria-label="Liste des membres"][aria-pressed=false]'],
    signedIn: true,
  },
  {
    name: '#général, notifications du canal',
    path: '/servers/1/channels/7',
    press: ['button[aria-label="Notifications"]'],
    shows: ['.qn-msg-content', '.qn-notif-pop'],
    signedIn: true,
  },
  {
    name: '#général, tâches',
    path: '/servers/1/channels/7',
    press: ['#qn-tab-tasks'],
    shows: ['#qn-tab-tasks[aria-selected=true]'],
    signedIn: true,
  },
  { name: '#annonces', path: '/servers/1/channels/8', shows: ['.qn-list-state, .qn-msg-content'], signedIn: true },
  { name: 'forum #entraide', path: '/servers/1/channels/9', shows: ['[aria-label="#entraide"]'], signedIn: true },
  { name: 'Salon vocal, avant d’y entrer', path: '/servers/1/channels/10', shows: ['.qn-voice-lobby'], signedIn: true },
  { name: 'administration du serveur', path: '/servers/1/admin', shows: ['[role="tablist"][aria-label="Sections de l\'administration"]', '.qn-admin-body'], signedIn: true },
  { name: 'paramètres utilisateur', path: '/settings', shows: ['nav[aria-label="Paramètres"]'], signedIn: true },
];

/** Elements a rule is not applied to, each with its reason. A fault is fixed, not waived: keep this short. */
export const WAIVERS = [
  {
    rule: 'label-content-name-mismatch',
    selector: '.qn-spoiler:not(.qn-spoiler-revealed)',
    // The text of a hidden spoiler is painted transparent and cannot be selected: it is no visible label
    // the name must repeat, and repeating it would read the secret out. axe cannot see the transparency.
  },
];

/** Runs in the page: moves inside the app as its own links do, waits for a screen, runs axe. */
function installAuditor(tags, waivers) {
  if (window.__qnA11y) return;
  window.__qnA11y = {
    go(path, state) {
      const prev = history.state && typeof history.state.idx === 'number' ? history.state.idx : 0;
      history.pushState({ usr: state, key: `a11y${prev + 1}`, idx: prev + 1 }, '', path);
      window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
      return location.pathname;
    },
    press(selector) {
      const el = document.querySelector(selector);
      if (el) el.click();
      return !!el;
    },
    /** Every selector matches, nothing is loading, and no finite animation still runs. */
    settled(selectors) {
      if (!selectors.every((s) => document.querySelector(s))) return false;
      if (document.querySelector('.qn-spinner, .qn-list-skeleton')) return false;
      return !document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity);
    },
    async run() {
      const r = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'], elementRef: true });
      const waived = (id, el) => waivers.some((w) => w.rule === id && el && el.matches(w.selector));
      return {
        passes: r.passes.length,
        violations: r.violations
          .map((v) => ({
            id: v.id,
            impact: v.impact,
            help: v.help,
            nodes: v.nodes
              .filter((n) => !waived(v.id, n.element))
              .map((n) => ({ target: n.target.join(' '), summary: (n.failureSummary || '').replace(/\s+/g, ' ').trim() })),
          }))
          .filter((v) => v.nodes.length > 0),
      };
    },
    /** A control: markup axe must fault, so a clean screen is not an audit that saw nothing. */
    plant() {
      const div = document.createElement('div');
      div.id = 'qn-a11y-control';
      div.innerHTML =
        '<img id="qn-a11y-control-img" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">' +
        '<p id="qn-a11y-control-text" style="color:#777;background:#888">illisible</p>';
      document.body.appendChild(div);
    },
    unplant() {
      document.getElementById('qn-a11y-control')?.remove();
    },
  };
}

/** axe itself, then the auditor, as one expression; the page keeps both until it reloads. */
export const AUDIT_SOURCE = `(() => {\n${axe.source}\n;(${installAuditor.toString()})(${JSON.stringify(WCAG_TAGS)}, ${JSON.stringify(WAIVERS)});\n})()`;

/** One line per faulty element, for assertion messages. */
export function describe(violations) {
  return violations.flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}) ${n.target}: ${n.summary || v.help}`));
}

/**
 * Shows one row's screen and audits it. `evaluate(expression)` returns the expression's value in the
 * page, a promise's result when it is one. The page must already be where the row starts
 * (signed in or not).
 */
export async function auditRoute(evaluate, row, { timeoutMs = 15000 } = {}) {
  if ((await evaluate('typeof window.__qnA11y')) !== 'object') await evaluate(AUDIT_SOURCE);
  await evaluate(`window.__qnA11y.go(${JSON.stringify(row.path)}, ${JSON.stringify(row.state ?? null)})`);
  const first = row.press ? [row.press[0]] : row.shows;
  await until(evaluate, `window.__qnA11y.settled(${JSON.stringify(first)})`, `${row.name}: ${first.join(' ')}`, timeoutMs);
  for (const selector of row.press ?? []) {
    if (!(await evaluate(`window.__qnA11y.press(${JSON.stringify(selector)})`))) throw new Error(`${row.name}: nothing to press at ${selector}`);
  }
  await until(evaluate, `window.__qnA11y.settled(${JSON.stringify(row.shows)})`, `${row.name}: ${row.shows.join(' ')}`, timeoutMs);
  return evaluate('window.__qnA11y.run()');
}

/** The control: the planted markup is faulted for its missing text alternative and its contrast. */
export async function auditControl(evaluate) {
  if ((await evaluate('typeof window.__qnA11y')) !== 'object') await evaluate(AUDIT_SOURCE);
  await evaluate('window.__qnA11y.plant()');
  try {
    const r = await evaluate('window.__qnA11y.run()');
    return r.violations.filter((v) => v.nodes.some((n) => n.target.includes('#qn-a11y-control-'))).map((v) => v.id).sort();
  } finally {
    await evaluate('window.__qnA11y.unplant()');
  }
}
