import { describe, expect, test } from 'vitest';
import { recordEvents, signedInTrio, multipart, type FormPart } from '../helpers.js';

const CH = '/servers/1/channels/7';
const signedIn = signedInTrio;

type Service = Awaited<ReturnType<typeof signedIn>>;

async function message(s: Service) {
  return (await s.alice('POST', `${CH}/messages`, { content: 'pièces jointes', has_attachments: true })).json.id as string;
}

async function attach(s: Service, mid: string, parts: FormPart[]) {
  const form = multipart(parts);
  const r = await s.app.inject({ method: 'POST', url: `/api${CH}/messages/${mid}/attachments`, ...form, headers: { ...form.headers, authorization: `Bearer ${s.tokens.alice}` } });
  return r.json().attachments as { id: string; url: string }[];
}

const fetchAs = (s: Service, url: string, token?: string) => s.app.inject({ method: 'GET', url, headers: token ? { authorization: `Bearer ${token}` } : {} });

describe('attachments', () => {

  test('files with a lifetime after each one; the event reaches the channel and the file is served', async () => {
    const s = await signedIn();
    const mid = await message(s);
    const seen = recordEvents();
    const form = multipart([
      { name: 'files', filename: 'clip.mp4', type: 'video/mp4', data: Buffer.alloc(3000, 1) },
      { name: 'ttl_hours', value: '24' },
      { name: 'files', filename: '../../etc/passwd', type: 'text/plain', data: Buffer.from('bonjour') },
    ]);
    const before = Date.now();
    const r = await s.app.inject({ method: 'POST', url: `/api${CH}/messages/${mid}/attachments`, ...form, headers: { ...form.headers, authorization: `Bearer ${s.tokens.alice}` } });
    expect(r.statusCode).toBe(201);
    const [video, text] = r.json().attachments;
    expect(video).toMatchObject({ filename: 'clip.mp4', content_type: 'video/mp4', size: 3000 });
    expect(Date.parse(video.expires_at) - before).toBeGreaterThanOrEqual(24 * 3_600_000 - 1000);
    expect(text).toMatchObject({ filename: 'passwd', content_type: 'text/plain', size: 7, expires_at: null });
    expect(seen).toContainEqual({ to: 'channel', channelId: '7', event: { type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: '7', message_id: mid, attachments: [video, text] } });

    const file = await fetchAs(s, text.url, s.tokens.alice);
    expect(file.body).toBe('bonjour');
    expect(file.headers['content-disposition']).toBe('attachment');
    expect(file.headers['content-security-policy']).toMatch(/^sandbox/);
    const page = (await s.alice('GET', `${CH}/messages`)).json;
    expect(page.at(-1).attachments).toHaveLength(2);
  });

  test("only the author adds files to a message; bad lifetimes and empty forms are refused", async () => {
    const s = await signedIn();
    const mid = await message(s);
    const post = (token: string, parts: FormPart[]) => {
      const form = multipart(parts);
      return s.app.inject({ method: 'POST', url: `/api${CH}/messages/${mid}/attachments`, ...form, headers: { ...form.headers, authorization: `Bearer ${token}` } });
    };
    const file = { name: 'file', filename: 'voice-1.webm', type: 'audio/webm', data: Buffer.from('x') };
    expect((await post(s.tokens.bob, [file])).statusCode).toBe(403);
    expect((await post(s.tokens.dave, [file])).statusCode).toBe(404);
    expect((await post(s.tokens.alice, [file, { name: 'ttl_hours', value: '-3' }])).json()).toEqual({ error: 'Durée de vie invalide' });
    expect((await post(s.tokens.alice, [{ name: 'ttl_hours', value: '1' }])).json()).toEqual({ error: 'Durée de vie invalide' });
    expect((await post(s.tokens.alice, [{ name: 'other', value: '1' }])).json()).toEqual({ error: 'Aucun fichier' });
    expect((await post(s.tokens.alice, [file])).statusCode).toBe(201);
  });
});

