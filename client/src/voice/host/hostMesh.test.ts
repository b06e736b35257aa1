// The voice session's negotiation rules, unchanged, on host peers: ours through the store, the far end as a
// second host peer driven by hand.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useGatewayStore, type GatewayMessage } from '../../core/gateway/gateway';
import { useAuthStore } from '../../core/session/authStore';
import { FakeAudioContext, FakeStream, FakeTrack } from '../fakeMedia';
import { forgetIceConfig } from '../mesh';
import { setPeerConnectionFactory } from '../rtc';
import { bk } from '../session';
import { setVoiceDeps } from '../voiceDeps';
import { resetVoice, useVoiceStore } from '../voiceStore';
import { FakeHost } from './fakeHost';
import { tapDeps } from './hostAudioTap';
import { HostPeerConnection } from './hostPeerConnection';

let host: FakeHost;
const sent: GatewayMessage[] = [];
const restores: (() => void)[] = [];
let offGlobal: () => void;
const far: HostPeerConnection[] = [];

const store = () => useVoiceStore.getState();
const settle = async () => {
  for (let i = 0; i < 60; i++) await Promise.resolve();
};
function receive(msg: GatewayMessage) {
  for (const h of useGatewayStore.getState().handlers.get(msg.type) ?? []) h(msg);
}
const signals = (type: string) => sent.filter((m) => m.type === 'VOICE_SIGNAL' && (m.payload as { type: string }).type === type);
const lastSignal = (type: string) => (signals(type).at(-1)!.payload as { data: RTCSessionDescriptionInit }).data;
const mine = (userId: string) => bk.pcs.get(userId) as unknown as HostPeerConnection;

function farPeer(): HostPeerConnection {
  const pc = new HostPeerConnection({});
  pc.addTrack(new FakeTrack('audio') as unknown as MediaStreamTrack, new FakeStream() as unknown as MediaStream);
  far.push(pc);
  return pc;
}

async function farAnswers(pc: HostPeerConnection, offer: RTCSessionDescriptionInit): Promise<RTCSessionDescriptionInit> {
  await pc.setRemoteDescription(offer);
  const answer = await pc.createAnswer();
  await pc.setLocalDescription(answer);
  return answer;
}

