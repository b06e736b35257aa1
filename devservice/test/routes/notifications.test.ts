import { describe, expect, test } from 'vitest';
import { signedInTrio } from '../helpers.js';

const MSGS = '/servers/1/channels/7/messages';
const signedIn = signedInTrio;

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

  test('the channel preference reads back what was saved; a member marks the channel read', async () => {
    const { bob } = await signedIn();
    expect((await bob('GET', '/user/channel-notif/7')).json).toEqual({ level: 'inherit', muted: false });
    await bob('POST', '/user/channel-notif/7', { level: 'mentions', muted: true });
    expect((await bob('GET', '/user/channel-notif/7')).json).toEqual({ level: 'mentions', muted: true });
    expect((await bob('POST', '/channels/7/read')).status).toBe(204);
  });

  test('focus mode takes a boolean and shows on /users/me', async () => {
    const { alice } = await signedIn();
    expect((await alice('PATCH', '/user/focus-mode', { enabled: 'yes' })).status).toBe(400);
    expect((await alice('PATCH', '/user/focus-mode', { enabled: true })).json).toEqual({ focus_mode: true });
    expect((await alice('GET', '/users/me')).json.focus_mode).toBe(true);
  });
});
