import { afterEach, describe, expect, test, vi } from 'vitest';
import { runAt } from '../src/composerData.js';
import { cleanFilename } from '../src/routes/composer.js';
import { ALICE, service, BOB, DAVE, recordEvents } from './helpers.js';

const CH = '/servers/1/channels/7';

afterEach(() => {
  vi.useRealTimers();
});


type Reply = { status: number; json: any };

async function signedIn() {
  const s = await service();
  await s.call('POST', '/__test/seed/users', { body: { users: [DAVE] } });
  const token = async (creds: { email: string; password: string }) => (await s.call('POST', '/api/auth/login', { body: creds })).json.access_token as string;
  const as = (tok: string) => (method: 'GET' | 'POST' | 'DELETE', url: string, body?: unknown): Promise<Reply> =>
    s.app
      .inject({ method, url: `/api${url}`, payload: body as object | undefined, headers: { authorization: `Bearer ${tok}` } })
      .then((r) => ({ status: r.statusCode, json: r.body ? r.json() : null }));
  const tokens = { alice: await token(ALICE), bob: await token(BOB), dave: await token(DAVE) };
  return { ...s, tokens, alice: as(tokens.alice), bob: as(tokens.bob), dave: as(tokens.dave) };
}

function multipart(parts: ({ name: string; value: string } | { name: string; filename: string; type: string; data: Buffer })[]) {
  const boundary = '----qn' + Math.random().toString(16).slice(2);
  const chunks: Buffer[] = [];
  for (const p of parts) {
    const head =
      'filename' in p
        ? `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"; filename="${p.filename}"\r\nContent-Type: ${p.type}\r\n\r\n`
        : `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"\r\n\r\n`;
    chunks.push(Buffer.from(head), 'filename' in p ? p.data : Buffer.from(p.value), Buffer.from('\r\n'));
  }
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { payload: Buffer.concat(chunks), headers: { 'content-type': `multipart/form-data; boundary=${boundary}` } };
}

describe('lookups of the composer', () => {
  test('user search in a server lists its members, prefix matches first; outsiders get 404', async () => {
    const { alice, dave } = await signedIn();
    const r = await alice('GET', '/users/search?q=o&server_id=1');
    expect(r.json.map((u: any) => u.username)).toEqual(['bob', 'carol']);
    expect(r.json[0]).toEqual({ id: '2', username: 'bob', avatar: null, discriminator: expect.any(String) });
    expect((await alice('GET', '/users/search?q=da&server_id=1')).json).toEqual([]);
    expect((await dave('GET', '/users/search?q=a&server_id=1')).status).toBe(404);
  });

  test('without a server the search covers the people the user shares a server with', async () => {
    const { alice, dave } = await signedIn();
    expect((await alice('GET', '/users/search?q=ca')).json.map((u: any) => u.username)).toEqual(['carol']);
    expect((await dave('GET', '/users/search?q=alice')).json).toEqual([]);
  });

  test('commands and emojis of the demo server, for members only; the emoji image is served', async () => {
    const { alice, dave, app } = await signedIn();
    expect((await alice('GET', '/servers/1/commands')).json).toContainEqual({ name: 'meteo', description: 'Donne la météo du jour', bot_name: 'Météo' });
    const emojis = (await alice('GET', '/servers/1/emojis')).json;
    expect(emojis.map((e: any) => e.name)).toEqual(['quillnest', 'cafe']);
    const img = await app.inject({ method: 'GET', url: emojis[0].url });
    expect(img.statusCode).toBe(200);
    expect(img.headers['content-type']).toBe('image/svg+xml');
    expect((await dave('GET', '/servers/1/emojis')).status).toBe(404);
  });
});

