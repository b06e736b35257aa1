import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeAudioContext, FakeStream, FakeTrack } from '../fakeMedia';
import { detectFactory, peerConnectionsReady, remoteLevel, setRemoteOutput } from '../rtc';
import { setVoiceDeps } from '../voiceDeps';
import { FakeHost, sdpOf } from './fakeHost';
import { isHostStream } from './hostAudio';
import { tapDeps, tapStats } from './hostAudioTap';
import { audioSection, HostPeerConnection } from './hostPeerConnection';

let host: FakeHost;
const restores: (() => void)[] = [];
const tick = async () => {
  for (let i = 0; i < 30; i++) await Promise.resolve();
};
const track = (kind: 'audio' | 'video') => new FakeTrack(kind) as unknown as MediaStreamTrack;
const stream = () => new FakeStream() as unknown as MediaStream;
const made: HostPeerConnection[] = [];
const newPc = (config: RTCConfiguration = {}) => {
  const pc = new HostPeerConnection(config);
  made.push(pc);
  return pc;
};

const fakeTapNode = () => ({ port: { postMessage: vi.fn(), onmessage: null }, connect: vi.fn(), disconnect: vi.fn() }) as unknown as AudioWorkletNode;

beforeEach(() => {
  host = new FakeHost();
  const { node } = tapDeps;
  tapDeps.node = fakeTapNode;
  restores.push(() => (tapDeps.node = node));
  restores.push(
    host.install(),
    setVoiceDeps({
      audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext,
      newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
    }),
  );
});

afterEach(() => {
  made.splice(0).forEach((pc) => pc.close());
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

describe('the host peer is made once the tracks of the creating task are known', () => {
  test.each([
    ['microphone and camera', (pc: HostPeerConnection) => (pc.addTrack(track('audio'), stream()), pc.addTrack(track('video'), stream())), 'sendrecv', [true]],
    ['listen-only', (pc: HostPeerConnection) => pc.addTransceiver('audio', { direction: 'recvonly' }), 'recvonly', []],
    ['microphone taken off before any operation', (pc: HostPeerConnection) => void pc.addTrack(track('audio'), stream()).replaceTrack(null), 'sendrecv', [false]],
  ])('%s', async (_label, setUp, audio, sending) => {
    const pc = newPc({ iceServers: [{ urls: 'turn:relais.test', username: 'u', credential: 'c', credentialType: 'password' } as RTCIceServer] });
    setUp(pc);
    await pc.createOffer();
    expect(host.calls[0]).toEqual({ op: 'voice.peer_create', args: { ice_servers: [{ urls: 'turn:relais.test', username: 'u', credential: 'c' }], audio } });
    expect(host.calls.filter((c) => c.op === 'voice.set_track').map((c) => c.args.sending)).toEqual(sending);
    expect(host.ops().filter((op) => op === 'voice.peer_create')).toHaveLength(1);
  });

  test('without any operation, the peer is made after the creating task', async () => {
    vi.useFakeTimers();
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    await tick();
    expect(host.calls).toEqual([]);
    vi.advanceTimersByTime(0);
    await tick();
    expect(host.ops()).toEqual(['voice.peer_create', 'voice.set_track']);
    expect(pc.hostId).toBe('p1');
  });
});

describe('descriptions', () => {
  test('mids appear with the first description; the agreed direction once answered; video is never negotiated', async () => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    const camera = pc.addTrack(track('video'), stream());
    const states: string[] = [];
    pc.addEventListener('signalingstatechange', () => states.push(pc.signalingState));
    const [audioT, videoT] = pc.getTransceivers();
    expect(audioT!.mid).toBeNull();
    const offer = await pc.createOffer();
    expect(audioT!.mid).toBeNull();
    await pc.setLocalDescription(offer);
    expect([pc.signalingState, audioT!.mid, pc.localDescription?.sdp]).toEqual(['have-local-offer', '0', offer.sdp]);
    await pc.setRemoteDescription({ type: 'answer', sdp: sdpOf('recvonly', 'far') });
    expect(states).toEqual(['have-local-offer', 'stable']);
    expect(audioT!.currentDirection).toBe('sendonly');
    expect([videoT!.mid, videoT!.currentDirection]).toEqual([null, 'stopped']);
    // a camera swap on the inert sender asks nothing of the host
    const before = host.calls.length;
    await camera.replaceTrack(track('video'));
    expect(host.calls.length).toBe(before);
  });

  test('rollback of a local offer returns to stable with the previous descriptions', async () => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    await pc.setLocalDescription(await pc.createOffer());
    await pc.setLocalDescription({ type: 'rollback' });
    expect([pc.signalingState, pc.localDescription]).toEqual(['stable', null]);
    expect(host.peers.get('p1')!.signaling).toBe('stable');
  });

  test.each([
    ['two sections, audio second', 'v=0\r\nm=video 9 RTP/AVP 96\r\na=mid:v\r\nm=audio 9 RTP/AVP 111\r\na=mid:a1\r\na=recvonly\r\n', { mid: 'a1', direction: 'recvonly' }],
    ['LF lines, no direction', 'v=0\nm=audio 9 RTP/AVP 111\na=mid:0\n', { mid: '0', direction: null }],
    ['no audio', 'v=0\r\nm=video 9 RTP/AVP 96\r\na=mid:0\r\n', null],
  ])('audio section: %s', (_label, sdp, expected) => {
    expect(audioSection(sdp)).toEqual(expected);
  });
});

