import { describe, expect, test } from 'vitest';
import { addChannel } from '../../src/domain/community.js';
import { addUser } from '../../src/domain/users.js';
import type { GatewayEvent } from '../../src/domain/events.js';
import { demoState } from '../../src/domain/demo.js';
import { hashPassword } from '../../src/domain/passwords.js';
import { voiceClosed, voiceFrame, voiceGreeting, voiceSnapshot, type VoiceLink } from '../../src/domain/voice.js';
import { recordEvents } from '../helpers.js';

// alice (1) owns Quillnest Café, bob (2) and carol (3) are members; `Salon vocal` is channel 10.
let serial = 0;
function link(userId: string): VoiceLink & { got: GatewayEvent[]; last: (type: string) => GatewayEvent | undefined } {
  const got: GatewayEvent[] = [];
  return { serial: ++serial, userId, send: (e) => got.push(e), got, last: (type) => got.filter((e) => e.type === type).at(-1) };
}

function room() {
  const state = demoState();
  const events = recordEvents();
  const sent = (type: string): Record<string, unknown>[] =>
    events.filter((d) => d.event.type === type).map((d) => ({ ...(d.to === 'users' ? { to: d.userIds } : {}), ...d.event }));
  const join = (l: VoiceLink, channel_id = '10', password?: string) => voiceFrame(state, l, { type: 'VOICE_JOIN', channel_id, ...(password ? { password } : {}) });
  return { state, events, sent, join };
}

describe('joining a voice channel', () => {
  test('the joiner gets the peers already there; every member of the server learns who joined', () => {
    const r = room();
    const alice = link('1');
    const bob = link('2');
    r.join(alice);
    expect(alice.last('VOICE_EXISTING_PEERS')).toEqual({ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: [] });
    r.join(bob);
    expect(bob.last('VOICE_EXISTING_PEERS')!.peers).toEqual([
      { user_id: '1', username: 'alice', avatar: null, discriminator: expect.any(String), muted: false, video: false, screen: false },
    ]);
    const joined = r.sent('VOICE_USER_JOINED');
    expect(joined.map((e) => e.user_id)).toEqual(['1', '2']);
    expect(joined[1]).toMatchObject({ channel_id: '10', username: 'bob', to: expect.arrayContaining(['1', '2', '3']) });
    expect(voiceSnapshot(r.state)['10']!.map((p) => p.username)).toEqual(['alice', 'bob']);
  });

  test.each([
    ['a text channel', '7', 'not_voice'],
    ['an unknown channel', '999', 'not_found'],
  ])('refuses %s', (_label, channel, reason) => {
    const r = room();
    const alice = link('1');
    r.join(alice, channel);
    expect(alice.last('VOICE_JOIN_ERROR')).toMatchObject({ reason });
    expect(voiceSnapshot(r.state)).toEqual({});
  });

  test('a user outside the server cannot join nor learn who is there', () => {
    const r = room();
    r.join(link('1'));
    const dave = addUser(r.state, { username: 'dave', email: 'dave@x.test', password: 'pw-dave-123' });
    const d = link(dave.id);
    r.join(d);
    voiceGreeting(r.state, d);
    expect(d.got.map((e) => e.type)).toEqual(['VOICE_JOIN_ERROR']);
    expect(r.sent('VOICE_USER_JOINED').every((e) => !(e.to as string[]).includes(dave.id))).toBe(true);
  });

  test('without CONNECT_VOICE the join is refused', () => {
    const r = room();
    const everyone = [...r.state.community.roles.values()].find((x) => x.is_everyone && x.server_id === '1')!;
    everyone.permissions -= 2 ** 38;
    const carol = link('3');
    r.join(carol);
    expect(carol.last('VOICE_JOIN_ERROR')).toMatchObject({ reason: 'forbidden' });
  });

  test('a full channel refuses with the count and the limit; the ones inside may rejoin', () => {
    const r = room();
    r.state.community.channels.get('10')!.user_limit = 2;
    const alice = link('1');
    r.join(alice);
    r.join(link('2'));
    const carol = link('3');
    r.join(carol);
    expect(carol.last('VOICE_JOIN_ERROR')).toEqual({ type: 'VOICE_JOIN_ERROR', channel_id: '10', reason: 'channel_full', current: 2, limit: 2 });
    r.join(alice);
    expect(alice.got.filter((e) => e.type === 'VOICE_JOIN_ERROR')).toEqual([]);
  });

  test.each([
    [undefined, 'wrong_password'],
    ['mauvais', 'wrong_password'],
    ['secret', null],
  ])('password %j: %s', (password, reason) => {
    const r = room();
    r.state.community.channels.get('10')!.voice_password_hash = hashPassword('secret');
    const bob = link('2');
    r.join(bob, '10', password);
    if (reason) expect(bob.last('VOICE_JOIN_ERROR')).toMatchObject({ reason });
    else expect(bob.last('VOICE_EXISTING_PEERS')).toBeTruthy();
  });

  test('an auto-create channel makes a temporary sub-channel and redirects; it goes when its last participant leaves', () => {
    const r = room();
    const hub = addChannel(r.state, { server_id: '1', name: 'Créer un salon', type: 'voice', is_auto_create: true, auto_create_name: 'Salon de {username}' });
    const bob = link('2');
    r.join(bob, hub.id);
    const redirect = bob.last('VOICE_REDIRECT')!;
    const sub = r.state.community.channels.get(String(redirect.channel_id))!;
    expect(sub).toMatchObject({ name: 'Salon de bob', is_temporary: true, type: 'voice' });
    expect(voiceSnapshot(r.state)).toEqual({});
    r.join(bob, sub.id);
    voiceFrame(r.state, bob, { type: 'VOICE_LEAVE', channel_id: sub.id });
    expect(r.state.community.channels.has(sub.id)).toBe(false);
    expect(r.sent('CHANNEL_DELETE')).toEqual([expect.objectContaining({ channel_id: sub.id })]);
  });

  test('joining another channel leaves the first', () => {
    const r = room();
    const other = addChannel(r.state, { server_id: '1', name: 'Autre', type: 'video' });
    const bob = link('2');
    r.join(bob);
    r.join(bob, other.id);
    expect(r.sent('VOICE_USER_LEFT')).toEqual([expect.objectContaining({ channel_id: '10', user_id: '2' })]);
    expect(Object.keys(voiceSnapshot(r.state))).toEqual([other.id]);
  });
});