describe('scheduled messages', () => {
  test('a scheduled message is listed to its author only, then arrives as MESSAGE_CREATE for every member at its time', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const sendAt = new Date(Date.now() + 400).toISOString();
    const created = await alice('POST', `${CH}/scheduled`, { content: '  Rappel : réunion  ', send_at: sendAt });
    expect(created.status).toBe(201);
    expect(created.json).toEqual({ id: expect.any(String), content: 'Rappel : réunion', send_at: sendAt });
    expect((await alice('GET', `${CH}/scheduled`)).json).toEqual([created.json]);
    expect((await bob('GET', `${CH}/scheduled`)).json).toEqual([]);

    await vi.waitFor(() => expect(seen.some((d) => d.event.type === 'MESSAGE_CREATE')).toBe(true), { timeout: 5000 });
    const d = seen.find((x) => x.event.type === 'MESSAGE_CREATE')!;
    expect(d).toMatchObject({ to: 'users', event: { server_id: '1', pending_attachments: false, message: { channel_id: '7', author_id: '1', content: 'Rappel : réunion' } } });
    expect((d as { userIds: string[] }).userIds).toEqual(expect.arrayContaining(['1', '2', '3']));
    expect((await alice('GET', `${CH}/scheduled`)).json).toEqual([]);
    const page = (await alice('GET', `${CH}/messages`)).json;
    expect(page.at(-1).content).toBe('Rappel : réunion');
  });

  test('a cancelled message never arrives; only its author may cancel it', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const { json } = await alice('POST', `${CH}/scheduled`, { content: 'annulé', send_at: new Date(Date.now() + 300).toISOString() });
    expect((await bob('DELETE', `/scheduled/${json.id}`)).status).toBe(404);
    expect((await alice('DELETE', `/scheduled/${json.id}`)).status).toBe(204);
    expect((await alice('DELETE', `/scheduled/${json.id}`)).status).toBe(404);
    await new Promise((r) => setTimeout(r, 600));
    expect(seen.filter((d) => d.event.type === 'MESSAGE_CREATE')).toEqual([]);
  });

  test.each([
    [{ content: '   ', send_at: new Date(Date.now() + 60_000).toISOString() }, 'Message vide'],
    [{ content: 'x'.repeat(4001), send_at: new Date(Date.now() + 60_000).toISOString() }, 'Message trop long (4000 caractères maximum)'],
    [{ content: 'salut', send_at: 'demain' }, 'Date invalide'],
    [{ content: 'salut', send_at: new Date(Date.now() - 1000).toISOString() }, 'La date doit être dans le futur'],
  ])('refuses %j', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', `${CH}/scheduled`, body)).toEqual({ status: 400, json: { error } });
  });

  test('outsiders and non-posters cannot schedule', async () => {
    const { dave, bob } = await signedIn();
    const body = { content: 'x', send_at: new Date(Date.now() + 60_000).toISOString() };
    expect((await dave('POST', `${CH}/scheduled`, body)).status).toBe(404);
    // bob moderates, carol would not: the announcement channel is for moderators
    expect((await bob('POST', '/servers/1/channels/8/scheduled', body)).status).toBe(201);
  });

  test('runAt reaches a time beyond the longest single timer', () => {
    vi.useFakeTimers({ now: 0 });
    const fn = vi.fn();
    runAt(40 * 86_400_000, fn);
    vi.advanceTimersByTime(39 * 86_400_000);
    expect(fn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(86_400_000);
    expect(fn).toHaveBeenCalledTimes(1);
  });
});

describe('polls', () => {
  test('creating a poll posts a message carrying it; options are trimmed and blanks dropped', async () => {
    const { alice, bob } = await signedIn();
    const seen = recordEvents();
    const r = await alice('POST', `${CH}/polls`, { question: 'Thé ou café ?', options: [' Thé ', '', 'Café'], multiple_choice: true });
    expect(r.status).toBe(201);
    expect(r.json).toMatchObject({ question: 'Thé ou café ?', multiple_choice: true, total_votes: 0, creator_id: '1' });
    expect(r.json.options.map((o: any) => o.text)).toEqual(['Thé', 'Café']);
    const create = seen.find((d) => d.event.type === 'MESSAGE_CREATE')!;
    expect((create.event as any).message.poll_id).toBe(r.json.id);
    expect((await bob('GET', `${CH}/polls/${r.json.id}`)).json.question).toBe('Thé ou café ?');
  });

  test.each([
    [{ question: ' ', options: ['a', 'b'] }, 'Question requise'],
    [{ question: 'q', options: ['a', '  '] }, 'Au moins 2 options requises'],
    [{ question: 'q'.repeat(301), options: ['a', 'b'] }, 'Question trop longue (300 caractères maximum)'],
    [{ question: 'q', options: Array.from({ length: 11 }, (_, i) => `o${i}`) }, '10 options au plus'],
    [{ question: 'q', options: ['a', 'b'.repeat(101)] }, 'Option trop longue (100 caractères maximum)'],
    [{ question: 'q', options: 'a,b' }, 'Options invalides'],
  ])('refuses %j', async (body, error) => {
    const { alice } = await signedIn();
    expect(await alice('POST', `${CH}/polls`, body)).toEqual({ status: 400, json: { error } });
  });
});

describe('attachments', () => {
  async function message(s: Awaited<ReturnType<typeof signedIn>>) {
    return (await s.alice('POST', `${CH}/messages`, { content: 'pièces jointes', has_attachments: true })).json.id as string;
  }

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

    const file = await s.app.inject({ method: 'GET', url: text.url });
    expect(file.body).toBe('bonjour');
    expect(file.headers['content-disposition']).toBe('attachment');
    expect(file.headers['content-security-policy']).toMatch(/^sandbox/);
    const page = (await s.alice('GET', `${CH}/messages`)).json;
    expect(page.at(-1).attachments).toHaveLength(2);
  });

  test("only the author adds files to a message; bad lifetimes and empty forms are refused", async () => {
    const s = await signedIn();
    const mid = await message(s);
    const post = (token: string, parts: Parameters<typeof multipart>[0]) => {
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

  test.each([
    ['photo.jpg', 'photo.jpg'],
    ['C:\\Users\\x\\doc.pdf', 'doc.pdf'],
    ['../..', 'fichier'],
    ['a\u0000b\nc.txt', 'abc.txt'],
    ['', 'fichier'],
  ])('file name %j is shown as %j', (raw, shown) => {
    expect(cleanFilename(raw)).toBe(shown);
  });
});
