// Builds the bench page, serves it on 127.0.0.1 and runs it in Chromium and in a WebKitGTK window.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const clientDir = join(here, '../../client');
const mods = join(clientDir, 'node_modules');
const load = (p) => import(pathToFileURL(join(mods, p)).href);
const wkView = process.argv[2];

const { build } = await load('vite/dist/node/index.js');
const { default: react } = await load('@vitejs/plugin-react/dist/index.js');
const { chromium } = await load('playwright-core/index.mjs');

const out = mkdtempSync(join(tmpdir(), 'qn-bench-list-'));
const shared = ['react', 'react-dom', 'react-router', '@tanstack/react-query', 'zustand'];
await build({
  configFile: false,
  logLevel: 'warn',
  root: here,
  plugins: [react()],
  resolve: {
    alias: shared.map((name) => ({ find: new RegExp(`^${name.replace('/', '\\/')}(/.*)?$`), replacement: `${join(mods, name)}$1` })),
    dedupe: shared,
  },
  define: {
    'process.env.NODE_ENV': '"production"',
    __APP_VERSION__: '"bench"',
    __SERVICE_ORIGIN__: '"http://127.0.0.1:9"',
    __TENOR_KEY__: '""',
    __ADMIN_MAIL__: '"admin@quillnest.local"',
    __LEGAL_URL__: '"about:blank"',
  },
  build: { outDir: out, emptyOutDir: true, assetsInlineLimit: 0 },
});

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2' };
let report = null;
const server = createServer((req, res) => {
  if (req.method === 'POST' && req.url === '/result') {
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      res.end('ok');
      report?.(JSON.parse(body));
    });
    return;
  }
  const path = join(out, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = path.endsWith('/') ? join(path, 'index.html') : path;
  if (!file.startsWith(out) || !existsSync(file) || !statSync(file).isFile()) {
    res.statusCode = 404;
    return res.end();
  }
  res.setHeader('content-type', types[extname(file)] ?? 'application/octet-stream');
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const query = new URLSearchParams();
if (process.env.QN_BENCH_ROWS) query.set('rows', process.env.QN_BENCH_ROWS);
if (process.env.QN_BENCH_REPS) query.set('reps', process.env.QN_BENCH_REPS);
const url = `http://127.0.0.1:${server.address().port}/?${query}`;

const fmt = (x) => x.toFixed(1).padStart(7);
function print(engine, r) {
  if (r.error) {
    console.log(`${engine}: page error\n${r.error}`);
    return false;
  }
  const mr = r.ours.mount / r.plain.mount;
  const pr = r.ours.prepend / r.plain.prepend;
  console.log(`${engine} (${r.rows} rows, +${r.older} older, median of ${r.reps})`);
  console.log(`             mount ms  prepend ms  max shift px`);
  console.log(`  ours       ${fmt(r.ours.mount)}  ${fmt(r.ours.prepend)}     ${fmt(r.ours.moved)}`);
  console.log(`  plain      ${fmt(r.plain.mount)}  ${fmt(r.plain.prepend)}     ${fmt(r.plain.moved)}`);
  console.log(`  ratio       ${mr.toFixed(2)}x      ${pr.toFixed(2)}x   (goal: ≤ 0.5x each in WebKitGTK, shift ≤ 1 px)`);
  return true;
}

let ok = true;
try {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    page.on('pageerror', (e) => console.error('chromium page error:', e.message));
    await page.goto(url);
    await page.waitForFunction(() => window.__benchResult, null, { timeout: 180_000, polling: 500 });
    ok = print('Chromium', await page.evaluate(() => window.__benchResult)) && ok;
  } finally {
    await browser.close();
  }

  if (wkView) {
    const result = new Promise((resolve, reject) => {
      report = resolve;
      setTimeout(() => reject(new Error('WebKitGTK: no result within 240 s')), 240_000).unref();
    });
    const child = spawn(wkView, [`${url}&report=1`], { stdio: ['ignore', 'ignore', 'inherit'] });
    child.on('exit', (code) => code && console.error(`WebKitGTK view exited with ${code}`));
    try {
      ok = print('WebKitGTK', await result) && ok;
    } finally {
      child.kill('SIGTERM');
    }
  } else console.log('WebKitGTK: skipped (no view program)');
} catch (err) {
  console.error(err);
  ok = false;
} finally {
  server.close();
  rmSync(out, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