describe('state, streams and leaving', () => {
  test('VOICE_STATE updates the flags; sharing the screen starts and ends a live stream', () => {
    const r = room();
    const bob = link('2');
    r.join(bob);
    voiceFrame(r.state, bob, { type: 'VOICE_STATE', channel_id: '10', muted: true, deafened: false, video: true, screen: true });
    voiceFrame(r.state, bob, { type: 'VOICE_STATE', channel_id: '10', muted: true, deafened: false, video: true, screen: false });
    expect(r.sent('VOICE_STATE_UPDATE').at(-1)).toMatchObject({ channel_id: '10', user_id: '2', muted: true, video: true, screen: false, priority_speaker: false });
    expect(r.sent('STREAM_START')).toEqual([expect.objectContaining({ user_id: '2', username: 'bob', channel_id: '10' })]);
    expect(r.sent('STREAM_END')).toEqual([expect.objectContaining({ user_id: '2' })]);
  });

  test('a state for another channel than the one joined is ignored', () => {
    const r = room();
    const bob = link('2');
    r.join(bob);
    voiceFrame(r.state, bob, { type: 'VOICE_STATE', channel_id: '11', muted: true });
    expect(r.sent('VOICE_STATE_UPDATE')).toEqual([]);
  });

  test.each([
    ['the owner (every right, no explicit grant)', '1', false, false],
    ['a role granting PRIORITY_SPEAKER', '2', true, true],
    ['an administrator role without the grant', '2', false, true],
  ])('priority speaker for %s', (_label, userId, grant, viaRole) => {
    const r = room();
    const mod = r.state.community.roles.get('3')!;
    if (viaRole) mod.permissions = grant ? 2 ** 42 : 1;
    const l = link(userId);
    r.join(l);
    voiceFrame(r.state, l, { type: 'VOICE_STATE', channel_id: '10', muted: false });
    expect(r.sent('VOICE_STATE_UPDATE').at(-1)!.priority_speaker).toBe(grant);
  });

  test('a closed connection leaves, ending its live stream; a closed other connection of the same user does not', () => {
    const r = room();
    const bob = link('2');
    const bobElsewhere = link('2');
    r.join(bob);
    voiceFrame(r.state, bob, { type: 'VOICE_STATE', channel_id: '10', screen: true });
    voiceClosed(r.state, bobElsewhere);
    expect(voiceSnapshot(r.state)['10']).toHaveLength(1);
    voiceClosed(r.state, bob);
    expect(voiceSnapshot(r.state)).toEqual({});
    expect(r.sent('STREAM_END')).toHaveLength(1);
    expect(r.sent('VOICE_USER_LEFT')).toEqual([expect.objectContaining({ user_id: '2', channel_id: '10' })]);
  });

  test('a new connection is told who is in each voice channel it can see', () => {
    const r = room();
    r.join(link('1'));
    const carol = link('3');
    voiceGreeting(r.state, carol);
    expect(carol.got).toEqual([{ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: [expect.objectContaining({ user_id: '1' })] }]);
  });
});

