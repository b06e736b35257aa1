import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { GatewayMessage } from '../core/gateway/gateway';
import { CHANNEL_TYPING_MS, channelHandlers, type ChannelEventsEnv } from './channelEvents';
import { useMessageStore, type Message } from './messageStore';

const S = 's1';
const C = '7';
const ME = '1';

function setup() {
  const queryClient = new QueryClient();
  const invalidated: unknown[] = [];
  vi.spyOn(queryClient, 'invalidateQueries').mockImplementation(async (f) => void invalidated.push(f?.queryKey));
  // what the service still holds after a purge
  const reloads: unknown[] = [];
  const left: Message[] = [];
  vi.spyOn(queryClient, 'fetchQuery').mockImplementation(async (o) => (reloads.push(o.queryKey), left) as never);
  const toasts: string[] = [];
  const timeoutEnds: (string | null)[] = [];
  const env: ChannelEventsEnv = {
    serverId: S,
    channelId: C,
    meId: ME,
    queryClient,
    setTimeoutEnd: (end) => void timeoutEnds.push(end),
    typingTimers: new Map(),
    toast: { success: (text) => void toasts.push(text) },
  };
  const handlers = channelHandlers(env);
  const fire = (m: GatewayMessage) => handlers[m.type]!(m);
  return { env, fire, invalidated, toasts, timeoutEnds, reloads, left };
}

const store = () => useMessageStore.getState();
const loaded = (): Message[] => store().messagesByChannel[C] ?? [];
const seed = (...messages: Message[]) => store().addMessages(C, messages);

