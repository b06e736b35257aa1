// The local service at the origin compiled into the bundle, and a fresh user profile per host.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, mkdirSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { startHost } from './webdriver.mjs';
import { buildSettings } from '../../scripts/build-settings.mjs';

export const root = fileURLToPath(new URL('../..', import.meta.url));
export const SERVICE_ORIGIN = buildSettings().serviceOrigin;
export const APP_ORIGIN = 'quillnest://localhost';
export const TESTABLE = process.env.QN_TESTABLE_BIN || join(root, 'build/host/quillnest-testable');
export const DEMO_PASSWORD = 'quillnest-demo';
export const mail = (name) => `${name}@quillnest.test`;

export async function startService() {
  const port = new URL(SERVICE_ORIGIN).port || '80';
  const proc = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', port, '--control'], {
    cwd: join(root, 'devservice'),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  await new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => d.toString().includes('listening on') && resolve());
    proc.once('exit', (code) =>
      reject(new Error(`the local service could not start on ${SERVICE_ORIGIN} (${code}); is the port taken? ${stderr}`)),
    );
  });
  const control = async (path, body) => {
    const get = body === undefined && path === 'requests';
    const res = await fetch(`${SERVICE_ORIGIN}/__test/${path}`, {
      method: get ? 'GET' : 'POST',
      headers: { 'content-type': 'application/json' },
      body: get ? undefined : JSON.stringify(body ?? {}),
    });
    if (!res.ok) throw new Error(`control ${path}: ${res.status} ${await res.text()}`);
    return res.json();
  };
  return {
    control,
    requests: async () => (await control('requests')).requests,
    // Resolves once the port is free again, for the next file's service.
    stop: () =>
      new Promise((resolve) => {
        if (proc.exitCode !== null || proc.signalCode !== null) return resolve();
        proc.once('exit', () => resolve());
        proc.kill('SIGTERM');
      }),
  };
}

/** A host with its own home, configuration and data directories and a fake opener on PATH. */
export async function startDesktop() {
  const home = mkdtempSync(join(tmpdir(), 'qn-desktop-'));
  const bin = join(home, 'bin');
  const opened = join(home, 'opened.jsonl');
  mkdirSync(bin);
  writeFileSync(
    join(bin, 'xdg-open'),
    `#!/usr/bin/env node\nrequire('fs').appendFileSync(${JSON.stringify(opened)}, JSON.stringify(process.argv.slice(2)) + '\\n');\n`,
  );
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    PATH: `${bin}:${process.env.PATH}`,
  };
  const session = await startHost({ binary: TESTABLE, env });
  session.home = home;
  session.opened = () =>
    existsSync(opened) ? readFileSync(opened, 'utf8').trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)) : [];
  return session;
}

/** Calls the desktop stubs logged so far (run through scripts/test-desktop.sh), e.g. `Notify`. */
export function stubCalls(call) {
  const log = process.env.QN_STUBS_LOG;
  if (!log) throw new Error('the desktop stubs log is missing (run through scripts/test-desktop.sh)');
  return readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((e) => e.call === call);
}

/** A user's own REST session with the service, as another client of theirs would have. */
async function loginToken(name) {
  const login = await fetch(`${SERVICE_ORIGIN}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail(name), password: DEMO_PASSWORD }),
  }).then((r) => r.json());
  assert.ok(login.access_token, `${name} signed in`);
  return login.access_token;
}

/** `name` signed in through the service API: `(method, path, body)` sends a request, asserts it succeeded and returns its JSON; `.token` is the session's bearer token. */
export async function apiSession(name) {
  const token = await loginToken(name);
  const call = async (method, path, body) => {
    const res = await fetch(`${SERVICE_ORIGIN}/api${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    assert.ok(res.ok, `${method} ${path}: ${res.status}`);
    return res.json();
  };
  call.token = token;
  return call;
}

export async function signIn(host, name) {
  await host.waitForPath('/login');
  // The first-run introduction would cover the page.
  await host.exec("localStorage.setItem('qn_onboarding_done', 'true');");
  await host.type(await host.find('#login-email'), mail(name));
  await host.type(await host.find('#login-password'), DEMO_PASSWORD);
  await host.click(await host.find('button[type=submit]'));
  await host.waitForPath('/friends');
}

/** One local service for a test file; `withHost` runs a scenario in a fresh host against the reset service. */
export function desktopSuite() {
  const suite = {
    service: null,
    async withHost(fn) {
      await suite.service.control('reset');
      const host = await startDesktop();
      try {
        await fn(host);
      } finally {
        host.stop();
      }
    },
  };
  before(async () => {
    suite.service = await startService();
  });
  after(() => suite.service?.stop());
  return suite;
}