describe('signalling', () => {
  const payload = { type: 'offer', data: { type: 'offer', sdp: 'v=0' } };

  test('goes to the named participant of the same channel, with the sender as the service knows it', () => {
    const r = room();
    const alice = link('1');
    const bob = link('2');
    r.join(alice);
    r.join(bob);
    expect(voiceFrame(r.state, bob, { type: 'VOICE_SIGNAL', to: '1', from: '3', payload })).toBe(true);
    expect(alice.last('VOICE_SIGNAL')).toEqual({ type: 'VOICE_SIGNAL', from: '2', payload });
  });

  test.each([
    ['to a user in another channel', true, '3'],
    ['from a user in no channel', false, '1'],
    ['to oneself', true, '2'],
  ])('is not relayed %s', (_label, bobJoins, to) => {
    const r = room();
    const other = addChannel(r.state, { server_id: '1', name: 'Autre', type: 'voice' });
    const alice = link('1');
    const bob = link('2');
    const carol = link('3');
    r.join(alice);
    r.join(carol, other.id);
    if (bobJoins) r.join(bob);
    voiceFrame(r.state, bob, { type: 'VOICE_SIGNAL', to, payload });
    expect([alice, bob, carol].flatMap((l) => l.got).filter((e) => e.type === 'VOICE_SIGNAL')).toEqual([]);
  });
  test.each([
    ['removed from the server', (r: ReturnType<typeof room>) => r.state.community.members.get('1')!.delete('2')],
    ['denied CONNECT_VOICE', (r: ReturnType<typeof room>) => r.state.community.overrides.set('10', new Map([['2', { target_id: '2', target_type: 'member' as const, allow: 0, deny: 2 ** 38 }]]))],
    ['denied the view of the channel', (r: ReturnType<typeof room>) => r.state.community.overrides.set('10', new Map([['2', { target_id: '2', target_type: 'member' as const, allow: 0, deny: 2 ** 18 }]]))],
  ])('the right is checked at every frame: a participant since %s is taken out by his next one', (_how, change) => {
    const r = room();
    const alice = link('1');
    const bob = link('2');
    r.join(alice);
    r.join(bob);
    change(r);
    expect(voiceFrame(r.state, bob, { type: 'VOICE_SIGNAL', to: '1', payload })).toBe(false);
    expect(alice.got.filter((e) => e.type === 'VOICE_SIGNAL')).toEqual([]);
    expect(voiceSnapshot(r.state)['10']!.map((p) => p.user_id)).toEqual(['1']);
    expect(r.sent('VOICE_USER_LEFT')).toEqual([expect.objectContaining({ user_id: '2', channel_id: '10', to: expect.arrayContaining(['1', '2']) })]);
  });
});
