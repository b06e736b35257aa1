import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { useAuthStore } from '../core/session/authStore';
import { FakeAudioContext, FakePeerConnection, FakeStream, FakeTrack, path } from './fakeMedia';
import { forgetIceConfig } from './mesh';
import { chain } from './noiseChain';
import { setPeerConnectionFactory, WEBRTC_MISSING } from './rtc';
import { bk } from './session';
import { setVoiceDeps } from './voiceDeps';
import { MIC_ERROR, resetVoice, useVoiceStore } from './voiceStore';
import { playbackVolume } from './VoicePlayback';

const sent: GatewayMessage[] = [];
const restores: (() => void)[] = [];
let mic: FakeTrack;
let gum: ReturnType<typeof vi.fn>;
let offGlobal: () => void;

const store = () => useVoiceStore.getState();
const ofType = (type: string) => sent.filter((m) => m.type === type);
function receive(msg: GatewayMessage) {
  for (const h of useGatewayStore.getState().handlers.get(msg.type) ?? []) h(msg);
}
/** Lets promise chains (ICE config, offers, signal queues) run to their end. */
const settle = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const pcOf = (userId: string) => bk.pcs.get(userId) as unknown as FakePeerConnection;

beforeEach(() => {
  vi.useFakeTimers();
  sent.length = 0;
  FakePeerConnection.all = [];
  FakeAudioContext.all = [];
  localStorage.clear();
  forgetIceConfig();
  mic = new FakeTrack('audio', 'micro');
  gum = vi.fn(async (c: MediaStreamConstraints) => new FakeStream(c.video ? [mic, new FakeTrack('video', 'caméra')] : c.audio ? [mic] : [new FakeTrack('video', 'caméra')]));
  useAuthStore.setState({ user: { id: '5', username: 'moi' } });
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
  restores.push(
    setPeerConnectionFactory((config) => new FakePeerConnection(config) as unknown as RTCPeerConnection),
    setVoiceDeps({
      getUserMedia: gum as never,
      getDisplayMedia: vi.fn(async () => new FakeStream([new FakeTrack('video', 'écran'), new FakeTrack('audio', 'son système')])) as never,
      fetchIceConfig: async () => ({ ice_servers: [{ urls: 'turn:relais.test' }] }),
      audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext,
      newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
      gateNode: (ctx) => (ctx as unknown as FakeAudioContext).node('gate') as unknown as AudioNode,
    }),
  );
  offGlobal = store().initGlobalListeners();
});

