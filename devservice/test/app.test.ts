import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { DEFAULT_OPTIONS, DEV_ORIGINS } from '../src/options.js';
import { ALICE, service } from './helpers.js';

describe('serving and CORS', () => {
  test('the desktop host origin may call with credentials; others get no CORS grant', async () => {
    const { app } = await service();
    const pre = await app.inject({ method: 'OPTIONS', url: '/api/users/me', headers: { origin: 'quillnest://localhost', 'access-control-request-method': 'GET', 'access-control-request-headers': 'authorization' } });
    expect(pre.headers['access-control-allow-origin']).toBe('quillnest://localhost');
    expect(pre.headers['access-control-allow-credentials']).toBe('true');
    const other = await app.inject({ method: 'GET', url: '/api/users/me', headers: { origin: 'https://evil.example' } });
    expect(other.headers['access-control-allow-origin']).toBeUndefined();
  });

  test('a page on port 5173 is trusted only in development', async () => {
    const preflight = (app: Awaited<ReturnType<typeof service>>['app']) =>
      app.inject({ method: 'OPTIONS', url: '/api/users/me', headers: { origin: 'http://localhost:5173', 'access-control-request-method': 'GET' } });
    expect((await preflight((await service()).app)).headers['access-control-allow-origin']).toBeUndefined();
    const dev = await service({ corsOrigins: [...DEFAULT_OPTIONS.corsOrigins, ...DEV_ORIGINS] });
    expect((await preflight(dev.app)).headers['access-control-allow-origin']).toBe('http://localhost:5173');
  });

  test('serves the bundle with history fallback, 404 for missing files and unknown API paths', async () => {
    const dist = mkdtempSync(join(tmpdir(), 'qn-dist-'));
    writeFileSync(join(dist, 'index.html'), '<div id="root"></div>');
    writeFileSync(join(dist, 'version.json'), '{"version":"1"}');
    const { app, call } = await service({ distDir: dist });
    expect((await app.inject('/servers/1/channels/2')).body).toContain('id="root"');
    expect((await app.inject('/version.json')).json()).toEqual({ version: '1' });
    expect((await app.inject('/assets/missing.js')).statusCode).toBe(404);
    expect(await call('GET', '/api/nothing-here')).toMatchObject({ status: 404, json: { error: 'Introuvable' } });
  });

  test('a body of a type the service does not read is a 415 with a French error, not a server error', async () => {
    const { app } = await service();
    const res = await app.inject({ method: 'POST', url: '/api/auth/login', payload: 'email=a', headers: { 'content-type': 'application/x-www-form-urlencoded' } });
    expect({ status: res.statusCode, json: res.json() }).toEqual({ status: 415, json: { error: 'Type de contenu non pris en charge' } });
  });

  test('an injected fault answers once with its status and error', async () => {
    const { call } = await service();
    await call('POST', '/__test/faults', { body: { path: '/auth/login', status: 503, error: 'Service indisponible', times: 1 } });
    expect(await call('POST', '/api/auth/login', { body: ALICE })).toMatchObject({ status: 503, json: { error: 'Service indisponible' } });
    expect((await call('POST', '/api/auth/login', { body: ALICE })).status).toBe(200);
  });
});
