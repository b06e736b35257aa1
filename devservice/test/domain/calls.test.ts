import { describe, expect, test } from 'vitest';
import { CALLS_PER_MINUTE, callFrame, callsClosed, type CallEnv } from '../../src/domain/calls.js';
import { demoState } from '../../src/domain/demo.js';
import { dmBetween } from '../../src/domain/dms.js';
import type { GatewayEvent } from '../../src/domain/events.js';
import { callsOf } from '../../src/domain/friends.js';
import type { VoiceLink } from '../../src/domain/voice.js';
import { recordEvents } from '../helpers.js';

let serial = 0;
type Probe = VoiceLink & { got: GatewayEvent[] };
function link(userId: string): Probe {
  const got: GatewayEvent[] = [];
  return { serial: ++serial, userId, send: (e) => got.push(e), got };
}

function setup() {
  const state = demoState();
  const events = recordEvents();
  let now = Date.parse('2026-03-01T10:00:00Z');
  const offline = new Set<string>();
  const env: CallEnv = { online: (id) => !offline.has(id), now: () => now };
  const dm = dmBetween(state, '1', '2')!;
  const alice = link('1');
  const bob = link('2');
  const frame = (l: VoiceLink, msg: Record<string, unknown>) => callFrame(state, l, { dm_id: dm.id, ...msg }, env);
  const to = (userId: string) => events.filter((d) => d.to === 'users' && d.userIds.includes(userId)).map((d) => d.event);
  const history = (userId: string) => callsOf(state, userId);
  return { state, env, dm, alice, bob, frame, to, history, offline, advance: (ms: number) => (now += ms) };
}

describe('direct calls', () => {
  test('a call rings, is accepted, relays the negotiation both ways, and ends in the log with its duration', () => {
    const s = setup();
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2', call_type: 'video' });
    expect(s.to('2')).toEqual([{ type: 'DM_CALL_INCOMING', from: '1', from_username: 'alice', dm_id: s.dm.id, call_type: 'video' }]);
    // nothing is relayed before the answer
    expect(s.frame(s.alice, { type: 'VOICE_SIGNAL', to: '2', payload: { type: 'offer' } })).toBe(false);
    s.frame(s.bob, { type: 'DM_CALL_ACCEPT', to: '1' });
    expect(s.alice.got).toEqual([{ type: 'DM_CALL_ACCEPTED', dm_id: s.dm.id }]);
    s.frame(s.alice, { type: 'VOICE_SIGNAL', to: '2', payload: { type: 'offer', sdp: { type: 'offer', sdp: 'v=0' } } });
    s.frame(s.bob, { type: 'VOICE_SIGNAL', to: '1', payload: { type: 'ice', candidate: { candidate: 'c' } } });
    expect(s.bob.got.at(-1)).toEqual({ type: 'VOICE_SIGNAL', from: '1', payload: { type: 'offer', sdp: { type: 'offer', sdp: 'v=0' } } });
    expect(s.alice.got.at(-1)).toMatchObject({ type: 'VOICE_SIGNAL', from: '2' });
    expect(s.history('2')[0]).toMatchObject({ status: 'active' });
    s.advance(75_400);
    s.frame(s.bob, { type: 'DM_CALL_HANGUP', to: '1' });
    expect(s.alice.got.at(-1)).toEqual({ type: 'DM_CALL_ENDED', dm_id: s.dm.id });
    expect(s.history('1')[0]).toMatchObject({ status: 'ended', duration_s: 75, caller_id: '1', callee_id: '2', call_type: 'video' });
  });

  test.each([
    ['the caller gives up while it rings', 'DM_CALL_HANGUP', '1', 'missed', 'DM_CALL_ENDED'],
    ['the callee refuses', 'DM_CALL_DECLINE', '2', 'declined', 'DM_CALL_DECLINED'],
  ])('%s: logged as %s, and the other side is told', (_label, type, who, status, told) => {
    const s = setup();
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2', call_type: 'voice' });
    s.frame(who === '1' ? s.alice : s.bob, { type, to: who === '1' ? '2' : '1' });
    const other = who === '1' ? s.to('2') : s.alice.got;
    expect(other.at(-1)).toEqual({ type: told, dm_id: s.dm.id });
    expect(s.history('2')[0]).toMatchObject({ status, duration_s: null });
  });

  test('refusals: offline partner, someone outside the conversation, the sixth call within a minute', () => {
    const s = setup();
    s.offline.add('2');
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    expect(s.alice.got.at(-1)).toEqual({ type: 'DM_CALL_ERROR', dm_id: s.dm.id, reason: 'offline' });
    s.offline.clear();
    const carol = link('3');
    s.frame(carol, { type: 'DM_CALL_INIT', to: '2' });
    expect(carol.got.at(-1)).toMatchObject({ reason: 'not_found' });
    expect(s.to('2')).toEqual([]);
    for (let i = 1; i < CALLS_PER_MINUTE; i += 1) s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    expect(s.alice.got.at(-1)).toMatchObject({ reason: 'rate_limited' });
    s.advance(60_000);
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    expect(s.to('2').at(-1)).toMatchObject({ type: 'DM_CALL_INCOMING' });
  });

  test('a third user cannot answer, hang up or signal into the call', () => {
    const s = setup();
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    const carol = link('3');
    s.frame(carol, { type: 'DM_CALL_ACCEPT', to: '1' });
    s.frame(carol, { type: 'DM_CALL_HANGUP', to: '1' });
    expect(s.alice.got).toEqual([]);
    s.frame(s.bob, { type: 'DM_CALL_ACCEPT', to: '1' });
    expect(callFrame(s.state, carol, { type: 'VOICE_SIGNAL', to: '1', payload: { type: 'offer' } }, s.env)).toBe(false);
  });

  test('a closed gateway ends the call on the other side', () => {
    const s = setup();
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2' });
    s.frame(s.bob, { type: 'DM_CALL_ACCEPT', to: '1' });
    s.advance(3_000);
    callsClosed(s.state, s.bob, s.env);
    expect(s.alice.got.at(-1)).toEqual({ type: 'DM_CALL_ENDED', dm_id: s.dm.id });
    expect(s.history('1')[0]).toMatchObject({ status: 'ended', duration_s: 3 });
    expect(s.state.voice.calls.size).toBe(0);
  });
  test('a block made while a call rings declines it when answered', () => {
    const s = setup();
    s.frame(s.alice, { type: 'DM_CALL_INIT', to: '2', call_type: 'voice' });
    s.state.friends.blocks.add('2:1');
    s.frame(s.bob, { type: 'DM_CALL_ACCEPT', to: '1' });
    expect(s.alice.got).toEqual([{ type: 'DM_CALL_DECLINED', dm_id: s.dm.id }]);
    expect(s.frame(s.alice, { type: 'VOICE_SIGNAL', to: '2', payload: { type: 'offer' } })).toBe(false);
    expect(s.history('1')[0]).toMatchObject({ status: 'declined' });
  });
});