afterEach(() => {
  resetVoice();
  offGlobal();
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

async function joined(opts: { camera?: boolean; listenOnly?: boolean; peers?: string[]; password?: string } = {}) {
  await store().join('10', '1', opts.camera ?? false, opts.password, 'Salon vocal', opts.listenOnly ?? false);
  if (opts.peers) {
    receive({ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: opts.peers.map((id) => ({ user_id: id, username: `u${id}` })) });
    await settle();
  }
}

describe('joining', () => {
  test('captures the microphone with the processing asked of the browser, sends VOICE_JOIN, then the state 200 ms later', async () => {
    localStorage.setItem('qn_audio_input', 'micro-usb');
    await joined({ password: 'secret' });
    expect(gum).toHaveBeenCalledWith({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true, deviceId: { exact: 'micro-usb' } },
      video: false,
    });
    expect(store()).toMatchObject({ joined: true, channelId: '10', serverId: '1', channelName: 'Salon vocal', muted: false, videoEnabled: false });
    expect(sent).toEqual([{ type: 'VOICE_JOIN', channel_id: '10', password: 'secret' }]);
    vi.advanceTimersByTime(199);
    expect(ofType('VOICE_STATE')).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(ofType('VOICE_STATE')).toEqual([{ type: 'VOICE_STATE', channel_id: '10', muted: false, deafened: false, video: false, screen: false }]);
  });

  test.each([
    ['microphone refused', false, () => Promise.reject(new Error('refus')), { joined: false, error: MIC_ERROR }],
    ['camera refused, microphone fine', true, (c: MediaStreamConstraints) => (c.video ? Promise.reject(new Error('refus')) : Promise.resolve(new FakeStream([new FakeTrack('audio')]))), { joined: true, videoEnabled: false, error: null }],
    ['camera and microphone', true, undefined, { joined: true, videoEnabled: true, error: null }],
  ])('%s', async (_label, camera, capture, expected) => {
    if (capture) gum.mockImplementation(capture as never);
    await joined({ camera });
    expect(store()).toMatchObject(expected);
    if (!expected.joined) expect(sent).toEqual([]);
  });

  test('listen-only: no capture, a receive-only audio transceiver, and a first state that says muted', async () => {
    await joined({ listenOnly: true, peers: ['7'] });
    expect(gum).not.toHaveBeenCalled();
    expect(pcOf('7').transceivers.map((t) => [t.receiver.track.kind, t.direction])).toEqual([['audio', 'recvonly']]);
    vi.advanceTimersByTime(200);
    expect(ofType('VOICE_STATE')[0]).toMatchObject({ muted: true });
  });

  test('the same channel twice does nothing; another one leaves the first', async () => {
    await joined();
    await joined();
    expect(ofType('VOICE_JOIN')).toHaveLength(1);
    await store().join('11', '1');
    expect(sent.map((m) => m.type)).toEqual(['VOICE_JOIN', 'VOICE_LEAVE', 'VOICE_JOIN']);
    expect(mic.stopped).toBe(true);
  });

  test('without WebRTC nothing is sent or captured and the reason is shown', async () => {
    restores.push(setPeerConnectionFactory(null));
    await joined();
    expect(sent).toEqual([]);
    expect(gum).not.toHaveBeenCalled();
    expect(store()).toMatchObject({ joined: false, error: WEBRTC_MISSING });
  });

  test.each([
    [{ reason: 'channel_full', current: 2, limit: 2 }, 'Canal plein (2/2 places)'],
    [{ reason: 'wrong_password' }, 'Mot de passe incorrect'],
  ])('a refusal %j ends the local session, microphone included', async (fields, error) => {
    await joined();
    receive({ type: 'VOICE_JOIN_ERROR', channel_id: '10', ...fields });
    expect(store()).toMatchObject({ joined: false, error });
    expect(mic.stopped).toBe(true);
  });

  test('the existing peers get one offer each, through connections built with the service ICE servers', async () => {
    await joined({ peers: ['7', '8'] });
    expect(FakePeerConnection.all.map((pc) => pc.config.iceServers)).toEqual([[{ urls: 'turn:relais.test' }], [{ urls: 'turn:relais.test' }]]);
    expect(ofType('VOICE_SIGNAL').map((m) => [m.to, (m.payload as { type: string }).type])).toEqual([
      ['7', 'offer'],
      ['8', 'offer'],
    ]);
    expect(store().peers.map((p) => p.username)).toEqual(['u7', 'u8']);
    // A later list (a greeting on a new connection) only refreshes the participants.
    receive({ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: [{ user_id: '9' }] });
    await settle();
    expect(bk.pcs.has('9')).toBe(false);
    expect(store().roomParticipants['10']!.map((p) => p.userId)).toEqual(['9']);
  });

  test('the ICE fallback is used without being kept', async () => {
    let calls = 0;
    restores.push(setVoiceDeps({ fetchIceConfig: async () => (++calls === 1 ? Promise.reject(new Error('hors ligne')) : { ice_servers: [] }) }));
    await joined({ peers: ['7', '8'] });
    expect(FakePeerConnection.all[0]!.config.iceServers).toHaveLength(3);
    expect(FakePeerConnection.all[1]!.config.iceServers).toEqual([]);
  });

  test('a reconnected gateway closes the connections and joins again with the same password', async () => {
    await joined({ peers: ['7'], password: 'secret' });
    const old = pcOf('7');
    receive({ type: 'VOICE_USER_JOINED', channel_id: '12', user_id: '8', username: 'huit' });
    sent.length = 0;
    for (const cb of useGatewayStore.getState()._openCallbacks) cb();
    expect(store().roomParticipants).toEqual({});
    receive({ type: 'VOICE_EXISTING_PEERS', channel_id: '12', peers: [{ user_id: '8', username: 'huit', screen: true }] });
    expect(store().activeStreams).toEqual({ '8': { userId: '8', username: 'huit', channelId: '12' } });
    expect(old.closed).toBe(true);
    expect(store().peers).toEqual([]);
    expect(sent[0]).toEqual({ type: 'VOICE_JOIN', channel_id: '10', password: 'secret' });
    receive({ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: [{ user_id: '7' }] });
    await settle();
    expect(pcOf('7')).not.toBe(old);
  });
});

describe('negotiation', () => {
  const offer = { type: 'offer', data: { type: 'offer', sdp: 'leur offre' } };

  test.each([
    ['polite (my id "5" < "7")', '7', true],
    ['impolite (my id "5" > "10")', '10', false],
  ])('simultaneous offers, %s', async (_label, peer, yields) => {
    await joined({ peers: [peer] });
    const pc = pcOf(peer);
    expect(pc.signalingState).toBe('have-local-offer');
    sent.length = 0;
    receive({ type: 'VOICE_SIGNAL', from: peer, payload: offer });
    await settle();
    const types = ofType('VOICE_SIGNAL').map((m) => (m.payload as { type: string }).type);
    if (yields) {
      expect(types).toEqual(['answer', 'offer']);
      expect(pc.remoteDescription).toEqual(offer.data);
    } else {
      expect(types).toEqual([]);
      expect(pc.signalingState).toBe('have-local-offer');
    }
  });

  test('a candidate before the offer is held, then applied once the offer is set; an answer out of turn is ignored', async () => {
    await joined();
    receive({ type: 'VOICE_USER_JOINED', channel_id: '10', user_id: '7', username: 'sept' });
    await settle();
    const pc = pcOf('7');
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'ice', data: { candidate: 'c1' } } });
    await settle();
    expect(pc.candidates).toEqual([]);
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: offer });
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'answer', data: { type: 'answer', sdp: 'x' } } });
    await settle();
    expect(pc.candidates).toEqual([{ candidate: 'c1' }]);
    expect(pc.remoteDescription).toEqual(offer.data);
    expect(store().peers).toEqual([expect.objectContaining({ userId: '7', username: 'sept' })]);
  });

  test('a signal without data is not the session’s (direct calls use another form)', async () => {
    await joined();
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'offer', sdp: 'appel' } });
    await settle();
    expect(bk.pcs.size).toBe(0);
  });

  test('a second video stream from a peer is its screen, cleared when the track ends; late audio stays off while deafened', async () => {
    await joined({ peers: ['7'] });
    const pc = pcOf('7');
    const cam = new FakeStream();
    const screen = new FakeStream();
    const screenTrack = new FakeTrack('video');
    pc.ontrack!({ track: new FakeTrack('video'), streams: [cam] });
    pc.ontrack!({ track: screenTrack, streams: [screen] });
    expect(store().peers[0]).toMatchObject({ stream: cam, screenStream: screen, screenSharing: true });
    store().toggleDeafen();
    const late = new FakeTrack('audio');
    pc.ontrack!({ track: late, streams: [cam] });
    expect(late.enabled).toBe(false);
    screenTrack.fire('ended');
    expect(store().peers[0]).toMatchObject({ stream: cam, screenStream: null, screenSharing: false });
  });
});

