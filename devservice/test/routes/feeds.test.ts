import { describe, expect, test } from 'vitest';
import { grantDave, withMember } from '../helpers.js';

type S = Awaited<ReturnType<typeof withMember>>;

const MANAGE_WEBHOOKS = 16;
const FEEDS = '/servers/1/channels/7/feeds';

/** A GitHub delivery as GitHub sends it: JSON, the event in a header, the secret in the query. */
const deliver = (s: S, channelId: string, token: string, event: string, payload: unknown) =>
  s.app.inject({ method: 'POST', url: `/api/github-webhook/${channelId}?token=${encodeURIComponent(token)}`, payload: payload as object, headers: { 'x-github-event': event } });

describe('feeds', () => {
  test.each([
    ['GET', FEEDS, undefined],
    ['POST', FEEDS, { name: 'HN', feed_url: 'https://news.example/rss', feed_type: 'rss' }],
    ['PUT', '/servers/1/channels/7/github-webhook-token', { token: 'a'.repeat(16) }],
  ] as const)('%s %s needs MANAGE_WEBHOOKS', async (method, path, body) => {
    const s = await withMember();
    expect(await s.dave(method, path, body)).toMatchObject({ status: 403, json: { error: 'Permission refusée' } });
    await grantDave(s, MANAGE_WEBHOOKS);
    expect((await s.dave(method, path, body)).status).toBeLessThan(300);
  });

  test('add, list, toggle and delete; a poll posts a demo item and marks the feed checked', async () => {
    const s = await withMember();
    const feed = await s.alice('POST', FEEDS, { name: ' HN ', feed_url: ' https://news.example/rss ', feed_type: 'rss' });
    expect(feed).toMatchObject({ status: 201, json: { name: 'HN', feed_url: 'https://news.example/rss', enabled: true, last_checked_at: null } });
    expect((await s.alice('GET', '/servers/1/channels/8/feeds')).json).toEqual([]);
    const polled = (await s.call('POST', '/__test/feeds/poll', { body: { feed_id: feed.json.id } })).json as { message: { content: string } };
    expect(polled.message.content).toContain('HN');
    expect(s.ctx.state.chat.byChannel.get('7')!.at(-1)!.content).toBe(polled.message.content);
    const [listed] = (await s.alice('GET', FEEDS)).json;
    expect(Date.parse(listed.last_checked_at)).not.toBeNaN();
    expect((await s.alice('PATCH', `/servers/1/feeds/${feed.json.id}/toggle`)).json.enabled).toBe(false);
    expect((await s.call('POST', '/__test/feeds/poll', { body: { feed_id: feed.json.id } })).status).toBe(409);
    expect((await s.bob('DELETE', `/servers/1/feeds/${feed.json.id}`)).status).toBe(403);
    expect((await s.alice('DELETE', `/servers/1/feeds/${feed.json.id}`)).status).toBe(204);
    expect((await s.alice('GET', FEEDS)).json).toEqual([]);
    expect((await s.alice('PATCH', `/servers/1/feeds/${feed.json.id}/toggle`)).status).toBe(404);
  });

  test.each([
    ['an ftp address', { name: 'A', feed_url: 'ftp://files.example/feed' }, 'URL du flux invalide (http ou https)'],
    ['a file address', { name: 'A', feed_url: 'file:///etc/passwd' }, 'URL du flux invalide (http ou https)'],
    ['no address', { name: 'A', feed_url: 'http' }, 'URL du flux invalide (http ou https)'],
    ['an unknown type', { name: 'A', feed_url: 'https://a.example', feed_type: 'atom' }, 'Type de flux invalide'],
    ['no name', { name: ' ', feed_url: 'https://a.example' }, 'Nom du flux requis'],
    ['a URL of 2049', { name: 'A', feed_url: `https://a.example/${'x'.repeat(2031)}` }, 'URL trop longue (2048 caractères maximum)'],
  ])('refuses %s', async (_n, body, error) => {
    const s = await withMember();
    expect(await s.alice('POST', FEEDS, body)).toMatchObject({ status: 400, json: { error } });
    expect((await s.alice('GET', FEEDS)).json).toEqual([]);
  });

  test('feeds and secrets are for text channels of the server', async () => {
    const s = await withMember();
    expect((await s.alice('GET', '/servers/1/channels/10/feeds')).status).toBe(400);
    expect((await s.alice('GET', '/servers/1/channels/999/feeds')).status).toBe(404);
  });
});

