import { describe, expect, test } from 'vitest';
import { multipart, recordEvents, signedInTrio, type FormPart } from '../helpers.js';

type S = Awaited<ReturnType<typeof signedInTrio>>;

const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(24)]);

async function upload(s: S, token: string, path: string, part: FormPart) {
  const f = multipart([part]);
  const r = await s.app.inject({ method: 'POST', url: `/api${path}`, payload: f.payload, headers: { ...f.headers, authorization: `Bearer ${token}` } });
  return { status: r.statusCode, json: r.json() };
}

const fetchAs = (s: S, token: string, url: string) => s.app.inject({ method: 'GET', url, headers: { authorization: `Bearer ${token}` } });

const userUpdates = (seen: ReturnType<typeof recordEvents>) =>
  seen.filter((d) => d.event.type === 'USER_UPDATE').map((d) => ({ to: (d as { userIds: string[] }).userIds.sort(), user: d.event.user as Record<string, unknown> }));

describe('PATCH /users/me', () => {
  const tomorrow = new Date(Date.now() + 2 * 86_400_000).toISOString().slice(0, 10);
  // Each refusal comes with a valid change beside it, which must not be applied either.
  test.each([
    ['a one-letter name', { username: ' a ' }, 400, "Le nom d'utilisateur doit faire entre 2 et 32 caractères"],
    ['a 33-letter name', { username: 'x'.repeat(33) }, 400, "Le nom d'utilisateur doit faire entre 2 et 32 caractères"],
    ["bob's name in another case", { username: ' BOB ' }, 409, "Ce nom d'utilisateur est déjà pris"],
    ['a number as name', { username: 42 }, 400, "Nom d'utilisateur invalide"],
    ['a 191-character bio', { bio: 'é'.repeat(191) }, 400, 'La bio ne doit pas dépasser 190 caractères'],
    ['31-character pronouns', { pronouns: 'x'.repeat(31) }, 400, 'Les pronoms ne doivent pas dépasser 30 caractères'],
    ['a birthday after today', { birthday: tomorrow }, 400, 'La date de naissance ne peut pas être dans le futur'],
    ['February 30', { birthday: '2001-02-30' }, 400, 'Date de naissance invalide (AAAA-MM-JJ)'],
    ['a French-style date', { birthday: '12/05/2001' }, 400, 'Date de naissance invalide (AAAA-MM-JJ)'],
    ['a banner URL', { banner: 'https://exemple.org/b.png' }, 400, 'Bannière invalide : envoie une image pour la changer'],
    ['an unknown status', { status: 'busy' }, 400, 'Statut invalide'],
  ])('%s is refused and changes nothing', async (_what, bad, status, error) => {
    const s = await signedInTrio();
    expect(await s.alice('PATCH', '/users/me', { pronouns: 'elle', ...bad })).toEqual({ status, json: { error } });
    expect((await s.alice('GET', '/users/me')).json).toMatchObject({ username: 'alice', pronouns: '', bio: '', birthday: null, status: 'online' });
  });

  test('the name is trimmed and may change case; bio, pronouns and birthday are stored, an empty birthday is none', async () => {
    const s = await signedInTrio();
    const seen = recordEvents();
    expect((await s.alice('PATCH', '/users/me', { username: '  Alicia  ', bio: 'Café 🫖', pronouns: 'elle/elle', birthday: '1990-02-28' })).json).toMatchObject({
      username: 'Alicia',
      bio: 'Café 🫖',
      pronouns: 'elle/elle',
      birthday: '1990-02-28',
    });
    expect((await s.alice('PATCH', '/users/me', { username: 'ALICIA', birthday: '' })).json).toMatchObject({ username: 'ALICIA', birthday: null });
    // 32 code points, whatever their UTF-16 length
    expect((await s.alice('PATCH', '/users/me', { username: '🐙'.repeat(32) })).status).toBe(200);
    expect((await s.bob('GET', '/users/1')).json.username).toBe('🐙'.repeat(32));
    expect(userUpdates(seen).map((u) => u.user.username)).toEqual(['Alicia', 'ALICIA', '🐙'.repeat(32)]);
  });

  test('a rename reaches those who share a server with the user, not strangers; a bio change reaches nobody', async () => {
    const s = await signedInTrio();
    const seen = recordEvents();
    await s.alice('PATCH', '/users/me', { bio: 'nouvelle bio' });
    await s.alice('PATCH', '/users/me', { username: 'alice' });
    expect(userUpdates(seen)).toEqual([]);
    await s.alice('PATCH', '/users/me', { username: 'alicia' });
    const [update] = userUpdates(seen);
    expect(update!.to).toEqual(['1', '2', '3']);
    expect(update!.user).toEqual({ id: '1', username: 'alicia', discriminator: expect.any(String), avatar: null });
    expect(update!.to).not.toContain(s.daveId);
  });
});