describe('connection states', () => {
  test.each([
    ['still disconnected at 3 999 ms', ['disconnected'], 3999, true],
    ['still disconnected at 4 000 ms', ['disconnected'], 4000, false],
    ['recovered within the grace', ['disconnected', 'connected'], 10_000, true],
  ] as const)('%s', async (_label, states, ms, kept) => {
    await joined({ peers: ['7'] });
    for (const s of states) pcOf('7').to(s);
    vi.advanceTimersByTime(ms);
    expect(store().peers.some((p) => p.userId === '7')).toBe(kept);
    expect(bk.pcs.has('7')).toBe(kept);
  });

  test('failed: ICE restart at once, a restart offer 2 s later, dropped when still not connected 10 s after it', async () => {
    await joined({ peers: ['7'] });
    const pc = pcOf('7');
    pc.to('failed');
    expect(pc.restarts).toBe(1);
    vi.advanceTimersByTime(1999);
    expect(pc.offers).toHaveLength(1);
    vi.advanceTimersByTime(1);
    await settle();
    expect(pc.offers.at(-1)).toEqual({ iceRestart: true });
    vi.advanceTimersByTime(9999);
    expect(bk.pcs.has('7')).toBe(true);
    vi.advanceTimersByTime(1);
    expect(bk.pcs.has('7')).toBe(false);
  });

  test('failed then connected before the restart offer: no offer, nothing dropped', async () => {
    await joined({ peers: ['7'] });
    const pc = pcOf('7');
    pc.to('failed');
    pc.to('connected');
    vi.advanceTimersByTime(20_000);
    await settle();
    expect(pc.offers).toHaveLength(1);
    expect(bk.pcs.has('7')).toBe(true);
  });
});

