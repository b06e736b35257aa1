import { describe, expect, test } from 'vitest';
import { withMember, multipart, type FormPart } from '../helpers.js';

type S = Awaited<ReturnType<typeof withMember>>;

async function add(s: S, token: string, fields: { name?: string; emoji?: string; filename?: string; type?: string; size?: number }) {
  const parts: FormPart[] = [];
  if (fields.name !== undefined) parts.push({ name: 'name', value: fields.name });
  if (fields.emoji !== undefined) parts.push({ name: 'emoji', value: fields.emoji });
  parts.push({ name: 'file', filename: fields.filename ?? 'bip.mp3', type: fields.type ?? 'audio/mpeg', data: Buffer.alloc(fields.size ?? 2048, 1) });
  const f = multipart(parts);
  const r = await s.app.inject({ method: 'POST', url: '/api/servers/1/soundboard', payload: f.payload, headers: { ...f.headers, authorization: `Bearer ${token}` } });
  return { status: r.statusCode, json: r.json() };
}

describe('soundboard', () => {
  test.each([
    ['an mp3', { name: ' Bip ', emoji: '🔔' }, 201, null],
    ['bip.OGG of an unknown type, by its extension', { name: 'bip', filename: 'bip.OGG', type: 'application/octet-stream' }, 201, null],
    ['a text file', { name: 'bip', filename: 'notes.txt', type: 'text/plain' }, 400, 'Format non supporté (mp3, wav, ogg)'],
    ['600 KB', { name: 'bip', size: 600 * 1024 }, 413, 'Fichier trop volumineux (max 512 KB)'],
    ['512 KB exactly', { name: 'bip', size: 524_288 }, 201, null],
    ['no name', { name: '   ' }, 400, 'Nom du son requis'],
    ['a 33-character name', { name: 'x'.repeat(33) }, 400, 'Nom trop long (32 caractères maximum)'],
    ['three emoji characters', { name: 'bip', emoji: 'abc' }, 400, 'Emoji invalide (2 caractères maximum)'],
  ])('%s → %i', async (_label, fields, status, error) => {
    const s = await withMember();
    const r = await add(s, s.tokens.dave, fields);
    expect(r.status).toBe(status);
    if (error) expect(r.json.error).toBe(error);
    const list = (await s.dave('GET', '/servers/1/soundboard')).json;
    expect(list).toHaveLength(status === 201 ? 1 : 0);
  });

  test('the list gives name, emoji and a fetchable url; deletion by the adder or a manager, not by another member', async () => {
    const s = await withMember();
    const added = await add(s, s.tokens.alice, { name: ' Bip ', emoji: '🔔' });
    expect(added.json).toMatchObject({ name: 'Bip', emoji: '🔔', url: expect.stringMatching(/^\/uploads\/.+\/sound\.mp3$/), duration: null });
    const file = await s.app.inject({ method: 'GET', url: added.json.url, headers: { authorization: `Bearer ${s.tokens.dave}` } });
    expect(file.statusCode).toBe(200);
    const mine = await add(s, s.tokens.dave, { name: 'Mien' });
    expect((await s.dave('DELETE', `/servers/1/soundboard/${added.json.id}`)).status).toBe(403);
    expect((await s.dave('DELETE', `/servers/1/soundboard/${mine.json.id}`)).status).toBe(200);
    expect((await s.alice('DELETE', `/servers/1/soundboard/${added.json.id}`)).status).toBe(200);
    expect((await s.alice('GET', '/servers/1/soundboard')).json).toEqual([]);
  });

  test('outside the server the board is not found', async () => {
    const s = await withMember();
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', '/servers/1/soundboard')).status).toBe(404);
  });
});