beforeEach(() => {
  vi.useFakeTimers();
  store().reset();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('messages of the shown channel', () => {
  test.each<[string, GatewayMessage, string[]]>([
    ['a new message is added', { type: 'MESSAGE_CREATE', message: { id: 'm2', channel_id: C, content: 'salut' } }, ['m1', 'm2']],
    ['another channel is ignored', { type: 'MESSAGE_CREATE', message: { id: 'm2', channel_id: 'c9' } }, ['m1']],
    ['a message still waiting for its files waits for them', { type: 'MESSAGE_CREATE', message: { id: 'm2', channel_id: C }, pending_attachments: true }, ['m1']],
    ['a create without its message is ignored', { type: 'MESSAGE_CREATE', message: 'm2' }, ['m1']],
    ['a deletion removes it', { type: 'MESSAGE_DELETE', channel_id: C, message_id: 'm1' }, []],
    ['a deletion in another channel is ignored', { type: 'MESSAGE_DELETE', channel_id: 'c9', message_id: 'm1' }, ['m1']],
    ['a purge empties the channel', { type: 'CHANNEL_PURGE', channel_id: C, deleted: 1 }, []],
    ['a purge of another channel is ignored', { type: 'CHANNEL_PURGE', channel_id: 'c9', deleted: 1 }, ['m1']],
  ])('%s', (_name, event, ids) => {
    const { fire } = setup();
    seed({ id: 'm1', channel_id: C });
    fire(event);
    expect(loaded().map((m) => m.id)).toEqual(ids);
  });

  test('a numeric channel id matches, and the message is filed with the id as text', () => {
    const { fire } = setup();
    fire({ type: 'MESSAGE_CREATE', message: { id: 'm2', channel_id: 7, content: 'x', author_id: 'u2' } });
    expect(loaded()).toEqual([expect.objectContaining({ id: 'm2', channel_id: C, content: 'x', author_id: 'u2' })]);
  });

  test.each<[string, GatewayMessage, Partial<Message>]>([
    ['an edit replaces the text and the edit time', { type: 'MESSAGE_UPDATE', channel_id: C, message_id: 'm1', content: 'neuf', edited_at: '2024-05-01T10:00:00Z' }, { content: 'neuf', edited_at: '2024-05-01T10:00:00Z' }],
    ['an edit without text leaves it empty', { type: 'MESSAGE_UPDATE', channel_id: C, message_id: 'm1' }, { content: null, edited_at: null }],
    ['an edit without message id changes nothing', { type: 'MESSAGE_UPDATE', channel_id: C, content: 'neuf' }, { content: 'vieux' }],
    ['a pin marks it pinned', { type: 'MESSAGE_PIN_UPDATE', channel_id: C, message_id: 'm1', pinned: true }, { pinned: true }],
    ['an unpin, or anything but true, unmarks it', { type: 'MESSAGE_PIN_UPDATE', channel_id: C, message_id: 'm1', pinned: 'yes' }, { pinned: false }],
  ])('%s', (_name, event, fields) => {
    const { fire } = setup();
    seed({ id: 'm1', channel_id: C, content: 'vieux', pinned: true });
    fire(event);
    expect(loaded()[0]).toEqual(expect.objectContaining(fields));
  });

  test('a pin change also refreshes the pinned list', () => {
    const { fire, invalidated } = setup();
    fire({ type: 'MESSAGE_PIN_UPDATE', channel_id: C, message_id: 'm1', pinned: true });
    fire({ type: 'MESSAGE_PIN_UPDATE', channel_id: 'c9', message_id: 'm1', pinned: true });
    expect(invalidated).toEqual([['pinned', C]]);
  });

  test('a purge reloads the newest page of what the service kept, and nothing for another channel', async () => {
    const { fire, reloads, left } = setup();
    seed({ id: 'm1', channel_id: C }, { id: 'm2', channel_id: C }, { id: 'm3', channel_id: C });
    left.push({ id: 'm1', channel_id: C });
    fire({ type: 'CHANNEL_PURGE', channel_id: 'c9', deleted: 2 });
    fire({ type: 'CHANNEL_PURGE', channel_id: C, deleted: 2 });
    await vi.waitFor(() => expect(loaded().map((m) => m.id)).toEqual(['m1']));
    expect(reloads).toEqual([['messages', S, C, null]]);
  });

  test('the purge says how many messages went', () => {
    const { fire, toasts } = setup();
    fire({ type: 'CHANNEL_PURGE', channel_id: C, deleted: 12 });
    fire({ type: 'CHANNEL_PURGE', channel_id: C, deleted: 'beaucoup' });
    expect(toasts).toEqual(['12 messages supprimés', '0 messages supprimés']);
  });
});

describe('reactions', () => {
  test.each<[string, GatewayMessage[], { emoji: string; count: number; me: boolean }[]]>([
    ['someone else adds one', [{ type: 'REACTION_ADD', channel_id: C, message_id: 'm1', emoji: '👍', user_id: 'u2' }], [{ emoji: '👍', count: 1, me: false }]],
    ['the user adds one', [{ type: 'REACTION_ADD', channel_id: C, message_id: 'm1', emoji: '👍', user_id: ME }], [{ emoji: '👍', count: 1, me: true }]],
    ['the user adds one, id sent as a number', [{ type: 'REACTION_ADD', channel_id: 7, message_id: 'm1', emoji: '👍', user_id: 1 }], [{ emoji: '👍', count: 1, me: true }]],
    [
      'added then removed',
      [
        { type: 'REACTION_ADD', channel_id: C, message_id: 'm1', emoji: '👍', user_id: ME },
        { type: 'REACTION_REMOVE', channel_id: C, message_id: 'm1', emoji: '👍', user_id: ME },
      ],
      [],
    ],
    ['another channel is ignored', [{ type: 'REACTION_ADD', channel_id: 'c9', message_id: 'm1', emoji: '👍', user_id: 'u2' }], []],
    ['no emoji, no reaction', [{ type: 'REACTION_ADD', channel_id: C, message_id: 'm1', user_id: 'u2' }], []],
  ])('%s', (_name, events, reactions) => {
    const { fire } = setup();
    seed({ id: 'm1', channel_id: C });
    events.forEach(fire);
    expect(loaded()[0]!.reactions).toEqual(reactions);
  });
});

describe('files arriving after their message', () => {
  const file = { id: 'a1', url: '/u/a1', filename: 'a.png', content_type: 'image/png', size: 3 };

  test('a loaded message gets them', () => {
    const { fire, invalidated } = setup();
    seed({ id: 'm1', channel_id: C });
    fire({ type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: C, message_id: 'm1', attachments: [file] });
    expect(loaded()[0]!.attachments).toEqual([file]);
    expect(invalidated).toEqual([]);
  });

  test('a message not loaded yet makes the channel refetch', () => {
    const { fire, invalidated } = setup();
    fire({ type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: C, message_id: 'm7', attachments: [file] });
    fire({ type: 'MESSAGE_ATTACHMENT_ADDED', channel_id: 'c9', message_id: 'm7', attachments: [file] });
    expect(invalidated).toEqual([['messages', S, C]]);
  });
});

describe('typing', () => {
  const typing = () => store().typing[C] ?? {};

  test('others typing here are listed for five seconds after their last event', () => {
    const { fire, env } = setup();
    fire({ type: 'TYPING_START', channel_id: C, user_id: 'u2', username: 'Bob' });
    fire({ type: 'TYPING_START', channel_id: C, user_id: 'u3' });
    expect(typing()).toEqual({ u2: 'Bob', u3: 'Utilisateur' });
    vi.advanceTimersByTime(CHANNEL_TYPING_MS - 1000);
    fire({ type: 'TYPING_START', channel_id: C, user_id: 'u2', username: 'Bob' });
    vi.advanceTimersByTime(1000);
    expect(typing()).toEqual({ u2: 'Bob' });
    vi.advanceTimersByTime(CHANNEL_TYPING_MS);
    expect(typing()).toEqual({});
    expect(env.typingTimers.size).toBe(0);
  });

  test.each<[string, GatewayMessage]>([
    ['the user', { type: 'TYPING_START', channel_id: C, user_id: ME, username: 'Moi' }],
    ['another channel', { type: 'TYPING_START', channel_id: 'c9', user_id: 'u2', username: 'Bob' }],
    ['no user id', { type: 'TYPING_START', channel_id: C, username: 'Bob' }],
  ])('%s: nobody listed', (_name, event) => {
    const { fire, env } = setup();
    fire(event);
    expect(store().typing).toEqual({});
    expect(env.typingTimers.size).toBe(0);
  });
});

describe('timeouts on this server', () => {
  test.each<[string, GatewayMessage, (string | null)[]]>([
    ['a timeout gives its end', { type: 'USER_TIMEOUT', server_id: S, expires_at: '2024-05-01T10:00:00Z' }, ['2024-05-01T10:00:00Z']],
    ['a timeout without an end time gives none', { type: 'USER_TIMEOUT', server_id: S }, [null]],
    ['lifted', { type: 'USER_TIMEOUT_LIFTED', server_id: S }, [null]],
    ['another server is ignored', { type: 'USER_TIMEOUT', server_id: 's9', expires_at: '2024-05-01T10:00:00Z' }, []],
  ])('%s', (_name, event, ends) => {
    const { fire, timeoutEnds } = setup();
    fire(event);
    expect(timeoutEnds).toEqual(ends);
  });
});