beforeEach(() => {
  vi.useFakeTimers();
  host = new FakeHost();
  sent.length = 0;
  forgetIceConfig();
  const { node } = tapDeps;
  tapDeps.node = () => ({ port: { postMessage: vi.fn(), onmessage: null }, connect: vi.fn(), disconnect: vi.fn() }) as unknown as AudioWorkletNode;
  useAuthStore.setState({ user: { id: '5', username: 'moi' } });
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
  restores.push(
    () => (tapDeps.node = node),
    host.install(),
    setPeerConnectionFactory((config) => new HostPeerConnection(config) as unknown as RTCPeerConnection),
    setVoiceDeps({
      getUserMedia: vi.fn(async () => new FakeStream([new FakeTrack('audio', 'micro')])) as never,
      fetchIceConfig: async () => ({ ice_servers: [{ urls: 'stun:stun.test:3478' }] }),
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
  far.splice(0).forEach((pc) => pc.close());
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

async function joined(peers: string[] = []) {
  await store().join('10', '1', false, undefined, 'Salon vocal', false);
  if (peers.length) {
    receive({ type: 'VOICE_EXISTING_PEERS', channel_id: '10', peers: peers.map((id) => ({ user_id: id, username: `u${id}` })) });
    await settle();
  }
}

describe('negotiation over host peers', () => {
  test('offer, answer and candidates both ways; the processed microphone is what the host peer sends', async () => {
    await joined(['7']);
    const ours = mine('7');
    expect(host.calls[0]).toMatchObject({ op: 'voice.peer_create', args: { audio: 'sendrecv', ice_servers: [{ urls: 'stun:stun.test:3478' }] } });
    expect(ours.signalingState).toBe('have-local-offer');
    const remote = farPeer();
    const farCandidates: RTCIceCandidateInit[] = [];
    remote.onicecandidate = (ev) => ev.candidate && farCandidates.push(ev.candidate.toJSON());
    const answer = await farAnswers(remote, lastSignal('offer'));
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'answer', data: answer } });
    await settle();
    for (const c of farCandidates) receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'ice', data: c } });
    await settle();
    expect([ours.signalingState, remote.signalingState]).toEqual(['stable', 'stable']);
    expect(host.peers.get(ours.hostId!)!.candidates).toEqual(farCandidates.map((c) => c.candidate));
    expect((signals('ice')[0]!.payload as { data: RTCIceCandidateInit }).data).toMatchObject({ sdpMid: '0', sdpMLineIndex: 0 });
    expect(signals('offer')).toHaveLength(1);
  });

  test.each([
    ['the smaller id yields: rollback, answer, then its own offer again', '5', true],
    ['the larger id keeps its offer and ignores the other', '8', false],
  ])('glare: %s', async (_label, me, polite) => {
    useAuthStore.setState({ user: { id: me, username: 'moi' } });
    await joined(['7']);
    const ours = mine('7');
    const remote = farPeer();
    const theirOffer = await remote.createOffer();
    await remote.setLocalDescription(theirOffer);
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'offer', data: theirOffer } });
    await settle();
    const ops = host.ops(ours.hostId!);
    if (!polite) {
      expect(ops).not.toContain('voice.set_remote_description');
      expect(ours.signalingState).toBe('have-local-offer');
      return;
    }
    expect(ops.slice(ops.indexOf('voice.set_remote_description') - 1)).toEqual([
      'voice.set_local_description',
      'voice.set_remote_description',
      'voice.create_answer',
      'voice.set_local_description',
      'voice.create_offer',
      'voice.set_local_description',
    ]);
    expect(host.calls.find((c) => c.args.id === ours.hostId && c.args.type === 'rollback')).toBeTruthy();
    // the far side, impolite, never applied our first offer; it takes our answer, then answers our new offer
    await remote.setRemoteDescription(lastSignal('answer'));
    const answer = await farAnswers(remote, lastSignal('offer'));
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'answer', data: answer } });
    await settle();
    expect([ours.signalingState, remote.signalingState]).toEqual(['stable', 'stable']);
  });

  test('candidates that come before the offer are given to the host right after it', async () => {
    await joined();
    receive({ type: 'VOICE_USER_JOINED', channel_id: '10', user_id: '7', username: 'u7' });
    await settle();
    const remote = farPeer();
    const offer = await remote.createOffer();
    await remote.setLocalDescription(offer);
    const early = { candidate: 'candidate:7 1 udp 2122260223 10.0.0.7 40000 typ host', sdpMid: '0', sdpMLineIndex: 0 };
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'ice', data: early } });
    await settle();
    const ours = mine('7');
    expect(host.ops(ours.hostId ?? undefined)).not.toContain('voice.add_ice_candidate');
    receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'offer', data: offer } });
    await settle();
    const ops = host.ops(ours.hostId!);
    expect(ops.indexOf('voice.add_ice_candidate')).toBe(ops.indexOf('voice.set_remote_description') + 1);
    expect(host.peers.get(ours.hostId!)!.candidates).toEqual([early.candidate]);
    expect(ours.signalingState).toBe('stable');
  });

  test('failed: ICE restart at once, then after 2 s an offer that restarts ICE', async () => {
    await joined(['7']);
    const ours = mine('7');
    await farAnswers(farPeer(), lastSignal('offer')).then((answer) => receive({ type: 'VOICE_SIGNAL', from: '7', payload: { type: 'answer', data: answer } }));
    await settle();
    host.state(ours.hostId!, 'failed');
    await settle();
    expect(host.ops(ours.hostId!)).toContain('voice.restart_ice');
    const offers = signals('offer').length;
    vi.advanceTimersByTime(2000);
    await settle();
    expect(host.calls.filter((c) => c.op === 'voice.create_offer' && c.args.id === ours.hostId).at(-1)!.args).toEqual({ id: ours.hostId, ice_restart: true });
    expect(signals('offer')).toHaveLength(offers + 1);
  });

  test.each([
    ['stays disconnected for 4 s: removed and its host peer closed', null, false],
    ['comes back after 3 s: kept', 'connected', true],
  ])('a peer that %s', async (_label, back, kept) => {
    await joined(['7']);
    const ours = mine('7');
    host.state(ours.hostId!, 'connected');
    host.state(ours.hostId!, 'disconnected');
    vi.advanceTimersByTime(3000);
    if (back) host.state(ours.hostId!, back);
    vi.advanceTimersByTime(1000);
    await settle();
    expect(store().peers.map((p) => p.userId)).toEqual(kept ? ['7'] : []);
    expect(host.peers.get(ours.hostId!)!.closed).toBe(!kept);
  });

  test('a peer the host closes on its own is dropped once its restart offer fails', async () => {
    await joined(['7']);
    const ours = mine('7');
    host.emit({ kind: 'voice.closed', id: ours.hostId, reason: 'pipeline error' });
    vi.advanceTimersByTime(2000);
    await settle();
    expect(store().peers).toEqual([]);
    expect(bk.pcs.has('7')).toBe(false);
  });

  test('leaving closes every host peer and stops feeding the host', async () => {
    await joined(['7', '8']);
    const ids = [mine('7').hostId!, mine('8').hostId!];
    store().leave();
    await settle();
    expect(ids.map((id) => host.peers.get(id)!.closed)).toEqual([true, true]);
  });
});
