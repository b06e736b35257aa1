export interface StageUser {
  user_id: string;
  username: string;
  avatar: string | null;
}

export interface StageHand extends StageUser {
  raised: boolean;
}

export interface StageView {
  speakers: StageUser[];
  hands: StageHand[];
  isSpeaker: boolean;
  handRaised: boolean;
  requestPending: boolean;
}

export const EMPTY_STAGE: StageView = { speakers: [], hands: [], isSpeaker: false, handRaised: false, requestPending: false };

/** What the view must do besides showing the new state. */
export type StageEffect = { rejoin: 'speaker' | 'listener' } | { toast: string } | null;

const id = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
function user(m: Record<string, unknown>): StageUser {
  return { user_id: id(m.user_id), username: typeof m.username === 'string' ? m.username : id(m.user_id), avatar: typeof m.avatar === 'string' ? m.avatar : null };
}
const users = (v: unknown) => (Array.isArray(v) ? v.filter((x) => x && typeof x === 'object').map((x) => user(x as Record<string, unknown>)).filter((u) => u.user_id) : []);

/** Applies one received stage event for the shown channel; events for another channel change nothing. */
export function applyStage(state: StageView, m: Record<string, unknown>, channelId: string, meId: string): { state: StageView; effect: StageEffect } {
  const same = { state, effect: null };
  const target = m.channel_id === undefined || m.channel_id === null ? channelId : id(m.channel_id);
  if (target !== channelId) return same;
  switch (m.type) {
    case 'STAGE_STATE': {
      const speakers = users(m.speakers);
      const hands = (Array.isArray(m.hand_raises) ? m.hand_raises : [])
        .filter((h): h is Record<string, unknown> => !!h && typeof h === 'object')
        .map((h) => ({ ...user(h), raised: h.raised !== false }))
        .filter((h) => h.user_id && h.raised);
      return { state: { ...state, speakers, hands, isSpeaker: speakers.some((s) => s.user_id === meId) }, effect: null };
    }
    case 'STAGE_SPEAKER_ADD': {
      const u = user(m);
      if (!u.user_id) return same;
      const speakers = state.speakers.some((s) => s.user_id === u.user_id) ? state.speakers : [...state.speakers, u];
      const hands = state.hands.filter((h) => h.user_id !== u.user_id);
      if (u.user_id !== meId) return { state: { ...state, speakers, hands }, effect: null };
      return { state: { ...state, speakers, hands, isSpeaker: true, handRaised: false, requestPending: false }, effect: state.isSpeaker ? null : { rejoin: 'speaker' } };
    }
    case 'STAGE_SPEAKER_REMOVE': {
      const uid = id(m.user_id);
      const speakers = state.speakers.filter((s) => s.user_id !== uid);
      if (uid !== meId) return { state: { ...state, speakers }, effect: null };
      return { state: { ...state, speakers, isSpeaker: false }, effect: state.isSpeaker ? { rejoin: 'listener' } : null };
    }
    case 'STAGE_HAND_RAISE': {
      const u = user(m);
      if (!u.user_id) return same;
      const raised = m.raised === true;
      const rest = state.hands.filter((h) => h.user_id !== u.user_id);
      const hands = raised ? [...rest, { ...u, raised }] : rest;
      const mine = u.user_id === meId;
      const next = { ...state, hands, ...(mine ? { handRaised: raised, requestPending: raised && state.requestPending } : {}) };
      return { state: next, effect: raised && !mine ? { toast: `✋ ${u.username} demande à parler` } : null };
    }
    default:
      return same;
  }
}
