import { describe, expect, test } from 'vitest';
import { normaliseTag, readTags } from '../../src/domain/forum.js';
import { mediaKind } from '../../src/routes/forum.js';
import { recordEvents, withMember, multipart } from '../helpers.js';

const F = '/servers/1/channels/9';
type S = Awaited<ReturnType<typeof withMember>>;

const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(24)]);
const ftyp = (brand: string) => Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from(`ftyp${brand}`), Buffer.alloc(16)]);

function upload(s: S, token: string, data: Buffer, path = `${F}/forum-uploads`) {
  const f = multipart([{ name: 'file', filename: 'x.bin', data }]);
  return s.app.inject({ method: 'POST', url: `/api${path}`, payload: f.payload, headers: { ...f.headers, authorization: `Bearer ${token}` } });
}

describe('tags', () => {
  test.each([
    ['  Bug Report ', 'bug-report'],
    ['a\tb  c', 'a-b-c'],
    ['MAJ', 'maj'],
  ])('%j → %s', (raw, tag) => expect(normaliseTag(raw)).toBe(tag));

  test.each([
    [['a', 'A ', 'b'], ['a', 'b']],
    [['x'.repeat(21)], undefined],
    [['a', 'b', 'c', 'd', 'e', 'f'], undefined],
    [['  '], undefined],
    ['a', undefined],
    [undefined, []],
  ])('%j reads as %j', (raw, tags) => expect(readTags(raw)).toEqual(tags));
});

describe('media by first bytes', () => {
  test.each([
    ['jpeg', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0]), 'image/jpeg'],
    ['png', PNG, 'image/png'],
    ['gif', Buffer.from('GIF89a\0\0\0\0'), 'image/gif'],
    ['webp', Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WEBPVP8 ')]), 'image/webp'],
    ['mp4', ftyp('isom'), 'video/mp4'],
    ['quicktime', ftyp('qt  '), 'video/quicktime'],
    ['webm', Buffer.from([0x1a, 0x45, 0xdf, 0xa3, 0, 0]), 'video/webm'],
    ['svg', Buffer.from('<svg/>'), undefined],
    ['riff wave', Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WAVE')]), undefined],
    ['empty', Buffer.alloc(0), undefined],
  ])('%s', (_n, bytes, type) => expect(mediaKind(bytes)?.type).toBe(type));
});

