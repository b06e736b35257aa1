import { describe, expect, test } from 'vitest';
import { addChannel } from '../../src/domain/community.js';
import { demoState } from '../../src/domain/demo.js';
import type { GatewayEvent } from '../../src/domain/events.js';
import { voiceClosed, voiceFrame, type VoiceLink } from '../../src/domain/voice.js';
import { MAX_STROKE_POINTS, checkStroke, roomClosed, roomFrame } from '../../src/domain/voiceRoom.js';

// alice (1) owns Quillnest Café, bob (2) and carol (3) are members; `Salon vocal` is channel 10.
let serial = 0;
type Probe = VoiceLink & { got: GatewayEvent[]; of: (type: string) => GatewayEvent[] };
function link(userId: string): Probe {
  const got: GatewayEvent[] = [];
  return { serial: ++serial, userId, send: (e) => got.push(e), got, of: (type) => got.filter((e) => e.type === type) };
}

function room() {
  const state = demoState();
  const alice = link('1');
  const bob = link('2');
  const carol = link('3');
  for (const l of [alice, bob, carol]) voiceFrame(state, l, { type: 'VOICE_JOIN', channel_id: '10' });
  const frame = (l: VoiceLink, msg: Record<string, unknown>) => roomFrame(state, l, msg);
  return { state, alice, bob, carol, frame };
}

describe('hands, reactions and sounds in a voice room', () => {
  test('a raised hand reaches everyone in the room with the name the service knows, never those outside', () => {
    const r = room();
    const outsider = link('1'); // another window of alice, not the one in the room
    r.frame(r.bob, { type: 'HAND_RAISE', channel_id: '10', user_id: '1', username: 'usurper', raised: true });
    const expected = { type: 'HAND_RAISE', channel_id: '10', user_id: '2', username: 'bob', raised: true };
    for (const l of [r.alice, r.bob, r.carol]) expect(l.of('HAND_RAISE')).toEqual([expected]);
    r.frame(outsider, { type: 'HAND_RAISE', channel_id: '10', raised: true });
    expect(r.alice.of('HAND_RAISE')).toHaveLength(1);
  });

  test.each([
    ['one of the eight', '🎉', 1],
    ['any other emoji', '💩', 0],
    ['a long text', '👍'.repeat(50), 0],
  ])('a reaction with %s is relayed %i time(s)', (_label, emoji, n) => {
    const r = room();
    r.frame(r.alice, { type: 'VOICE_REACTION', channel_id: '10', emoji });
    expect(r.carol.of('VOICE_REACTION')).toHaveLength(n);
    expect(r.alice.of('VOICE_REACTION')).toHaveLength(n);
  });

  test('a soundboard play reaches the sender too, and only for a sound of this server', () => {
    const r = room();
    r.state.voice.sounds.set('1', [{ id: 's1', name: 'bip', emoji: null, url: '/uploads/s1/sound.mp3', duration: null, created_by: '1' }]);
    r.frame(r.bob, { type: 'SOUNDBOARD_PLAY', channel_id: '10', sound_id: 's1' });
    r.frame(r.bob, { type: 'SOUNDBOARD_PLAY', channel_id: '10', sound_id: 'nope' });
    for (const l of [r.alice, r.bob, r.carol]) expect(l.of('SOUNDBOARD_PLAY')).toEqual([{ type: 'SOUNDBOARD_PLAY', channel_id: '10', user_id: '2', sound_id: 's1' }]);
  });
});

describe('whiteboard', () => {
  const ok = { tool: 'rect', color: '#ffffff', size: 3, points: [{ x: 1900, y: 1000 }, { x: 10, y: 20 }] };
  test.each([
    ['a good stroke', ok, true],
    ['an unknown tool', { ...ok, tool: 'spray' }, false],
    ['size 0', { ...ok, size: 0 }, false],
    ['size 21', { ...ok, size: 21 }, false],
    ['size 20', { ...ok, size: 20 }, true],
    ['an infinite point', { ...ok, points: [{ x: Infinity, y: 1 }] }, false],
    ['a point as text', { ...ok, points: [{ x: '1', y: 1 }] }, false],
    ['no points', { ...ok, points: [] }, false],
    ['the most points', { ...ok, tool: 'pen', points: Array.from({ length: MAX_STROKE_POINTS }, (_, i) => ({ x: i, y: i })) }, true],
    ['one point too many', { ...ok, tool: 'pen', points: Array.from({ length: MAX_STROKE_POINTS + 1 }, (_, i) => ({ x: i, y: i })) }, false],
    ['no colour', { ...ok, color: '' }, false],
  ])('%s: accepted %s', (_label, stroke, accepted) => {
    expect(checkStroke(stroke) !== null).toBe(accepted);
  });

  test('strokes and clears go to the others in the room, not back to the drawer; a bad stroke goes nowhere', () => {
    const r = room();
    r.frame(r.alice, { type: 'WHITEBOARD_DRAW', channel_id: '10', ...ok, extra: 'dropped' });
    r.frame(r.alice, { type: 'WHITEBOARD_DRAW', channel_id: '10', ...ok, size: 99 });
    r.frame(r.alice, { type: 'WHITEBOARD_CLEAR', channel_id: '10' });
    expect(r.alice.got.filter((e) => String(e.type).startsWith('WHITEBOARD'))).toEqual([]);
    for (const l of [r.bob, r.carol]) {
      expect(l.of('WHITEBOARD_DRAW')).toEqual([{ type: 'WHITEBOARD_DRAW', channel_id: '10', user_id: '1', ...ok }]);
      expect(l.of('WHITEBOARD_CLEAR')).toHaveLength(1);
    }
  });
});

