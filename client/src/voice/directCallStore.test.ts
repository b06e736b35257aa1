import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { FakePeerConnection, FakeStream, FakeTrack } from './fakeMedia';
import { forgetIceConfig } from './mesh';
import { setPeerConnectionFactory } from './rtc';
import { setVoiceDeps } from './voiceDeps';
import { ACCEPT_FAILED_TEXT, CAPTURE_ERROR, NO_CAMERA_TEXT, callNotices, resetDirectCall, useDirectCallStore } from './directCallStore';

const sent: GatewayMessage[] = [];
const notices: unknown[][] = [];
const restores: (() => void)[] = [];
let gum: ReturnType<typeof vi.fn>;
let off: () => void;
const store = () => useDirectCallStore.getState();
const ofType = (type: string) => sent.filter((m) => m.type === type);
const pc = () => FakePeerConnection.all.at(-1)!;
function receive(msg: GatewayMessage) {
  for (const h of useGatewayStore.getState().handlers.get(msg.type) ?? []) h(msg);
}
const settle = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

beforeEach(() => {
  vi.useFakeTimers();
  sent.length = 0;
  notices.length = 0;
  FakePeerConnection.all = [];
  forgetIceConfig();
  gum = vi.fn(async (c: MediaStreamConstraints) => new FakeStream(c.video ? [new FakeTrack('audio'), new FakeTrack('video')] : [new FakeTrack('audio')]));
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
  const saved = { ...callNotices };
  callNotices.plain = (...a) => void notices.push(['plain', ...a]);
  callNotices.error = (...a) => void notices.push(['error', ...a]);
  restores.push(
    () => Object.assign(callNotices, saved),
    setPeerConnectionFactory((config) => new FakePeerConnection(config) as unknown as RTCPeerConnection),
    setVoiceDeps({
      getUserMedia: gum as never,
      fetchIceConfig: async () => ({ ice_servers: [] }),
      newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
    }),
  );
  off = store().initGlobalListeners();
});

afterEach(() => {
  resetDirectCall();
  off();
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

async function calling(type: 'voice' | 'video' = 'voice') {
  await store().startCall('d1', '2', type);
  await settle();
}

describe('placing a call', () => {
  test('captures without constraints, rings, and offers once accepted; the answer connects', async () => {
    await calling('video');
    expect(gum).toHaveBeenCalledWith({ audio: true, video: true });
    expect(ofType('DM_CALL_INIT')).toEqual([{ type: 'DM_CALL_INIT', to: '2', dm_id: 'd1', call_type: 'video' }]);
    expect(store()).toMatchObject({ callState: 'calling', dmId: 'd1', partnerId: '2', callType: 'video' });
    receive({ type: 'DM_CALL_ACCEPTED', dm_id: 'other' });
    expect(store().callState).toBe('calling');
    receive({ type: 'DM_CALL_ACCEPTED', dm_id: 'd1' });
    await settle();
    expect(store().callState).toBe('ringing');
    expect(ofType('VOICE_SIGNAL')).toEqual([{ type: 'VOICE_SIGNAL', to: '2', payload: { type: 'offer', sdp: { type: 'offer', sdp: 'offre 1' } } }]);
    receive({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'answer', sdp: { type: 'answer', sdp: 'réponse' } } });
    await settle();
    expect(pc().remoteDescription).toEqual({ type: 'answer', sdp: 'réponse' });
    vi.setSystemTime(1_000_000);
    pc().to('connected');
    expect(store()).toMatchObject({ callState: 'connected', connectedAt: 1_000_000 });
    // ringing was over: the 45 s timer no longer fires
    vi.advanceTimersByTime(60_000);
    expect(ofType('DM_CALL_HANGUP')).toEqual([]);
  });

  test('unanswered for 45 s: hangs up by itself with the toast, tracks stopped', async () => {
    await calling('video');
    const tracks = store().localStream!.getTracks() as unknown as FakeTrack[];
    vi.advanceTimersByTime(44_999);
    expect(store().callState).toBe('calling');
    vi.advanceTimersByTime(1);
    expect(ofType('DM_CALL_HANGUP')).toEqual([{ type: 'DM_CALL_HANGUP', to: '2', dm_id: 'd1' }]);
    expect(notices).toEqual([['plain', 'Appel vidéo — sans réponse', { icon: '📵', duration: 5000 }]]);
    expect(store()).toMatchObject({ callState: 'idle', dmId: null, localStream: null });
    expect(tracks.every((t) => t.stopped)).toBe(true);
    expect(pc().closed).toBe(true);
  });

  test('a video call without a camera goes on in audio, with a video section still offered', async () => {
    gum.mockImplementation(async (c: MediaStreamConstraints) => {
      if (c.video) throw new Error('pas de caméra');
      return new FakeStream([new FakeTrack('audio')]);
    });
    await calling('video');
    expect(notices).toEqual([['plain', NO_CAMERA_TEXT, { icon: '🎤', duration: 4000 }]]);
    expect(store().callState).toBe('calling');
    expect(pc().transceivers.map((t) => [t.receiver.track.kind, t.direction])).toEqual([
      ['audio', 'sendrecv'],
      ['video', 'recvonly'],
    ]);
  });

  test('without a microphone the start rejects and nothing is sent', async () => {
    gum.mockRejectedValue(new Error('refusé'));
    await expect(store().startCall('d1', '2', 'voice')).rejects.toThrow(CAPTURE_ERROR);
    expect(sent).toEqual([]);
    expect(store().callState).toBe('idle');
    // and a new attempt is possible
    gum.mockResolvedValue(new FakeStream([new FakeTrack('audio')]));
    await calling();
    expect(ofType('DM_CALL_INIT')).toHaveLength(1);
  });

  test.each([
    ['DM_CALL_ERROR without dm_id', { type: 'DM_CALL_ERROR', reason: 'offline' }, true],
    ['DM_CALL_ERROR for this call', { type: 'DM_CALL_ERROR', dm_id: 'd1', reason: 'rate_limited' }, true],
    ['DM_CALL_ERROR for another conversation', { type: 'DM_CALL_ERROR', dm_id: 'd7', reason: 'offline' }, false],
    ['DM_CALL_DECLINED', { type: 'DM_CALL_DECLINED', dm_id: 'd1' }, true],
    ['DM_CALL_ENDED for another conversation', { type: 'DM_CALL_ENDED', dm_id: 'd7' }, false],
  ])('%s ends the call: %s', async (_label, msg, ends) => {
    await calling();
    receive(msg);
    expect(store().callState).toBe(ends ? 'idle' : 'calling');
  });
});

describe('answering', () => {
  test('an early candidate waits for the offer, then the answer goes back to the caller', async () => {
    await store().acceptCall('d1', '2', 'voice');
    await settle();
    expect(ofType('DM_CALL_ACCEPT')).toEqual([{ type: 'DM_CALL_ACCEPT', to: '2', dm_id: 'd1' }]);
    expect(store().callState).toBe('ringing');
    receive({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'ice', candidate: { candidate: 'tôt' } } });
    // a voice-channel signal and one from a stranger are not the call's
    receive({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'offer', data: { type: 'offer', sdp: 'salon' } } });
    receive({ type: 'VOICE_SIGNAL', from: '9', payload: { type: 'offer', sdp: { type: 'offer', sdp: 'intrus' } } });
    await settle();
    expect(pc().candidates).toEqual([]);
    expect(pc().remoteDescription).toBeNull();
    receive({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'offer', sdp: { type: 'offer', sdp: 'offre' } } });
    await settle();
    expect(pc().candidates).toEqual([{ candidate: 'tôt' }]);
    expect(ofType('VOICE_SIGNAL').at(-1)).toEqual({ type: 'VOICE_SIGNAL', to: '2', payload: { type: 'answer', sdp: { type: 'answer', sdp: 'réponse' } } });
  });

  test('no microphone: refuses by itself with the toast', async () => {
    gum.mockRejectedValue(new Error('refusé'));
    await store().acceptCall('d1', '2', 'voice');
    await settle();
    expect(ofType('DM_CALL_DECLINE')).toEqual([{ type: 'DM_CALL_DECLINE', to: '2', dm_id: 'd1' }]);
    expect(notices).toEqual([['error', ACCEPT_FAILED_TEXT]]);
    expect(store().callState).toBe('idle');
  });

  test('accepting while another call is being set up does nothing', async () => {
    await calling();
    await store().acceptCall('d5', '3', 'voice');
    await settle();
    expect(ofType('DM_CALL_ACCEPT')).toEqual([]);
    expect(store()).toMatchObject({ dmId: 'd1', callState: 'calling' });
  });
});