describe('host events', () => {
  test('candidates, states and remote audio reach the standard handlers, only for this peer', async () => {
    const pc = newPc();
    pc.addTransceiver('audio', { direction: 'recvonly' });
    const candidates: unknown[] = [];
    const changes: string[] = [];
    pc.onicecandidate = (ev) => candidates.push(ev.candidate ? ev.candidate.toJSON() : null);
    pc.onconnectionstatechange = () => changes.push(`connection:${pc.connectionState}`);
    pc.addEventListener('iceconnectionstatechange', () => changes.push(`ice:${pc.iceConnectionState}`));
    const tracks: RTCTrackEvent[] = [];
    pc.ontrack = (ev) => tracks.push(ev);
    await pc.createOffer();
    host.emit({ kind: 'voice.ice_candidate', id: 'p1', candidate: 'candidate:1 1 udp 1 10.0.0.1 5000 typ host', sdp_mid: '0', sdp_mline_index: 0 });
    host.emit({ kind: 'voice.ice_candidate', id: 'p1', candidate: '', sdp_mid: null, sdp_mline_index: null });
    host.emit({ kind: 'voice.ice_candidate', id: 'p9', candidate: 'candidate:9 1 udp 1 10.0.0.9 5000 typ host', sdp_mid: '0', sdp_mline_index: 0 });
    host.state('p1', 'connected');
    host.state('p9', 'failed');
    host.emit({ kind: 'voice.track', id: 'p1', track_id: 't1' });
    expect(candidates).toEqual([{ candidate: 'candidate:1 1 udp 1 10.0.0.1 5000 typ host', sdpMid: '0', sdpMLineIndex: 0, usernameFragment: null }, null]);
    expect(changes).toEqual(['ice:connected', 'connection:connected']);
    expect(tracks).toHaveLength(1);
    const remote = tracks[0]!.streams[0]!;
    expect(remote.getAudioTracks()).toEqual([tracks[0]!.track]);
    expect(isHostStream(remote)).toBe(true);
  });

  test.each([
    ['closes it on its own', true, (h: FakeHost) => h.emit({ kind: 'voice.closed', id: 'p1', reason: 'pipeline error' }), ['voice.peer_create', 'voice.set_track', 'voice.create_offer']],
    ['refuses to make it', false, (h: FakeHost) => h.refuse.set('voice.peer_create', 'too many peers'), ['voice.peer_create']],
    ['makes it but refuses its track', false, (h: FakeHost) => h.refuse.set('voice.set_track', 'peer is closed'), ['voice.peer_create', 'voice.set_track', 'voice.peer_close']],
  ])('the host %s: failed, then every operation refused', async (_label, madeFirst, act, ops) => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    const seen: string[] = [];
    pc.onconnectionstatechange = () => seen.push(pc.connectionState);
    if (madeFirst) await pc.createOffer();
    act(host);
    if (!madeFirst) await expect(pc.createOffer()).rejects.toThrow(Error);
    await tick();
    expect(seen).toEqual(['failed']);
    expect(pc.signalingState).toBe('closed');
    await expect(pc.createOffer()).rejects.toThrow(Error);
    expect(() => pc.restartIce()).not.toThrow();
    pc.close();
    await tick();
    expect(host.ops()).toEqual(ops);
  });
});