describe('stage', () => {
  function stage() {
    const state = demoState();
    const ch = addChannel(state, { server_id: '1', name: 'Scène', type: 'stage', category_id: null });
    const alice = link('1');
    const carol = link('3');
    const frame = (l: VoiceLink, msg: Record<string, unknown>) => roomFrame(state, l, { channel_id: ch.id, ...msg });
    frame(alice, { type: 'STAGE_JOIN' });
    frame(carol, { type: 'STAGE_JOIN' });
    voiceFrame(state, carol, { type: 'VOICE_JOIN', channel_id: ch.id });
    return { state, ch, alice, carol, frame };
  }

  test('the joiner gets the current state; a request raises a hand, the invitation makes a speaker and lowers it', () => {
    const s = stage();
    expect(s.carol.of('STAGE_STATE')).toEqual([{ type: 'STAGE_STATE', channel_id: s.ch.id, speakers: [], hand_raises: [] }]);
    s.frame(s.carol, { type: 'STAGE_REQUEST_SPEAK' });
    expect(s.alice.of('STAGE_HAND_RAISE').at(-1)).toMatchObject({ user_id: '3', username: 'carol', raised: true });
    s.frame(s.alice, { type: 'STAGE_INVITE_SPEAK', target_user_id: '3' });
    for (const l of [s.alice, s.carol]) {
      expect(l.of('STAGE_HAND_RAISE').at(-1)).toMatchObject({ user_id: '3', raised: false });
      expect(l.of('STAGE_SPEAKER_ADD')).toEqual([{ type: 'STAGE_SPEAKER_ADD', channel_id: s.ch.id, user_id: '3', username: 'carol', avatar: null }]);
    }
    const late = link('2');
    s.frame(late, { type: 'STAGE_JOIN' });
    expect(late.of('STAGE_STATE')[0]).toMatchObject({ speakers: [{ user_id: '3' }], hand_raises: [] });
  });

  test('a member without channel management can neither promote himself nor demote another', () => {
    const s = stage();
    s.frame(s.carol, { type: 'STAGE_INVITE_SPEAK', target_user_id: '3' });
    expect(s.alice.of('STAGE_SPEAKER_ADD')).toEqual([]);
    s.frame(s.alice, { type: 'STAGE_INVITE_SPEAK', target_user_id: '1' });
    s.frame(s.carol, { type: 'STAGE_LEAVE_SPEAKER', target_user_id: '1' });
    expect(s.alice.of('STAGE_SPEAKER_REMOVE')).toEqual([]);
    s.frame(s.alice, { type: 'STAGE_LEAVE_SPEAKER' });
    expect(s.carol.of('STAGE_SPEAKER_REMOVE')).toEqual([{ type: 'STAGE_SPEAKER_REMOVE', channel_id: s.ch.id, user_id: '1' }]);
  });

  test('a moderator demotes a speaker; lowering an unraised hand says nothing', () => {
    const s = stage();
    s.frame(s.alice, { type: 'STAGE_INVITE_SPEAK', target_user_id: '3' });
    s.frame(s.alice, { type: 'STAGE_LEAVE_SPEAKER', target_user_id: '3' });
    expect(s.carol.of('STAGE_SPEAKER_REMOVE')).toHaveLength(1);
    const before = s.alice.of('STAGE_HAND_RAISE').length;
    s.frame(s.carol, { type: 'STAGE_HAND_RAISE', raised: false });
    expect(s.alice.of('STAGE_HAND_RAISE')).toHaveLength(before);
  });

  test('someone who is not in the audience cannot be invited; a closed connection leaves the speakers', () => {
    const s = stage();
    s.frame(s.alice, { type: 'STAGE_INVITE_SPEAK', target_user_id: '2' });
    expect(s.alice.of('STAGE_SPEAKER_ADD')).toEqual([]);
    s.frame(s.alice, { type: 'STAGE_INVITE_SPEAK', target_user_id: '3' });
    voiceClosed(s.state, s.carol);
    roomClosed(s.state, s.carol);
    expect(s.alice.of('STAGE_SPEAKER_REMOVE')).toEqual([{ type: 'STAGE_SPEAKER_REMOVE', channel_id: s.ch.id, user_id: '3' }]);
  });

  test('stage frames for a voice channel are ignored', () => {
    const state = demoState();
    const alice = link('1');
    roomFrame(state, alice, { type: 'STAGE_JOIN', channel_id: '10' });
    expect(alice.got).toEqual([]);
  });
});
