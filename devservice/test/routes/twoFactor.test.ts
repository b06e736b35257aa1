import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { totpCode } from '../../src/domain/totp.js';
import { ALICE, CAROL, service } from '../helpers.js';

const CAROL_SECRET = 'JBSWY3DPEHPK3PXP';
// the middle of a 30-second step, so a code of the step before and after are both in the drift window
const T0 = Date.UTC(2026, 5, 1, 12, 0, 15);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'], now: T0 });
});
afterEach(() => {
  vi.useRealTimers();
});

async function signedIn(creds: { email: string; password: string }, totp_code?: string) {
  const s = await service();
  const login = (body: Record<string, unknown>) => s.call('POST', '/api/auth/login', { body: { ...creds, ...body } });
  const token = (await login({ totp_code })).json.access_token as string;
  const as = async (method: 'GET' | 'POST', url: string, body?: unknown) => {
    const { status, json } = await s.call(method, `/api${url}`, { token, body });
    return { status, json };
  };
  return { ...s, login, as };
}

describe('turning the second factor on', () => {
  test('setup, confirm, then sign-in asks a code; backup codes work once; the confirm code is spent', async () => {
    const { as, login } = await signedIn(ALICE);
    const setup = await as('POST', '/auth/2fa/setup');
    expect(setup.status).toBe(200);
    const { secret, qr_url, backup_codes } = setup.json as { secret: string; qr_url: string; backup_codes: string[] };
    expect(secret).toMatch(/^[A-Z2-7]{32}$/);
    expect(qr_url).toBe(`otpauth://totp/Quillnest:alice%40quillnest.test?secret=${secret}&issuer=Quillnest&algorithm=SHA1&digits=6&period=30`);
    expect(backup_codes).toHaveLength(8);
    expect(new Set(backup_codes).size).toBe(8);
    for (const c of backup_codes) expect(c).toMatch(/^[0-9a-f]{4}-[0-9a-f]{4}$/);

    // pending: not in force yet
    expect((await as('GET', '/users/me')).json.totp_enabled).toBe(false);
    expect((await login({})).status).toBe(200);

    expect(await as('POST', '/auth/2fa/confirm', { code: totpCode(CAROL_SECRET), password: ALICE.password })).toEqual({ status: 400, json: { error: 'Code invalide' } });
    const confirmCode = totpCode(secret, T0 - 30_000);
    const confirmed = await as('POST', '/auth/2fa/confirm', { code: confirmCode, password: ALICE.password });
    expect(confirmed).toMatchObject({ status: 200, json: { totp_enabled: true } });
    expect(JSON.stringify(confirmed.json)).not.toMatch(/secret|backup/);
    expect((await as('GET', '/users/me')).json.totp_enabled).toBe(true);

    expect((await login({})).json).toEqual({ error: 'totp_required' });
    expect((await login({ totp_code: confirmCode })).json).toEqual({ error: 'totp_required' });
    expect((await login({ totp_code: backup_codes[3]!.toUpperCase() })).status).toBe(200);
    expect((await login({ totp_code: backup_codes[3] })).json).toEqual({ error: 'totp_required' });
    expect((await login({ totp_code: totpCode(secret, T0) })).status).toBe(200);
  });

  test('a second setup replaces the pending secret; the old one no longer confirms', async () => {
    const { as } = await signedIn(ALICE);
    const first = (await as('POST', '/auth/2fa/setup')).json.secret as string;
    const second = (await as('POST', '/auth/2fa/setup')).json.secret as string;
    expect(second).not.toBe(first);
    expect((await as('POST', '/auth/2fa/confirm', { code: totpCode(first), password: ALICE.password })).status).toBe(400);
    expect((await as('POST', '/auth/2fa/confirm', { code: totpCode(second), password: ALICE.password })).status).toBe(200);
  });
});

describe('turning it on needs the password', () => {
  test.each([
    ['without the password', {}, 'Mot de passe requis'],
    ['with a wrong password', { password: 'pas-le-bon' }, 'Mot de passe incorrect'],
  ])('a session alone cannot confirm: %s is refused, and the code is not spent', async (_what, extra, error) => {
    const { as, login } = await signedIn(ALICE);
    const secret = (await as('POST', '/auth/2fa/setup')).json.secret as string;
    expect(await as('POST', '/auth/2fa/confirm', { code: totpCode(secret, T0), ...extra })).toEqual({ status: 400, json: { error } });
    expect((await as('GET', '/users/me')).json.totp_enabled).toBe(false);
    expect((await login({})).status).toBe(200);
    expect((await as('POST', '/auth/2fa/confirm', { code: totpCode(secret, T0), password: ALICE.password })).status).toBe(200);
  });
});

describe('turning it off', () => {
  test('carol disables hers with a code of her secret; sign-in then needs none and setup starts afresh', async () => {
    const { as, login } = await signedIn(CAROL, totpCode(CAROL_SECRET, T0 - 30_000));
    expect((await as('POST', '/auth/2fa/disable', { code: '123456' })).json).toEqual({ error: 'Code invalide' });
    expect((await as('POST', '/auth/2fa/disable', { code: totpCode(CAROL_SECRET, T0) })).json).toMatchObject({ totp_enabled: false });
    expect((await login({})).status).toBe(200);
    // her old backup code is gone with the factor
    expect((await as('POST', '/auth/2fa/setup')).status).toBe(200);
  });
});

describe('refusals', () => {
  test.each([
    ['setup while on', CAROL, 'setup', undefined, 'La double authentification est déjà activée'],
    ['confirm while on', CAROL, 'confirm', '000000', 'La double authentification est déjà activée'],
    ['confirm without a setup', ALICE, 'confirm', '000000', 'Aucune activation en cours : recommence la configuration'],
    ['disable while off', ALICE, 'disable', '000000', 'La double authentification n’est pas activée'],
  ])('%s', async (_what, creds, op, code, error) => {
    const { as } = await signedIn(creds, creds === CAROL ? totpCode(CAROL_SECRET) : undefined);
    expect(await as('POST', `/auth/2fa/${op}`, code === undefined ? undefined : { code })).toEqual({ status: 400, json: { error } });
  });

  test.each([
    ['confirming', ALICE, 'confirm'],
    ['disabling', CAROL, 'disable'],
  ])('five wrong codes when %s refuse even the right one with 429', async (_what, creds, op) => {
    const { as } = await signedIn(creds, creds === CAROL ? totpCode(CAROL_SECRET, T0 - 30_000) : undefined);
    const secret = op === 'confirm' ? ((await as('POST', '/auth/2fa/setup')).json.secret as string) : CAROL_SECRET;
    const password = op === 'confirm' ? { password: ALICE.password } : {};
    for (const wrong of ['000000', '111111', 'abcdef', 12345, '99']) {
      expect((await as('POST', `/auth/2fa/${op}`, { code: wrong, ...password })).status).toBe(400);
    }
    const blocked = await as('POST', `/auth/2fa/${op}`, { code: totpCode(secret, T0), ...password });
    expect(blocked).toMatchObject({ status: 429, json: { error: 'Trop de tentatives. Réessaie dans 10 min.', retry_after: 600 } });
    expect((await as('GET', '/users/me')).json.totp_enabled).toBe(op === 'disable');
    // ten minutes after the failures, the right code goes through
    vi.setSystemTime(T0 + 10 * 60_000 + 1);
    expect((await as('POST', `/auth/2fa/${op}`, { code: totpCode(secret, T0 + 10 * 60_000), ...password })).status).toBe(200);
  });
});
