// A small W3C WebDriver client for WebKitWebDriver driving the test build of the desktop host.
import { spawn } from 'node:child_process';
import { createServer, connect } from 'node:net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const open = await new Promise((resolve) => {
      const s = connect(port, '127.0.0.1', () => (s.end(), resolve(true)));
      s.once('error', () => resolve(false));
    });
    if (open) return;
    if (Date.now() > deadline) throw new Error(`nothing listens on ${port}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function waitFor(fn, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

export class Session {
  constructor(base, id, driver) {
    this.base = base;
    this.id = id;
    this.driver = driver;
  }

  async cmd(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message ?? ''}`);
    return json.value;
  }

  /** Runs a function body in the page; `arguments` holds args. */
  exec(script, ...args) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  /** Runs an async function body in the page and returns what it resolves to. */
  execAsync(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ __error: String(e) }));`;
    return this.cmd('POST', '/execute/async', { script, args }).then((v) => {
      if (v && v.__error) throw new Error(v.__error);
      return v;
    });
  }

  /** Later scripts run inside this frame element's document; `null` goes back to the top. */
  switchToFrame(element) {
    return this.cmd('POST', '/frame', { id: element === null ? null : { [ELEMENT]: element } });
  }

  navigate(url) {
    return this.cmd('POST', '/url', { url });
  }

  refresh() {
    return this.cmd('POST', '/refresh', {});
  }

  url() {
    return this.cmd('GET', '/url');
  }

  async find(css) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return el[ELEMENT];
  }

  async findXPath(xpath) {
    const el = await this.cmd('POST', '/element', { using: 'xpath', value: xpath });
    return el[ELEMENT];
  }

  /** Finds and clicks again when the page re-rendered the element in between (a stale reference). */
  async clickFresh(using, value, timeout = 15000) {
    await waitFor(
      async () => {
        const el = await this.cmd('POST', '/element', { using, value });
        await this.click(el[ELEMENT]);
        return true;
      },
      { timeout, what: `a click on ${value}` },
    );
  }

  click(element) {
    return this.cmd('POST', `/element/${element}/click`, {});
  }

  type(element, text) {
    return this.cmd('POST', `/element/${element}/value`, { text });
  }

  async path() {
    return (await this.url()).replace(/^[a-z]+:\/\/[^/]+/, '').split(/[?#]/)[0];
  }

  waitForPath(path, timeout = 15000) {
    return waitFor(async () => (await this.path()) === path, { timeout, what: `the route ${path}` });
  }

  /** The route is `prefix` or below it: a server's page may move on to its remembered channel at once. */
  waitForPathUnder(prefix, timeout = 15000) {
    return waitFor(async () => {
      const path = await this.path();
      return path === prefix || path.startsWith(`${prefix}/`);
    }, { timeout, what: `a route under ${prefix}` });
  }
}

/** Starts WebKitWebDriver and a session on the host binary, with the host's environment. */
export async function startHost({ binary, env }) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: process.env.QN_HOST_OUTPUT ? 'inherit' : 'ignore',
    detached: true,
  });
  await waitForPort(port, 10000);
  const base = `http://127.0.0.1:${port}`;
  const res = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } } }),
  });
  const json = await res.json();
  if (!res.ok) {
    process.kill(-driver.pid, 'SIGTERM');
    throw new Error(`no WebDriver session: ${JSON.stringify(json)}`);
  }
  const session = new Session(base, json.value.sessionId, driver);
  // Elements of lazily loaded pages may appear a moment after their route.
  await session.cmd('POST', '/timeouts', { implicit: 10000 });
  session.stop = () => {
    // The host started by the driver is in the driver's process group.
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      /* already gone */
    }
  };
  return session;
}
