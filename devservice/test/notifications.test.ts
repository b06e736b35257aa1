import { describe, expect, test } from 'vitest';
import { mentions } from '../src/routes/notifications.js';
import { ALICE, service, BOB } from './helpers.js';

const MSGS = '/servers/1/channels/7/messages';

async function signedIn() {
  const s = await service();
  const as = async (creds: { email: string; password: string }) => {
    const tok = (await s.call('POST', '/api/auth/login', { body: creds })).json.access_token as string;
    return (method: 'GET' | 'POST' | 'PATCH', url: string, body?: unknown) =>
      s.app
        .inject({ method, url: `/api${url}`, payload: body as object | undefined, headers: { authorization: `Bearer ${tok}` } })
        .then((r) => ({ status: r.statusCode, json: r.body ? r.json() : null }));
  };
  return { alice: await as(ALICE), bob: await as(BOB) };
}

describe('unread counts and mentions', () => {
  test('new messages from others count until read; mentions list what names me', async () => {
    const { alice, bob } = await signedIn();
    expect((await alice('GET', '/unread')).json).toEqual([]);
    await bob('POST', MSGS, { content: 'salut tout le monde' });
    await bob('POST', MSGS, { content: 'hé @alice, tu as vu ?' });
    await alice('POST', MSGS, { content: 'mon propre message' });
    expect((await alice('GET', '/unread')).json).toEqual([{ channel_id: '7', server_id: '1', count: 2 }]);
    expect((await bob('GET', '/unread')).json).toEqual([{ channel_id: '7', server_id: '1', count: 1 }]);

    const listed = (await alice('GET', '/user/mentions')).json;
    expect(listed).toHaveLength(1);
    expect(listed[0]).toMatchObject({ channel_id: '7', server_id: '1', author_username: 'bob', content: 'hé @alice, tu as vu ?', server_name: 'Quillnest Café' });

    expect((await alice('POST', '/channels/7/read')).status).toBe(204);
    expect((await alice('GET', '/unread')).json).toEqual([]);
    expect((await alice('GET', '/user/mentions')).json).toEqual([]);

    await bob('POST', MSGS, { content: '@everyone réunion' });
    expect((await alice('POST', '/unread/mark-all')).status).toBe(200);
    expect((await alice('GET', '/unread')).json).toEqual([]);
  });

  test('a channel of a server I am not in cannot be marked read', async () => {
    const { alice } = await signedIn();
    expect((await alice('POST', '/channels/999/read')).status).toBe(404);
  });

  test.each([
    ['@alice', true],
    ['@alice, viens', true],
    ['@alice2', false],
    ['@alice_b', false],
    ['@here', true],
    ['@everyone', true],
    ['alice', false],
  ])('mention of alice in %j: %s', (content, expected) => {
    expect(mentions(content, 'alice')).toBe(expected);
  });
});

describe('notification preferences and focus mode', () => {
  test('channel and server preferences are listed and read back', async () => {
    const { alice } = await signedIn();
    expect((await alice('GET', '/user/channel-notif/7')).json).toEqual({ level: 'inherit', muted: false });
    await alice('POST', '/user/channel-notif/7', { level: 'nothing', muted: true });
    await alice('POST', '/user/notification-overrides', { server_id: '1', level: 'all', muted: true });
    expect((await alice('GET', '/user/channel-notif')).json).toEqual([{ channel_id: '7', level: 'nothing', muted: true }]);
    expect((await alice('GET', '/user/channel-notif/7')).json).toEqual({ level: 'nothing', muted: true });
    expect((await alice('GET', '/user/notification-overrides')).json).toEqual([{ server_id: '1', level: 'all', muted: true }]);
  });

  test('focus mode takes a boolean and shows on /users/me', async () => {
    const { alice } = await signedIn();
    expect((await alice('PATCH', '/user/focus-mode', { enabled: 'yes' })).status).toBe(400);
    expect((await alice('PATCH', '/user/focus-mode', { enabled: true })).json).toEqual({ focus_mode: true });
    expect((await alice('GET', '/users/me')).json.focus_mode).toBe(true);
  });
});