describe('who may fetch a file', () => {
  const png = { name: 'files', filename: 'photo.png', type: 'image/png', data: Buffer.from('png') };

  test('ids carry at least 128 random bits, so one file does not lead to the next', async () => {
    const s = await signedIn();
    const [a, b] = await attach(s, await message(s), [png, png]);
    for (const { id, url } of [a!, b!]) {
      expect(Buffer.from(id, 'base64url').length).toBeGreaterThanOrEqual(16);
      expect(url).toBe(`/uploads/${id}/photo.png`);
    }
    expect(a!.id).not.toBe(b!.id);
    expect(a!.id).not.toMatch(/^\d+$/);
  });

  test.each([
    ['nobody signed in', 401, () => ({})],
    ['a forged token', 401, () => ({ authorization: 'Bearer forged' })],
    ['someone outside the server', 404, (s: Service) => ({ authorization: `Bearer ${s.tokens.dave}` })],
    ['a member, by bearer token', 200, (s: Service) => ({ authorization: `Bearer ${s.tokens.bob}` })],
    ['a member, by session cookie', 200, (s: Service) => ({ cookie: `qn_access=${s.tokens.bob}` })],
  ])('%s gets %i', async (_who, status, headers) => {
    const s = await signedIn();
    const [file] = await attach(s, await message(s), [png]);
    expect((await s.app.inject({ method: 'GET', url: file!.url, headers: headers(s) })).statusCode).toBe(status);
  });

  test('a member who is kicked loses the files of the server', async () => {
    const s = await signedIn();
    await s.dave('POST', '/servers/join/quillnest-cafe');
    const [file] = await attach(s, await message(s), [png]);
    expect((await fetchAs(s, file!.url, s.tokens.dave)).statusCode).toBe(200);
    await s.alice('POST', `/servers/1/members/${s.daveId}/kick`);
    expect((await fetchAs(s, file!.url, s.tokens.dave)).statusCode).toBe(404);
  });

  test('a forwarded file can be fetched where it was forwarded to', async () => {
    const s = await signedIn();
    const mid = await message(s);
    const [file] = await attach(s, mid, [png]);
    // dave's own server, which alice joins; dave is not in the demo server
    const atelier = (await s.dave('POST', '/servers', { name: 'Atelier' })).json;
    const salon = (await s.dave('POST', `/servers/${atelier.id}/channels`, { name: 'salon' })).json;
    const code = (await s.dave('POST', `/servers/${atelier.id}/invites`, {})).json.code;
    await s.alice('POST', `/servers/join/${code}`);
    expect((await fetchAs(s, file!.url, s.tokens.dave)).statusCode).toBe(404);
    expect((await s.alice('POST', `/messages/${mid}/forward`, { channel_id: salon.id })).status).toBe(201);
    expect((await fetchAs(s, file!.url, s.tokens.dave)).statusCode).toBe(200);
  });
});

describe('how a file is served', () => {
  test.each([
    ['text/javascript', 'application/octet-stream', 'attachment', 'app.js'],
    ['text/html', 'application/octet-stream', 'attachment', 'page.html'],
    ['application/pdf', 'application/octet-stream', 'attachment', 'doc.pdf'],
    ['image/x-icon', 'application/octet-stream', 'attachment', 'favicon.ico'],
    ['image/png', 'image/png', undefined, 'photo.png'],
    ['image/svg+xml', 'image/svg+xml', undefined, 'dessin.svg'],
    ['audio/webm', 'audio/webm', undefined, 'voice.webm'],
    ['video/mp4', 'video/mp4', undefined, 'clip.mp4'],
  ])('%s is served as %s', async (type, servedAs, disposition, filename) => {
    const s = await signedIn();
    const [file] = await attach(s, await message(s), [{ name: 'files', filename, type, data: Buffer.from('contenu') }]);
    const res = await fetchAs(s, file!.url, s.tokens.alice);
    expect(res.statusCode).toBe(200);
    expect(res.headers['content-type']).toBe(servedAs);
    expect(res.headers['content-disposition']).toBe(disposition);
    expect(res.headers['x-content-type-options']).toBe('nosniff');
    expect(res.headers['content-security-policy']).toMatch(/^sandbox;/);
    expect(res.body).toBe('contenu');
  });
});