describe('camera, screen and audio switching', () => {
  test('camera on with three peers: a video sender and an offer each; off: senders emptied, no offer', async () => {
    await joined({ peers: ['6', '7', '8'] });
    const pcs = ['6', '7', '8'].map(pcOf);
    pcs.forEach((pc) => (pc.signalingState = 'stable'));
    await store().toggleVideo();
    await settle();
    expect(pcs.map((pc) => pc.offers.length)).toEqual([2, 2, 2]);
    expect(pcs.map((pc) => pc.getSenders().filter((s) => s.track?.kind === 'video').length)).toEqual([1, 1, 1]);
    expect(store().videoEnabled).toBe(true);
    await store().toggleVideo();
    await settle();
    expect(pcs.map((pc) => pc.offers.length)).toEqual([2, 2, 2]);
    expect(pcs.flatMap((pc) => pc.getSenders().filter((s) => s.replaceTrack.mock.calls.some(([t]) => t === null)))).toHaveLength(3);
    expect(ofType('VOICE_STATE').map((m) => m.video)).toEqual([true, false]);
  });

  test('switching noise suppression replaces the audio track on every connection, without an offer', async () => {
    await joined({ peers: ['7', '8'] });
    const processed = store().localStream!.getAudioTracks()[0];
    expect(processed).not.toBe(mic);
    await store().setNoiseSuppressionEnabled(false);
    const audioSenders = ['7', '8'].map((id) => pcOf(id).getSenders().find((s) => s.track?.kind === 'audio')!);
    expect(audioSenders.map((s) => s.track)).toEqual([mic, mic]);
    expect(FakeAudioContext.all[0]!.state).toBe('closed');
    await store().setNoiseSuppressionEnabled(true);
    expect(audioSenders.every((s) => s.track !== mic && s.track?.kind === 'audio')).toBe(true);
    expect(['7', '8'].map((id) => pcOf(id).offers.length)).toEqual([1, 1]);
    expect(localStorage.getItem('qn_noise_suppression')).toBe('true');
  });

  test('screen audio is mixed with the microphone on every connection, and the exact microphone track comes back', async () => {
    localStorage.setItem('qn_noise_suppression', 'false');
    await joined({ peers: ['7', '8'] });
    const audio = (id: string) => pcOf(id).getSenders()[0]!;
    await store().shareScreen();
    const mixed = audio('7').track;
    expect(mixed).not.toBe(mic);
    expect(audio('8').track).toBe(mixed);
    const mixCtx = FakeAudioContext.all.at(-1)!;
    store().stopScreenShare();
    expect([audio('7').track, audio('8').track]).toEqual([mic, mic]);
    expect(mixCtx.state).toBe('closed');
    expect(store()).toMatchObject({ screenSharing: false, localScreenStream: null });
  });

  test('a refused screen capture is silent; another failure shows the error', async () => {
    await joined();
    restores.push(setVoiceDeps({ getDisplayMedia: () => Promise.reject(Object.assign(new Error('non'), { name: 'NotAllowedError' })) }));
    await store().shareScreen();
    expect(store().error).toBeNull();
    restores.push(setVoiceDeps({ getDisplayMedia: () => Promise.reject(new Error('panne')) }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await store().shareScreen();
    expect(warn).toHaveBeenCalledWith("[voice] partage d'écran", expect.any(Error));
    expect(store().error).toBe("Impossible de partager l'écran");
  });
});

describe('noise chain', () => {
  test.each([
    ['with the gate', false, ['source', 'highpass', 'lowpass', 'gate', 'compressor', 'gain', 'destination']],
    ['gate script missing', true, ['source', 'highpass', 'lowpass', 'compressor', 'gain', 'destination']],
  ])('%s', async (_label, missing, wiring) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    restores.push(() => warn.mockRestore());
    const { _buildNoiseChain } = await import('./noiseChain');
    const ctx = new FakeAudioContext({ sampleRate: 48_000 });
    if (missing) ctx.addModule.mockRejectedValue(new Error('404'));
    restores.push(setVoiceDeps({ audioContext: () => ctx as unknown as AudioContext }));
    const input = new FakeStream([mic, new FakeTrack('video')]);
    const out = (await _buildNoiseChain(input as unknown as MediaStream)) as unknown as FakeStream;
    expect(path(ctx)).toEqual(wiring);
    expect(out.getVideoTracks()).toEqual(input.getVideoTracks());
    const gain = ctx.nodes.find((n) => n.kind === 'gain')!;
    expect((gain.gain as { value: number }).value).toBe(1.4);
    if (missing) expect(warn).toHaveBeenCalledWith('[voice] chargement noise-gate-worklet', expect.any(Error));
    // A second build reuses the context; the module is asked again only after a failure.
    await _buildNoiseChain(input as unknown as MediaStream);
    expect(ctx.addModule).toHaveBeenCalledTimes(missing ? 2 : 1);
    chain.ctx = null;
  });

  test('any error returns the input stream itself', async () => {
    const { _buildNoiseChain } = await import('./noiseChain');
    const ctx = new FakeAudioContext();
    ctx.failSource = true;
    restores.push(setVoiceDeps({ audioContext: () => ctx as unknown as AudioContext }));
    vi.spyOn(console, 'warn').mockImplementationOnce(() => {});
    const input = new FakeStream([mic]);
    expect(await _buildNoiseChain(input as unknown as MediaStream)).toBe(input);
    chain.ctx = null;
  });
});

describe('mute, deafen, push-to-talk and priority', () => {
  test.each([
    ['mute', false, () => store().toggleMute()],
    ['mute, ptt mode, key held', true, () => (store().toggleMute(), store().setPttMode(true), store().activatePtt())],
    ['mute, ptt mode, key held then released', false, () => (store().toggleMute(), store().setPttMode(true), store().activatePtt(), store().deactivatePtt())],
    ['ptt mode, key held then released (not muted)', true, () => (store().setPttMode(true), store().activatePtt(), store().deactivatePtt())],
    ['ptt outside ptt mode', false, () => (store().toggleMute(), store().activatePtt())],
    ['mute, ptt mode on then off', false, () => (store().toggleMute(), store().setPttMode(true), store().activatePtt(), store().setPttMode(false))],
  ] as [string, boolean, () => void][])('%s: microphone on = %s', async (_label, enabled, act) => {
    await joined();
    act();
    expect(store().localStream!.getAudioTracks().every((t) => t.enabled === enabled)).toBe(true);
  });

  test('deafening disables every peer’s audio and says so; it leaves the microphone on', async () => {
    await joined({ peers: ['7'] });
    const theirs = new FakeTrack('audio');
    pcOf('7').ontrack!({ track: theirs, streams: [new FakeStream([theirs])] });
    store().toggleDeafen();
    expect(theirs.enabled).toBe(false);
    expect(store().localStream!.getAudioTracks()[0]!.enabled).toBe(true);
    expect(ofType('VOICE_STATE').at(-1)).toMatchObject({ deafened: true, muted: false });
  });

  test.each([
    [{ priority_speaker: true, muted: false }, '7', [1, 0.3]],
    [{ priority_speaker: true, muted: true }, null, [1, 1]],
    [{ priority_speaker: false, muted: false }, null, [1, 1]],
  ])('state update %j: active priority speaker %s, volumes of 7 and 8 %j', async (fields, active, volumes) => {
    await joined({ peers: ['7', '8'] });
    receive({ type: 'VOICE_STATE_UPDATE', channel_id: '10', user_id: '7', priority_speaker: true, muted: false });
    receive({ type: 'VOICE_STATE_UPDATE', channel_id: '10', user_id: '7', video: false, screen: false, ...fields });
    expect(store().activePrioritySpeaker).toBe(active);
    expect(['7', '8'].map((id) => playbackVolume(id, store().activePrioritySpeaker))).toEqual(volumes);
  });

  test('leaving closes everything and keeps the room lists', async () => {
    await joined({ peers: ['7'] });
    receive({ type: 'VOICE_USER_JOINED', channel_id: '10', user_id: '5', username: 'moi' });
    receive({ type: 'STREAM_START', user_id: '7', username: 'sept', channel_id: '10' });
    const pc = pcOf('7');
    store().leave();
    expect(pc.closed).toBe(true);
    expect(mic.stopped).toBe(true);
    expect(ofType('VOICE_LEAVE')).toEqual([{ type: 'VOICE_LEAVE', channel_id: '10' }]);
    expect(store()).toMatchObject({ joined: false, peers: [], localStream: null, activeStreams: {} });
    expect(store().roomParticipants['10']!.map((p) => p.userId)).toEqual(['7', '5']);
    expect(useGatewayStore.getState().handlers.get('VOICE_SIGNAL')).toBeUndefined();
  });
});

test('signing out ends the session, microphone included, and forgets the rooms', async () => {
  const { registerVoice } = await import('./register');
  const { runSignOutResets } = await import('../core/session/signOutReset');
  registerVoice();
  await joined({ peers: ['7'] });
  runSignOutResets();
  expect(mic.stopped).toBe(true);
  expect(ofType('VOICE_LEAVE')).toHaveLength(1);
  expect(store()).toMatchObject({ joined: false, roomParticipants: {} });
});
