import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useDirectCallStore } from '../voice/directCallStore';
import { useAuthStore } from '../core/session/authStore';
import { focusHandlers, globalHandlers, registerSignedInHandlers, resyncOnVisible, resynchronise, type DispatchEnv } from '../core/gateway/dispatch';
import { useGatewayStore, type GatewayHandler, type GatewayMessage } from '../core/gateway/gateway';
import { featureHandlerTables } from '../core/gateway/registry';
import { clearTypingTimers } from '../messaging/messageEvents';
import { useMessageStore } from '../messaging/messageStore';
import { notificationHooks } from '../core/notifications/notificationHooks';
import { usePresenceStore } from '../core/gateway/presenceStore';
import { useUnreadStore } from '../core/notifications/unreadStore';
import { registerFeatures } from './registerFeatures';

registerFeatures();

function setup(over: Partial<DispatchEnv> = {}) {
  const queryClient = new QueryClient();
  const invalidated: unknown[] = [];
  const removed: unknown[] = [];
  vi.spyOn(queryClient, 'invalidateQueries').mockImplementation(async (f) => void invalidated.push(f?.queryKey));
  vi.spyOn(queryClient, 'removeQueries').mockImplementation((f) => void removed.push(f?.queryKey));
  const toasts: unknown[] = [];
  const navigate = vi.fn();
  const env: DispatchEnv = {
    meId: '1',
    focusMode: false,
    queryClient,
    navigate,
    path: () => '/friends',
    hasFocus: () => true,
    toast: {
      plain: (text, opts) => void toasts.push(['plain', text, opts]),
      success: (text, opts) => void toasts.push(['success', text, opts]),
      error: (text, opts) => void toasts.push(['error', text, opts]),
      action: (text, onClick, opts) => void toasts.push(['action', text, opts, onClick]),
    },
    ...over,
  };
  // Every table the app registers for a signed-in user; one event may reach several features.
  const tables: Record<string, GatewayHandler>[] = [globalHandlers(env), focusHandlers(env), ...featureHandlerTables(env)];
  const fire = (msg: GatewayMessage) => {
    const found = tables.flatMap((t) => (t[msg.type] ? [t[msg.type]!] : []));
    expect(found.length).toBeGreaterThan(0);
    found.forEach((h) => h(msg));
  };
  return { env, fire, invalidated, removed, toasts, navigate, queryClient };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  clearTypingTimers();
  useMessageStore.getState().reset();
  usePresenceStore.getState().reset();
  useUnreadStore.getState().clear();
  useDirectCallStore.getState().setIncomingCall(null);
  useAuthStore.setState({ user: null });
  for (const k of Object.keys(notificationHooks)) delete notificationHooks[k as keyof typeof notificationHooks];
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const S = '5';
type Row = [GatewayMessage, unknown[], unknown[], unknown[], string | null];

describe('table A', () => {
  test.each<Row>([
    [{ type: 'CHANNEL_CREATE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'CHANNEL_UPDATE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'CHANNEL_DELETE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'CHANNEL_ARCHIVE_UPDATE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'CHANNELS_REORDER', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'CHANNEL_CREATE' }, [], [], [], null],
    [{ type: 'SERVER_UPDATE', server_id: S }, [['server', S], ['servers']], [], [], null],
    [{ type: 'EMOJI_CREATE', server_id: S }, [['emojis', S], ['custom_emojis', S]], [], [], null],
    [{ type: 'EMOJI_DELETE', server_id: S }, [['emojis', S], ['custom_emojis', S]], [], [], null],
    [{ type: 'CATEGORY_CREATE', server_id: S }, [['server', S], ['categories', S]], [], [], null],
    [{ type: 'CATEGORY_DELETE', server_id: S }, [['server', S], ['categories', S]], [], [], null],
    [{ type: 'CHANNEL_PERMISSION_UPDATE', server_id: S, channel_id: '9' }, [['server', S], ['channel-permissions', '9']], [], [], null],
    [{ type: 'CHANNEL_PERMISSION_UPDATE', channel_id: '9' }, [['channel-permissions', '9']], [], [], null],
    [{ type: 'MEMBER_JOIN', server_id: S }, [['members', S], ['server', S]], [], [], null],
    [{ type: 'MEMBER_LEAVE', server_id: S }, [['members', S], ['server', S]], [], [], null],
    [{ type: 'MEMBER_REMOVE', server_id: S }, [['members', S], ['server', S]], [], [], null],
    [{ type: 'MEMBER_UNBAN', server_id: S }, [['bans', S], ['members', S]], [], [], null],
    [
      { type: 'MEMBER_KICKED', server_id: S },
      [['members', S], ['servers']],
      [['server', S], ['members', S]],
      [['error', 'Vous avez été expulsé du serveur', { duration: 6000 }]],
      '/',
    ],
    [
      { type: 'MEMBER_BANNED', server_id: S },
      [['members', S], ['servers']],
      [['server', S], ['members', S], ['bans', S]],
      [['error', 'Vous avez été banni du serveur', { duration: 6000 }]],
      '/',
    ],
    [{ type: 'MEMBER_BANNED' }, [], [], [], null],
    [{ type: 'SERVER_DELETE', server_id: S }, [['servers']], [['server', S]], [], '/'],
    [{ type: 'MEMBER_TIMEOUT', server_id: S, user_id: '2' }, [['members', S]], [], [], null],
    [{ type: 'MEMBER_TIMEOUT', server_id: S, user_id: '1' }, [], [], [], null],
    [{ type: 'MEMBER_TIMEOUT', server_id: S }, [], [], [], null],
    [{ type: 'MEMBER_TIMEOUT_LIFTED', server_id: S }, [['members', S]], [], [], null],
    [{ type: 'ROLE_CREATE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'ROLE_UPDATE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'ROLE_DELETE', server_id: S }, [['server', S]], [], [], null],
    [{ type: 'MEMBER_ROLE_UPDATE', server_id: S }, [['server', S], ['members', S], ['members_detailed', S]], [], [], null],
    [{ type: 'MEMBER_TAG_ASSIGN', server_id: S }, [['members_detailed', S]], [], [], null],
    [{ type: 'MEMBER_TAG_REMOVE', server_id: S }, [['members_detailed', S]], [], [], null],
    [{ type: 'SERVER_TAG_CREATE', server_id: S }, [['tags', S]], [], [], null],
    [{ type: 'SERVER_TAG_DELETE', server_id: S }, [['tags', S]], [], [], null],
    [{ type: 'USER_UPDATE', user: { id: '2', username: 'bobby' } }, [['members']], [], [], null],
    [{ type: 'FRIEND_REQUEST', from_username: 'bob' }, [['friends']], [], [['plain', "👋 Nouvelle demande d'ami de bob", { icon: '🤝', duration: 5000 }]], null],
    [{ type: 'FRIEND_REQUEST' }, [['friends']], [], [['plain', "👋 Nouvelle demande d'ami de quelqu'un", { icon: '🤝', duration: 5000 }]], null],
    [{ type: 'FRIEND_ACCEPTED', from_username: 'bob' }, [['friends']], [], [['success', "bob a accepté ta demande d'ami !", undefined]], null],
    [{ type: 'FRIEND_ACCEPTED' }, [['friends']], [], [['success', "Quelqu'un a accepté ta demande d'ami !", undefined]], null],
    [{ type: 'FRIEND_REMOVED' }, [['friends']], [], [], null],
    [{ type: 'GROUP_DM_CREATE', group: { name: 'Club' } }, [['dms']], [], [['plain', 'Groupe créé : Club', { icon: '👥', duration: 5000 }]], null],
    [{ type: 'GROUP_DM_CREATE', group: {} }, [['dms']], [], [], null],
    [{ type: 'DM_CALL_DECLINED' }, [['call_history']], [], [], null],
    [{ type: 'DM_CALL_ENDED' }, [['call_history']], [], [], null],
    [{ type: 'DM_CALL_ERROR', reason: 'offline' }, [], [], [['plain', 'Votre contact est hors ligne', { icon: '📵', duration: 4000 }]], null],
    [{ type: 'DM_CALL_ERROR', reason: 'rate_limited' }, [], [], [['plain', "Trop d'appels rapprochés — réessaie dans une minute", { icon: '⏳', duration: 5000 }]], null],
    [{ type: 'DM_CALL_ERROR', reason: 'busy' }, [], [], [], null],
    [{ type: 'USER_TIMEOUT', expires_at: '2026-03-01T09:05:00', reason: 'spam' }, [], [], [['error', "Vous avez été mis en sourdine jusqu'à 09:05 — spam", { duration: 8000 }]], null],
    [{ type: 'USER_TIMEOUT', expires_at: '2026-03-01T17:30:00' }, [], [], [['error', "Vous avez été mis en sourdine jusqu'à 17:30", { duration: 8000 }]], null],
    [{ type: 'USER_TIMEOUT_LIFTED' }, [], [], [['success', 'Votre timeout a été levé', { duration: 4000 }]], null],
    [{ type: 'SERVER_BOOST', username: 'bob' }, [], [], [['success', 'bob a boosté le serveur !', { icon: '🚀', duration: 5000 }]], null],
    [{ type: 'SERVER_BOOST' }, [], [], [['success', 'Un membre a boosté le serveur !', { icon: '🚀', duration: 5000 }]], null],
    [{ type: 'REMINDER', content: 'Appeler Bob' }, [], [], [['plain', 'Appeler Bob', { icon: '⏰', duration: 10_000 }]], null],
    [{ type: 'REMINDER' }, [], [], [['plain', 'Rappel !', { icon: '⏰', duration: 10_000 }]], null],
    [{ type: 'DM_MESSAGE', dm_id: 'd1', message: { sender_id: '1' } }, [['dms']], [], [], null],
    [{ type: 'GROUP_DM_MESSAGE', group_id: 'g1', message: { sender_id: '1' } }, [['dms']], [], [], null],
  ])('%j', (msg, invalidations, removals, toasts, path) => {
    const t = setup();
    t.fire(msg);
    expect(t.invalidated).toEqual(invalidations);
    expect(t.removed).toEqual(removals);
    expect(t.toasts).toEqual(toasts);
    if (path) expect(t.navigate).toHaveBeenCalledWith(path);
    else expect(t.navigate).not.toHaveBeenCalled();
  });
});

describe('presence', () => {
  test('PRESENCE_INIT sets statuses and activities; unknown users are offline', () => {
    const t = setup();
    t.fire({
      type: 'PRESENCE_INIT',
      users: [{ user_id: '2', status: 'dnd', activity_type: 'playing', activity_name: 'Échecs' }, { user_id: '3' }, { status: 'online' }, null],
    });
    const p = usePresenceStore.getState();
    expect(p.getStatus('2')).toBe('dnd');
    expect(p.getStatus('3')).toBe('offline');
    expect(p.getStatus('42')).toBe('offline');
    expect(p.activities).toEqual({ '2': { activity_type: 'playing', activity_name: 'Échecs' }, '3': {} });
  });

  test.each([
    ['null clears my custom status', { custom_status: null }, { custom_status: null, custom_status_emoji: '🎧' }],
    ['absent leaves it', {}, { custom_status: 'En réunion', custom_status_emoji: '🎧' }],
  ])('PRESENCE_UPDATE for me: %s', (_name, fields, expected) => {
    useAuthStore.setState({ user: { id: '1', username: 'alice', custom_status: 'En réunion', custom_status_emoji: '🎧' } });
    const t = setup();
    t.fire({ type: 'PRESENCE_UPDATE', user_id: '1', status: 'idle', ...fields });
    expect(useAuthStore.getState().user).toMatchObject(expected);
    expect(usePresenceStore.getState().getStatus('1')).toBe('idle');
  });

  test("another user's custom status never touches my record", () => {
    useAuthStore.setState({ user: { id: '1', username: 'alice', custom_status: 'Moi' } });
    setup().fire({ type: 'PRESENCE_UPDATE', user_id: '2', status: 'online', custom_status: null });
    expect(useAuthStore.getState().user?.custom_status).toBe('Moi');
  });
});

describe('typing', () => {
  const typingIn = (id: string) => useMessageStore.getState().typing[id];

  test('a second event 3 s later keeps the entry until 5 s after it', () => {
    const t = setup();
    t.fire({ type: 'TYPING_START', channel_id: 'c', user_id: '2', username: 'bob' });
    vi.advanceTimersByTime(3000);
    t.fire({ type: 'TYPING_START', channel_id: 'c', user_id: '2', username: 'bob' });
    vi.advanceTimersByTime(4999);
    expect(typingIn('c')).toEqual({ '2': 'bob' });
    vi.advanceTimersByTime(1);
    expect(typingIn('c')).toBeUndefined();
  });

  test.each<[string, GatewayMessage, Record<string, string> | undefined]>([
    ['conversation TYPING, default name', { type: 'TYPING', conversation_id: 'd', user_id: '3' }, { '3': 'Utilisateur' }],
    ['myself', { type: 'TYPING_START', channel_id: 'd', user_id: '1', username: 'alice' }, undefined],
    ['no user id', { type: 'TYPING_START', channel_id: 'd', username: 'x' }, undefined],
  ])('%s', (_name, msg, expected) => {
    setup().fire(msg);
    expect(typingIn('d')).toEqual(expected);
  });

  test('a change of user cancels the pending timers', () => {
    const t = setup();
    t.fire({ type: 'TYPING_START', channel_id: 'c', user_id: '2' });
    clearTypingTimers();
    useMessageStore.getState().reset();
    t.fire({ type: 'TYPING_START', channel_id: 'c', user_id: '3' });
    vi.advanceTimersByTime(4000);
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe('messages and unread', () => {
  test.each([
    ['another channel counts', '/servers/5/channels/other', { c1: 1 }, { '5': 1 }],
    ['the shown channel does not', '/servers/5/channels/c1', {}, {}],
  ])('MESSAGE_CREATE: %s', (_name, path, counts, serverCounts) => {
    const channelMessage = vi.fn();
    notificationHooks.channelMessage = channelMessage;
    const t = setup({ path: () => path });
    const message = { id: 'm', channel_id: 'c1', author_id: '2', content: 'salut' };
    t.fire({ type: 'MESSAGE_CREATE', server_id: '5', message });
    expect(useUnreadStore.getState()).toMatchObject({ counts, serverCounts });
    expect(channelMessage).toHaveBeenCalledWith(message, '5', false);
  });

  test('my own channel message counts nothing', () => {
    setup().fire({ type: 'MESSAGE_CREATE', server_id: '5', message: { channel_id: 'c1', author_id: '1' } });
    expect(useUnreadStore.getState().counts).toEqual({});
  });

  test.each([
    ['elsewhere', '/friends', true, 1],
    ['on the conversation with focus', '/dms/d1', true, 0],
    ['on the conversation without focus', '/dms/d1', false, 1],
  ])('DM_MESSAGE %s', (_name, path, focus, count) => {
    const directMessage = vi.fn();
    notificationHooks.directMessage = directMessage;
    const t = setup({ path: () => path, hasFocus: () => focus });
    t.fire({ type: 'DM_MESSAGE', dm_id: 'd1', message: { sender_id: '2', sender_username: 'bob', content: 'yo' } });
    expect(useUnreadStore.getState().counts.d1 ?? 0).toBe(count);
    expect(directMessage).toHaveBeenCalledTimes(count);
  });

  test('GROUP_DM_MESSAGE on the open group with focus counts nothing', () => {
    setup({ path: () => '/dms/groups/g1' }).fire({ type: 'GROUP_DM_MESSAGE', group_id: 'g1', message: { sender_id: '2' } });
    expect(useUnreadStore.getState().counts).toEqual({});
  });

  test.each([
    [false, ['join', 'leave']],
    [true, []],
  ])('voice sounds with focus mode %s', (focusMode, played) => {
    const sounds: string[] = [];
    notificationHooks.voiceSound = (k) => void sounds.push(k);
    const t = setup({ focusMode });
    t.fire({ type: 'VOICE_USER_JOINED' });
    t.fire({ type: 'VOICE_USER_LEFT' });
    expect(sounds).toEqual(played);
  });

  test('USER_UPDATE rewrites the author of loaded messages everywhere, avatar null when absent', () => {
    useMessageStore.setState({
      messagesByChannel: {
        a: [
          { id: '1', author_id: '2', author_username: 'bob', author_avatar: 'x.png' },
          { id: '2', author_id: '3', author_username: 'carol', author_avatar: 'c.png' },
        ],
        b: [{ id: '3', author_id: '2', author_username: 'bob', author_avatar: 'x.png' }],
      },
    });
    setup().fire({ type: 'USER_UPDATE', user: { id: '2', username: 'bobby' } });
    const m = useMessageStore.getState().messagesByChannel;
    expect(m.a).toEqual([
      { id: '1', author_id: '2', author_username: 'bobby', author_avatar: null },
      { id: '2', author_id: '3', author_username: 'carol', author_avatar: 'c.png' },
    ]);
    expect(m.b![0]).toMatchObject({ author_username: 'bobby', author_avatar: null });
  });
});

describe('direct calls', () => {
  test('an incoming call then its end: missed-call toast opening the conversation, record cleared', () => {
    const ring = vi.fn();
    notificationHooks.ring = ring;
    const t = setup();
    t.fire({ type: 'DM_CALL_INCOMING', from: '2', from_username: 'bob', dm_id: 'd9', call_type: 'video' });
    expect(ring).toHaveBeenCalled();
    expect(useDirectCallStore.getState().incomingCall).toEqual({ fromUserId: '2', fromUsername: 'bob', dmId: 'd9', callType: 'video' });
    t.fire({ type: 'DM_CALL_ENDED' });
    const [kind, text, opts, onClick] = t.toasts[0] as [string, string, unknown, () => void];
    expect([kind, text, opts]).toEqual(['action', '📵 Appel manqué de bob', { duration: 8000 }]);
    onClick();
    expect(t.navigate).toHaveBeenCalledWith('/dms/d9');
    expect(useDirectCallStore.getState().incomingCall).toBeNull();
  });

  test('the incoming call record clears itself after 50 s', () => {
    setup().fire({ type: 'DM_CALL_INCOMING', from: '2', from_username: 'bob', dm_id: 'd9', call_type: 'audio' });
    vi.advanceTimersByTime(50_000);
    expect(useDirectCallStore.getState().incomingCall).toBeNull();
  });
});

describe('resynchronisation', () => {
  test.each([
    [61_000, true, true],
    [59_000, true, false],
    [61_000, false, false],
  ])('hidden for %i ms, socket open %s → resync %s', (hidden, open, due) => {
    expect(resyncOnVisible(1_000, 1_000 + hidden, open)).toBe(due);
  });

  test('invalidates messages, conversations, mentions and every server, then reloads unread counts', () => {
    const t = setup();
    const fetchAll = vi.spyOn(useUnreadStore.getState(), 'fetchAll').mockResolvedValue();
    useUnreadStore.setState({ fetchAll });
    resynchronise(t.queryClient);
    expect(t.invalidated).toEqual([['messages'], ['user_mentions'], ['dm_messages'], ['group-dm-messages'], ['dms'], ['server']]);
    expect(fetchAll).toHaveBeenCalled();
  });

  test('registered handlers go away with the returned function', () => {
    const t = setup();
    const off = registerSignedInHandlers(t.env);
    expect(useGatewayStore.getState().handlers.get('SERVER_UPDATE')).toHaveLength(1);
    expect(useGatewayStore.getState().handlers.get('USER_UPDATE')).toHaveLength(2);
    off();
    expect(useGatewayStore.getState().handlers.has('SERVER_UPDATE')).toBe(false);
    expect(useGatewayStore.getState().handlers.has('PRESENCE_UPDATE')).toBe(false);
  });
});
