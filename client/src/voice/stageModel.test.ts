import { describe, expect, test } from 'vitest';
import { EMPTY_STAGE, applyStage, type StageView } from './stageModel';

const ME = '2';
const run = (state: StageView, m: Record<string, unknown>) => applyStage(state, m, '20', ME);

describe('stage events', () => {
  test('the state replaces both lists and tells whether I speak', () => {
    const r = run(EMPTY_STAGE, {
      type: 'STAGE_STATE',
      channel_id: '20',
      speakers: [{ user_id: '2', username: 'bob', avatar: null }],
      hand_raises: [{ user_id: '3', username: 'carol', avatar: null, raised: true }, { user_id: '4', username: 'dave', raised: false }],
    });
    expect(r.state).toMatchObject({ isSpeaker: true, speakers: [{ user_id: '2' }], hands: [{ user_id: '3' }] });
  });

  test.each([
    ['with my channel id', { channel_id: '20' }, true],
    ['without a channel id', {}, true],
    ['for another channel', { channel_id: '21' }, false],
  ])('a promotion %s applies: %s', (_label, extra, applies) => {
    const before = { ...EMPTY_STAGE, handRaised: true, requestPending: true };
    const r = run(before, { type: 'STAGE_SPEAKER_ADD', user_id: ME, username: 'bob', ...extra });
    if (applies) {
      expect(r.state).toMatchObject({ isSpeaker: true, handRaised: false, requestPending: false });
      expect(r.effect).toEqual({ rejoin: 'speaker' });
    } else {
      expect(r).toEqual({ state: before, effect: null });
    }
  });

  test('demotion re-joins listen-only; another user’s changes only the list', () => {
    const speaking = { ...EMPTY_STAGE, isSpeaker: true, speakers: [{ user_id: ME, username: 'bob', avatar: null }, { user_id: '1', username: 'alice', avatar: null }] };
    expect(run(speaking, { type: 'STAGE_SPEAKER_REMOVE', user_id: '1' })).toMatchObject({ state: { isSpeaker: true }, effect: null });
    const r = run(speaking, { type: 'STAGE_SPEAKER_REMOVE', user_id: ME });
    expect(r.effect).toEqual({ rejoin: 'listener' });
    expect(r.state.speakers.map((s) => s.user_id)).toEqual(['1']);
  });

  test('a raised hand toasts for others only; lowering removes it silently and clears my request', () => {
    expect(run(EMPTY_STAGE, { type: 'STAGE_HAND_RAISE', user_id: '3', username: 'carol', raised: true }).effect).toEqual({ toast: '✋ carol demande à parler' });
    const mine = run({ ...EMPTY_STAGE, requestPending: true }, { type: 'STAGE_HAND_RAISE', user_id: ME, username: 'bob', raised: true });
    expect(mine).toMatchObject({ effect: null, state: { handRaised: true, requestPending: true } });
    const lowered = run(mine.state, { type: 'STAGE_HAND_RAISE', user_id: ME, username: 'bob', raised: false });
    expect(lowered).toMatchObject({ effect: null, state: { handRaised: false, requestPending: false, hands: [] } });
  });
});
