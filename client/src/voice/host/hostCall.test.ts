// A direct call whose connection is a host peer: the call store runs unchanged on top of it.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useGatewayStore, type GatewayMessage } from '../../core/gateway/gateway';
import { callNotices, resetDirectCall, useDirectCallStore } from '../directCallStore';
import { FakeAudioContext, FakeStream, FakeTrack } from '../fakeMedia';
import { forgetIceConfig } from '../mesh';
import { setPeerConnectionFactory } from '../rtc';
import { setVoiceDeps } from '../voiceDeps';
import { FakeHost } from './fakeHost';
import { tapDeps } from './hostAudioTap';
import { HostPeerConnection } from './hostPeerConnection';

let host: FakeHost;
const sent: GatewayMessage[] = [];
const restores: (() => void)[] = [];
let off: () => void;
const store = () => useDirectCallStore.getState();
const receive = (msg: GatewayMessage) => {
  for (const h of useGatewayStore.getState().handlers.get(msg.type) ?? []) h(msg);
};
const settle = async () => {
  for (let i = 0; i < 60; i++) await Promise.resolve();
};
const signals = (type: string) => sent.filter((m) => m.type === 'VOICE_SIGNAL' && (m.payload as { type: string }).type === type);

beforeEach(() => {
  vi.useFakeTimers();
  host = new FakeHost();
  sent.length = 0;
  forgetIceConfig();
  const saved = { ...callNotices, node: tapDeps.node };
  callNotices.plain = () => {};
  callNotices.error = () => {};
  tapDeps.node = () => ({ port: { postMessage: vi.fn(), onmessage: null }, connect: vi.fn(), disconnect: vi.fn() }) as unknown as AudioWorkletNode;
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
  restores.push(
    () => {
      callNotices.plain = saved.plain;
      callNotices.error = saved.error;
      tapDeps.node = saved.node;
    },
    host.install(),
    setPeerConnectionFactory((config) => new HostPeerConnection(config) as unknown as RTCPeerConnection),
    setVoiceDeps({
      getUserMedia: vi.fn(async () => new FakeStream([new FakeTrack('audio')])) as never,
      fetchIceConfig: async () => ({ ice_servers: [] }),
      audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext,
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

test('the caller offers once accepted, the answer and the host connect it, the remote stream arrives; hanging up closes the host peer', async () => {
  await store().startCall('d1', '2', 'voice');
  await settle();
  receive({ type: 'DM_CALL_ACCEPTED', dm_id: 'd1' });
  await settle();
  const offer = (signals('offer')[0]!.payload as { sdp: RTCSessionDescriptionInit }).sdp;
  expect(offer).toMatchObject({ type: 'offer', sdp: expect.stringContaining('m=audio') });
  expect(JSON.parse(JSON.stringify(offer))).toEqual(offer);
  expect(signals('ice')[0]!.payload).toMatchObject({ candidate: { sdpMid: '0', sdpMLineIndex: 0 } });

  const far = new HostPeerConnection({});
  far.addTrack(new FakeTrack('audio') as unknown as MediaStreamTrack);
  await far.setRemoteDescription(offer);
  const answer = await far.createAnswer();
  await far.setLocalDescription(answer);
  receive({ type: 'VOICE_SIGNAL', from: '2', payload: { type: 'answer', sdp: answer } });
  await settle();
  host.state('p1', 'connected');
  host.emit({ kind: 'voice.track', id: 'p1', track_id: 'a' });
  expect(store()).toMatchObject({ callState: 'connected' });
  expect(store().remoteStream?.getAudioTracks()).toHaveLength(1);

  store().hangup();
  await settle();
  expect(host.peers.get('p1')!.closed).toBe(true);
  far.close();
});

test('a peer the host drops: the failed restart offer ends the call', async () => {
  await store().startCall('d1', '2', 'voice');
  await settle();
  receive({ type: 'DM_CALL_ACCEPTED', dm_id: 'd1' });
  await settle();
  host.emit({ kind: 'voice.closed', id: 'p1', reason: 'pipeline error' });
  expect(store().callState).toBe('ringing');
  vi.advanceTimersByTime(2000);
  await settle();
  expect(store().callState).toBe('idle');
});
