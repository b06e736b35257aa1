import { describe, expect, test } from 'vitest';
import { signedInTrio, service } from '../helpers.js';

describe('control API', () => {
  test('the control API exists only with the flag', async () => {
    const { app } = await service({ control: false });
    expect((await app.inject({ method: 'POST', url: '/__test/reset', payload: {} })).statusCode).toBe(404);
  });

  // What a page of another site can send without asking first: no body, a form, plain text.
  test.each([
    ['no body', {}],
    ['a form', { payload: 'a=1', headers: { 'content-type': 'application/x-www-form-urlencoded' } }],
    ['plain text', { payload: '{}', headers: { 'content-type': 'text/plain' } }],
    ['a multipart form', { payload: '--x--\r\n', headers: { 'content-type': 'multipart/form-data; boundary=x' } }],
  ])('a POST with %s is refused and changes nothing', async (_what, init) => {
    const s = await signedInTrio();
    const created = (await s.alice('POST', '/servers', { name: 'Atelier' })).json;
    const res = await s.app.inject({ method: 'POST', url: '/__test/reset', ...init });
    expect(res.statusCode).toBe(415);
    expect(res.json()).toEqual({ error: 'Le corps doit être du JSON (Content-Type: application/json)' });
    expect((await s.alice('GET', `/servers/${created.id}`)).status).toBe(200);
  });

  test('JSON calls work, and reading needs no body', async () => {
    const s = await signedInTrio();
    expect((await s.app.inject({ method: 'POST', url: '/__test/reset', payload: {} })).statusCode).toBe(200);
    expect((await s.app.inject({ method: 'DELETE', url: '/__test/faults', payload: {} })).statusCode).toBe(200);
    expect((await s.app.inject({ method: 'GET', url: '/__test/gateway' })).statusCode).toBe(200);
  });
});