describe('operations', () => {
  test('a refused operation rejects with the host reason; later operations still run', async () => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    host.refuse.set('voice.create_offer', 'sdp too large');
    await expect(pc.createOffer()).rejects.toThrow('sdp too large');
    await expect(pc.addIceCandidate({ candidate: 'candidate:1 1 udp 1 10.0.0.1 5000 typ host', sdpMid: '0' })).rejects.toMatchObject({ name: 'InvalidStateError' });
    host.refuse.clear();
    await expect(pc.createOffer()).resolves.toMatchObject({ type: 'offer' });
  });

  test('statistics in the standard shape', async () => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    await pc.createOffer();
    const report = await pc.getStats();
    const rows: Record<string, unknown>[] = [];
    report.forEach((r: Record<string, unknown>) => rows.push(r));
    expect(rows).toEqual([
      expect.objectContaining({ type: 'inbound-rtp', kind: 'audio', bytesReceived: 4200, packetsReceived: 42, audioLevel: 0.25 }),
      expect.objectContaining({ type: 'outbound-rtp', kind: 'audio', bytesSent: 3900, packetsSent: 39 }),
    ]);
  });

  test('close: the host peer closed once, its listener removed, its remote track stopped, the tap released', async () => {
    const add = vi.spyOn(window, 'addEventListener');
    const remove = vi.spyOn(window, 'removeEventListener');
    const count = () => add.mock.calls.filter((c) => c[0] === 'message').length - remove.mock.calls.filter((c) => c[0] === 'message').length;
    const pc = newPc();
    const mic = track('audio');
    pc.addTrack(mic, stream());
    let remote: MediaStreamTrack | null = null;
    pc.ontrack = (ev) => (remote = ev.track);
    await pc.createOffer();
    host.emit({ kind: 'voice.track', id: 'p1', track_id: 't1' });
    expect(count()).toBe(1);
    pc.close();
    pc.close();
    await tick();
    expect(count()).toBe(0);
    expect(host.ops().filter((op) => op === 'voice.peer_close')).toHaveLength(1);
    expect((remote as unknown as FakeTrack).stopped).toBe(true);
    expect(pc.connectionState).toBe('closed');
    expect(tapStats().sending).toBe(false);
  });

  test('closed while the host peer is being made: that peer is closed as soon as it exists', async () => {
    let answer = () => {};
    host.hold.set('voice.peer_create', new Promise<void>((r) => (answer = r)));
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    const offer = pc.createOffer();
    await tick();
    pc.close();
    answer();
    await expect(offer).rejects.toThrow();
    await tick();
    expect(host.ops()).toEqual(['voice.peer_create', 'voice.peer_close']);
  });

  test('closed before anything was asked of the host: nothing is made', async () => {
    const pc = newPc();
    pc.addTrack(track('audio'), stream());
    const offer = pc.createOffer();
    pc.close();
    await expect(offer).rejects.toThrow();
    expect(host.ops()).toEqual([]);
  });
});

describe('the factory', () => {
  const w = globalThis as { RTCPeerConnection?: unknown };
  afterEach(() => {
    delete w.RTCPeerConnection;
  });

  test.each([
    ['native present, in the host: native', true, true, 'native'],
    ['native present, in a browser: native', true, false, 'native'],
    ['no native, in the host: the host peer', false, true, 'host'],
    ['no native, in a browser: none', false, false, 'none'],
  ])('%s', async (_label, native, inHost, expected) => {
    class Native {}
    if (native) w.RTCPeerConnection = Native;
    if (!inHost) delete (window as { __QUILLNEST__?: unknown }).__QUILLNEST__;
    const factory = detectFactory();
    await peerConnectionsReady();
    const pc = factory?.({}) as unknown;
    if (pc instanceof HostPeerConnection) made.push(pc);
    expect(pc === undefined ? 'none' : pc instanceof Native ? 'native' : pc instanceof HostPeerConnection ? 'host' : 'other').toBe(expected);
  });
});

describe('playback seams', () => {
  async function remoteStream() {
    detectFactory();
    await peerConnectionsReady();
    const pc = newPc();
    pc.addTransceiver('audio', { direction: 'recvonly' });
    let s: MediaStream | null = null;
    pc.ontrack = (ev) => (s = ev.streams[0]!);
    await pc.createOffer();
    host.emit({ kind: 'voice.track', id: 'p1', track_id: 't1' });
    return s! as MediaStream;
  }

  test('levels of a host peer; none for an ordinary stream; a disabled track reads silent', async () => {
    const s = await remoteStream();
    expect(remoteLevel(stream())).toBeNull();
    expect(remoteLevel(s)).toBe(0);
    host.emit({ kind: 'voice.levels', levels: { p1: 0.2, p7: 0.9 } });
    expect(remoteLevel(s)).toBe(0.2);
    s.getAudioTracks()[0]!.enabled = false;
    expect(remoteLevel(s)).toBe(0);
  });

  test('volume and mute go to the host; the output device by its label', async () => {
    const s = await remoteStream();
    Object.defineProperty(navigator, 'mediaDevices', {
      configurable: true,
      value: { enumerateDevices: async () => [{ kind: 'audiooutput', deviceId: 'dev-42', label: 'Casque USB' }] },
    });
    restores.push(() => delete (navigator as { mediaDevices?: unknown }).mediaDevices);
    setRemoteOutput(stream(), { volume: 0.3, muted: false });
    setRemoteOutput(s, { volume: 7, muted: true, sinkId: 'dev-42' });
    await tick();
    expect(host.calls.filter((c) => c.op.startsWith('voice.set_output'))).toEqual([
      { op: 'voice.set_output', args: { id: 'p1', volume: 2, muted: true } },
      { op: 'voice.set_output_device', args: { device: 'alsa_output.usb' } },
    ]);
    // a volume change on the same device does not ask the host for its sinks again
    host.calls.length = 0;
    setRemoteOutput(s, { volume: 1, muted: false, sinkId: 'dev-42' });
    await tick();
    expect(host.ops()).toEqual(['voice.set_output']);
  });
});