describe('custom status', () => {
  test('the 128-character limit counts code points, as the client does', async () => {
    const s = await signedInTrio();
    expect((await s.alice('PATCH', '/user/status', { custom_status: '🎧'.repeat(128) })).json.custom_status).toBe('🎧'.repeat(128));
    expect(await s.alice('PATCH', '/user/status', { custom_status: '🎧'.repeat(129) })).toEqual({ status: 400, json: { error: 'Statut personnalisé invalide' } });
    expect((await s.alice('GET', '/users/me')).json.custom_status).toBe('🎧'.repeat(128));
  });
});

describe('avatar and banner', () => {
  test('an avatar is typed by its bytes, served with nosniff to any signed-in user, and announced', async () => {
    const s = await signedInTrio();
    const seen = recordEvents();
    const r = await upload(s, s.tokens.alice, '/users/me/avatar', { name: 'avatar', filename: 'photo.txt', type: 'text/plain', data: PNG });
    expect(r.status).toBe(200);
    expect(r.json.avatar).toMatch(/^\/uploads\/[\w-]+\/avatar\.png$/);
    const served = await fetchAs(s, s.tokens.dave, r.json.avatar);
    expect(served.statusCode).toBe(200);
    expect(served.headers['content-type']).toBe('image/png');
    expect(served.headers['x-content-type-options']).toBe('nosniff');
    expect(served.rawPayload.equals(PNG)).toBe(true);
    expect(userUpdates(seen)).toEqual([{ to: ['1', '2', '3'], user: expect.objectContaining({ id: '1', avatar: r.json.avatar }) }]);
    // a new one replaces the old file
    const next = await upload(s, s.tokens.alice, '/users/me/avatar', { name: 'avatar', filename: 'b.png', data: PNG });
    expect((await fetchAs(s, s.tokens.bob, r.json.avatar)).statusCode).toBe(404);
    expect((await fetchAs(s, s.tokens.bob, next.json.avatar)).statusCode).toBe(200);
    expect((await s.app.inject({ method: 'GET', url: next.json.avatar })).statusCode).toBe(401);
  });

  test.each([
    ['an SVG sent as a PNG', { data: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>'), type: 'image/png' }, 400, 'Format non accepté (PNG, JPG, GIF ou WEBP)'],
    ['an HTML page', { data: Buffer.from('<!doctype html><p>hi</p>'), type: 'text/html' }, 400, 'Format non accepté (PNG, JPG, GIF ou WEBP)'],
    ['an empty file', { data: Buffer.alloc(0), type: 'image/png' }, 400, 'Aucun fichier'],
    ['a PNG over 10 MB', { data: Buffer.concat([PNG, Buffer.alloc(10 * 1024 * 1024)]), type: 'image/png' }, 413, undefined],
  ])('%s is refused and the avatar stays', async (_what, file, status, error) => {
    const s = await signedInTrio();
    const r = await upload(s, s.tokens.alice, '/users/me/avatar', { name: 'avatar', filename: 'x.png', ...file });
    expect(r.status).toBe(status);
    if (error) expect(r.json).toEqual({ error });
    else expect(r.json.error).toMatch(/10 MB|volumineu/);
    expect((await s.alice('GET', '/users/me')).json.avatar).toBeNull();
  });

  test('a banner upload answers the banner; removing it clears the record and the file', async () => {
    const s = await signedInTrio();
    const gif = Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1');
    const r = await upload(s, s.tokens.alice, '/users/me/banner', { name: 'banner', filename: 'b.gif', type: 'image/gif', data: gif });
    expect(r).toEqual({ status: 200, json: { banner: expect.stringMatching(/^\/uploads\/[\w-]+\/banner\.gif$/) } });
    expect((await s.alice('GET', '/users/me')).json.banner).toBe(r.json.banner);
    expect((await s.alice('PATCH', '/users/me', { banner: null })).json.banner).toBeNull();
    expect((await fetchAs(s, s.tokens.alice, r.json.banner)).statusCode).toBe(404);
  });
});