describe('GitHub webhook', () => {
  const SECRET = 'c0ffee'.repeat(8);

  test('a push with the channel’s secret posts a French line; a wrong or replaced secret gets 401', async () => {
    const s = await withMember();
    expect((await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: 'x'.repeat(15) })).json.error).toBe('Secret trop court (16 caractères minimum)');
    expect((await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: ` ${SECRET} ` })).status).toBe(200);
    const push = { ref: 'refs/heads/main', repository: { full_name: 'quillnest/app' }, pusher: { name: 'alice' }, commits: [{ message: 'Premier' }, { message: 'Corrige le micro\n\ndétails' }] };
    const ok = await deliver(s, '7', SECRET, 'push', push);
    expect(ok.statusCode).toBe(200);
    expect(s.ctx.state.chat.byChannel.get('7')!.at(-1)!.content).toBe('📦 alice a poussé 2 commits sur main de quillnest/app — Corrige le micro');
    const before = s.ctx.state.chat.byChannel.get('7')!.length;
    for (const [channel, token] of [['7', SECRET.slice(1)], ['7', ''], ['8', SECRET], ['999', SECRET]]) {
      const r = await deliver(s, channel!, token!, 'push', push);
      expect([channel, r.statusCode]).toEqual([channel, 401]);
    }
    await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: 'un-autre-secret-assez-long' });
    expect((await deliver(s, '7', SECRET, 'push', push)).statusCode).toBe(401);
    expect(s.ctx.state.chat.byChannel.get('7')!.length).toBe(before);
    // The secret is kept hashed only, and the request log has no query.
    expect(JSON.stringify([...s.ctx.state.feeds.githubSecrets.values()])).not.toContain('un-autre');
    const log = (await s.call('GET', '/__test/requests')).json.requests as { path: string }[];
    expect(log.filter((r) => r.path.startsWith('/github-webhook')).every((r) => !r.path.includes('?'))).toBe(true);
  });

  test.each([
    ['pull_request', { action: 'opened', number: 12, pull_request: { number: 12, title: 'Nouveau thème' }, repository: { full_name: 'q/app' }, sender: { login: 'bob' } }, '🔀 bob a ouvert la pull request #12 « Nouveau thème » sur q/app'],
    ['pull_request', { action: 'closed', pull_request: { number: 3, title: 'X', merged: true }, repository: { full_name: 'q/app' }, sender: { login: 'bob' } }, '🔀 bob a fusionné la pull request #3 « X » sur q/app'],
    ['issues', { action: 'closed', issue: { number: 7, title: 'Crash' }, repository: { full_name: 'q/app' }, sender: { login: 'carol' } }, '🐛 carol a fermé l’issue #7 « Crash » sur q/app'],
    ['push', { ref: 'refs/heads/dev', repository: { name: 'app' }, sender: { login: 'dave' }, commits: [{ message: 'Un' }] }, '📦 dave a poussé 1 commit sur dev de app — Un'],
  ])('%s reads as a French line', async (event, payload, line) => {
    const s = await withMember();
    await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: SECRET });
    await deliver(s, '7', SECRET, event, payload);
    expect(s.ctx.state.chat.byChannel.get('7')!.at(-1)!.content).toBe(line);
  });

  test('other events are accepted and post nothing', async () => {
    const s = await withMember();
    await s.alice('PUT', '/servers/1/channels/7/github-webhook-token', { token: SECRET });
    const n = s.ctx.state.chat.byChannel.get('7')!.length;
    for (const event of ['ping', 'star']) expect((await deliver(s, '7', SECRET, event, {})).json()).toMatchObject({ posted: false });
    expect(s.ctx.state.chat.byChannel.get('7')!.length).toBe(n);
  });
});