describe('a running call', () => {
  async function connected() {
    await calling();
    receive({ type: 'DM_CALL_ACCEPTED', dm_id: 'd1' });
    await settle();
    pc().to('connected');
  }

  test('lost for 4 s it ends; back in time it stays', async () => {
    await connected();
    pc().to('disconnected');
    vi.advanceTimersByTime(3_000);
    pc().to('connected');
    vi.advanceTimersByTime(5_000);
    expect(store().callState).toBe('connected');
    pc().to('disconnected');
    vi.advanceTimersByTime(4_000);
    expect(store().callState).toBe('idle');
  });

  test('a failure restarts ICE and offers again 2 s later', async () => {
    await connected();
    const conn = pc();
    conn.to('failed');
    expect(conn.restarts).toBe(1);
    vi.advanceTimersByTime(2_000);
    await settle();
    expect(conn.offers.at(-1)).toEqual({ iceRestart: true });
  });

  test('mute and camera flip the first track; hang-up tells the partner and keeps the incoming call', async () => {
    await connected();
    store().setIncomingCall({ fromUserId: '3', fromUsername: 'carol', dmId: 'd3', callType: 'voice' });
    store().toggleMic();
    expect(store().micMuted).toBe(true);
    expect((store().localStream!.getAudioTracks()[0] as unknown as FakeTrack).enabled).toBe(false);
    store().hangup();
    expect(ofType('DM_CALL_HANGUP')).toEqual([{ type: 'DM_CALL_HANGUP', to: '2', dm_id: 'd1' }]);
    expect(store()).toMatchObject({ callState: 'idle', micMuted: false, incomingCall: { fromUsername: 'carol' } });
  });
});

test('the incoming call goes away by itself after 50 s', () => {
  store().setIncomingCall({ fromUserId: '2', fromUsername: 'bob', dmId: 'd1', callType: 'video' });
  vi.advanceTimersByTime(49_999);
  expect(store().incomingCall).not.toBeNull();
  vi.advanceTimersByTime(1);
  expect(store().incomingCall).toBeNull();
});