describe('forum posts', () => {
  test('the demo forum: alice’s welcome and carol’s question with two replies', async () => {
    const s = await withMember();
    const posts = (await s.bob('GET', `${F}/posts`)).json as any[];
    expect(posts.map((p) => p.title).sort()).toEqual(['Bienvenue sur le forum', 'Comment activer la 2FA ?']);
    const q = posts.find((p) => p.title === 'Comment activer la 2FA ?');
    expect(q).toMatchObject({ creator_username: 'carol', reply_count: 2, pinned: false, locked: false });
    const detail = (await s.bob('GET', `${F}/posts/${q.id}`)).json;
    expect(detail.post.content).toBeTruthy();
    expect(detail.replies.map((r: any) => r.author.username)).toEqual(['alice', 'carol']);
  });

  test('creation normalises tags again and checks title and content; events reach the members', async () => {
    const s = await withMember();
    const seen = recordEvents();
    const made = await s.dave('POST', `${F}/posts`, { title: '  Souci  ', content: 'texte', tags: ['  Bug Report ', 'bug-report'] });
    expect(made.status).toBe(201);
    expect(made.json).toMatchObject({ title: 'Souci', tags: ['bug-report'], reply_count: 0, last_reply_at: null });
    expect(seen[0]!.event).toMatchObject({ type: 'FORUM_POST_CREATE', channel_id: '9', post_id: made.json.id });
    expect((await s.dave('POST', `${F}/posts`, { title: 'x', content: '   ' })).json.content).toBeNull();
    for (const [body, error] of [
      [{ title: ' ' }, 'Titre requis'],
      [{ title: 'x'.repeat(201) }, 'Titre trop long (200 caractères maximum)'],
      [{ title: 'x', content: 'y'.repeat(4001) }, 'Message trop long (4000 caractères maximum)'],
      [{ title: 'x', tags: ['a', 'b', 'c', 'd', 'e', 'f'] }, 'Tags invalides (5 au plus, 20 caractères chacun)'],
    ] as const) {
      expect(await s.dave('POST', `${F}/posts`, body)).toEqual({ status: 400, json: { error } });
    }
    expect((await s.dave('POST', '/servers/1/channels/7/posts', { title: 'x' })).status).toBe(400);
  });

  test('pin and lock need MANAGE_POSTS; content edits and deletion belong to the creator; a locked post refuses replies', async () => {
    const s = await withMember();
    const made = (await s.dave('POST', `${F}/posts`, { title: 'Le mien', content: 'a' })).json;
    const url = `${F}/posts/${made.id}`;
    expect(await s.bob('PATCH', url, { pinned: true })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    expect(await s.dave('PATCH', url, { locked: true })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
    expect((await s.bob('PATCH', url, { content: 'vandale' })).status).toBe(403);
    expect((await s.dave('PATCH', url, { content: 'b' })).json.content).toBe('b');
    expect((await s.alice('PATCH', url, { pinned: true })).json.pinned).toBe(true);
    expect(((await s.bob('GET', `${F}/posts`)).json as any[])[0].id).toBe(made.id);
    expect((await s.alice('PATCH', url, { locked: true })).json.locked).toBe(true);
    expect(await s.dave('POST', `${url}/replies`, { content: 'x' })).toEqual({ status: 403, json: { error: 'Ce post est verrouillé' } });
    expect((await s.bob('DELETE', url)).status).toBe(403);
    const seen = recordEvents();
    expect((await s.dave('DELETE', url)).status).toBe(200);
    expect(seen[0]!.event).toMatchObject({ type: 'FORUM_POST_DELETE', post_id: made.id });
    expect((await s.dave('GET', url)).status).toBe(404);
  });

  test('replies: last_reply_at follows, own edit and delete, reactions with names, events', async () => {
    const s = await withMember();
    const made = (await s.dave('POST', `${F}/posts`, { title: 'Q' })).json;
    const url = `${F}/posts/${made.id}`;
    const seen = recordEvents();
    const r = (await s.bob('POST', `${url}/replies`, { content: ' réponse ' })).json;
    expect(r).toMatchObject({ content: 'réponse', user_id: '2', author: { username: 'bob' } });
    expect((await s.dave('GET', url)).json.post.last_reply_at).toBe(r.created_at);
    expect((await s.dave('PATCH', `${url}/replies/${r.id}`, { content: 'x' })).status).toBe(403);
    expect((await s.bob('PATCH', `${url}/replies/${r.id}`, { content: 'corrigée' })).json.edited_at).toBeTruthy();
    const react = await s.dave('PUT', `${url}/replies/${r.id}/reactions/${encodeURIComponent('👍')}`);
    expect(react.json.reactions).toEqual([{ emoji: '👍', count: 1, me: true, users: ['dave'] }]);
    expect((await s.dave('DELETE', `${url}/replies/${r.id}`)).status).toBe(403);
    expect((await s.bob('DELETE', `${url}/replies/${r.id}`)).status).toBe(200);
    expect(seen.map((d) => d.event.type)).toEqual(['FORUM_REPLY_CREATE', 'FORUM_REPLY_EDIT', 'FORUM_REPLY_REACTION', 'FORUM_REPLY_DELETE']);
    expect(seen.every((d) => (d.event as any).post_id === made.id)).toBe(true);
  });

  test('outsiders get 404 everywhere; CREATE_POSTS is needed to post', async () => {
    const s = await withMember();
    await s.dave('POST', '/servers/1/leave');
    expect((await s.dave('GET', `${F}/posts`)).status).toBe(404);
    expect((await s.dave('GET', '/channels/9/tags')).status).toBe(404);
    const everyone = [...s.ctx.state.community.roles.values()].find((r) => r.server_id === '1' && r.is_everyone)!;
    everyone.permissions -= 2 ** 49;
    expect(await s.bob('POST', `${F}/posts`, { title: 'x' })).toEqual({ status: 403, json: { error: 'Permission refusée' } });
  });

  test('channel tags: read by members, added normalised and removed by channel managers', async () => {
    const s = await withMember();
    expect((await s.dave('GET', '/channels/9/tags')).json).toEqual([]);
    expect((await s.dave('POST', '/channels/9/tags', { name: 'x' })).status).toBe(403);
    expect((await s.alice('POST', '/channels/9/tags', { name: '  Bug Report ' })).json).toEqual(['bug-report']);
    expect((await s.alice('POST', '/channels/9/tags', { name: 'x'.repeat(21) })).status).toBe(400);
    expect((await s.dave('GET', '/channels/9/tags')).json).toEqual(['bug-report']);
    expect((await s.alice('DELETE', `/channels/9/tags/${encodeURIComponent('bug-report')}`)).json).toEqual([]);
    expect((await s.alice('DELETE', '/channels/9/tags/bug-report')).status).toBe(404);
  });
});

describe('forum uploads', () => {
  test('a PNG answers a one-segment URL served to members only; other bytes are refused', async () => {
    const s = await withMember();
    const res = await upload(s, s.tokens.dave, PNG);
    expect(res.statusCode).toBe(201);
    const url = res.json().url as string;
    expect(url).toMatch(/^\/uploads\/[A-Za-z0-9_-]+\.png$/);
    const got = await s.app.inject({ method: 'GET', url, headers: { authorization: `Bearer ${s.tokens.bob}` } });
    expect(got.statusCode).toBe(200);
    expect(got.headers['content-type']).toBe('image/png');
    expect(got.rawPayload.equals(PNG)).toBe(true);
    expect((await s.app.inject({ method: 'GET', url })).statusCode).toBe(401);
    await s.dave('POST', '/servers/1/leave');
    expect((await s.app.inject({ method: 'GET', url, headers: { authorization: `Bearer ${s.tokens.dave}` } })).statusCode).toBe(404);
    const svg = await upload(s, s.tokens.bob, Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'));
    expect(svg.statusCode).toBe(400);
    expect(svg.json().error).toBe('Format non accepté (JPEG, PNG, GIF, WEBP, MP4, WEBM ou MOV)');
    expect((await upload(s, s.tokens.dave, PNG)).statusCode).toBe(404);
  });

  test('an MP4 is served as video/mp4 under .mp4', async () => {
    const s = await withMember();
    const res = (await upload(s, s.tokens.bob, ftyp('isom'), '/servers/1/channels/7/forum-uploads')).json();
    expect(res.url).toMatch(/\.mp4$/);
    const got = await s.app.inject({ method: 'GET', url: res.url, headers: { authorization: `Bearer ${s.tokens.alice}` } });
    expect(got.headers['content-type']).toBe('video/mp4');
  });
});
