import { describe, expect, test } from 'vitest';
import { stickerType } from '../../src/domain/stickers.js';
import { tinyGif } from '../../src/domain/tinyGif.js';
import { withMember, multipart, type FormPart } from '../helpers.js';

const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(32)]);
const WEBP = Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WEBPVP8 '), Buffer.alloc(16)]);

type S = Awaited<ReturnType<typeof withMember>>;

async function upload(s: S, token: string, name: string | null, data: Buffer, type = 'image/png') {
  const parts: FormPart[] = [];
  if (name !== null) parts.push({ name: 'name', value: name });
  parts.push({ name: 'file', filename: 'x.png', type, data });
  const f = multipart(parts);
  const r = await s.app.inject({ method: 'POST', url: '/api/servers/1/stickers', payload: f.payload, headers: { ...f.headers, authorization: `Bearer ${token}` } });
  return { status: r.statusCode, json: r.json() };
}

describe('file type', () => {
  test.each([
    ['png', PNG, 'image/png'],
    ['webp', WEBP, 'image/webp'],
    ['gif', tinyGif(0xff0000), 'image/gif'],
    ['svg', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), null],
    ['jpeg', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0]), null],
    ['riff that is not webp', Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WAVE')]), null],
    ['empty', Buffer.alloc(0), null],
  ])('%s', (_n, bytes, type) => {
    expect(stickerType(bytes)).toBe(type);
  });
});

describe('server stickers', () => {
  test('the owner adds one; members list it and fetch it under /uploads/ with the safe headers; outsiders cannot', async () => {
    const s = await withMember();
    expect((await s.dave('GET', '/servers/1/stickers')).json).toEqual([]);
    const added = await upload(s, s.tokens.alice, '  chat content ', PNG, 'application/octet-stream');
    expect(added).toEqual({ status: 201, json: { id: expect.any(String), name: 'chat content', url: expect.stringMatching(/^\/uploads\/[^/]+\/sticker\.png$/) } });
    expect((await s.dave('GET', '/servers/1/stickers')).json).toEqual([added.json]);
    const img = await s.app.inject({ method: 'GET', url: added.json.url, headers: { authorization: `Bearer ${s.tokens.dave}` } });
    expect(img.statusCode).toBe(200);
    expect(img.headers['content-type']).toBe('image/png');
    expect(img.headers['x-content-type-options']).toBe('nosniff');
    expect(String(img.headers['content-security-policy'])).toMatch(/^sandbox/);
  });

  test('outside the server: 404 for the list and the file', async () => {
    const s = await withMember();
    const added = await upload(s, s.tokens.alice, 'x', PNG);
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/stickers')).status).toBe(404);
    const img = await s.app.inject({ method: 'GET', url: added.json.url, headers: { authorization: `Bearer ${s.tokens.dave}` } });
    expect(img.statusCode).toBe(404);
  });

  test.each([
    ['a member without the right', 'dave', 'x', PNG, 403, 'Permission refusée'],
    ['no name', 'alice', null, PNG, 400, 'Nom requis'],
    ['a blank name', 'alice', '   ', PNG, 400, 'Nom requis'],
    ['a 51-character name', 'alice', 'n'.repeat(51), PNG, 400, 'Nom trop long (50 caractères maximum)'],
    ['an SVG named PNG', 'alice', 'x', Buffer.from('<svg/>'), 400, 'Format non accepté (PNG, WEBP ou GIF)'],
    ['a file over 512 KiB', 'alice', 'x', Buffer.concat([PNG, Buffer.alloc(512 * 1024)]), 413, null],
  ] as const)('%s is refused', async (_n, who, name, data, status, error) => {
    const s = await withMember();
    const r = await upload(s, s.tokens[who], name, data);
    expect(r.status).toBe(status);
    if (error) expect(r.json).toEqual({ error });
    expect((await s.alice('GET', '/servers/1/stickers')).json).toEqual([]);
  });

  test('a 50-character name fits; the sixty-first sticker is refused', async () => {
    const s = await withMember();
    expect((await upload(s, s.tokens.alice, 'n'.repeat(50), PNG)).status).toBe(201);
    for (let i = 1; i < 60; i++) expect((await upload(s, s.tokens.alice, `s${i}`, tinyGif(i))).status).toBe(201);
    expect(await upload(s, s.tokens.alice, 'de trop', WEBP)).toEqual({ status: 400, json: { error: 'Limite de 60 stickers atteinte' } });
    expect((await s.alice('GET', '/servers/1/stickers')).json).toHaveLength(60);
  });
});
