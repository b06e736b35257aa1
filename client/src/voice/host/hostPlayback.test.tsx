// Playback and speaking for peers heard through the desktop host: the page's stream is silent, so volume,
// mute and levels travel through the host.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { act, render, renderHook } from '@testing-library/react';
import { FakeAudioContext, FakeStream, FakeTrack } from '../fakeMedia';
import { detectFactory, peerConnectionsReady } from '../rtc';
import { SPEAKING_RMS, useSpeaking } from '../useSpeaking';
import { setVoiceDeps } from '../voiceDeps';
import { VoicePlayback } from '../VoicePlayback';
import { useVoiceStore } from '../voiceStore';
import type { PeerRecord } from '../voiceTypes';
import { FakeHost } from './fakeHost';
import { HostPeerConnection } from './hostPeerConnection';

let host: FakeHost;
const restores: (() => void)[] = [];
const made: HostPeerConnection[] = [];
const tick = async () => {
  for (let i = 0; i < 30; i++) await Promise.resolve();
};

beforeEach(async () => {
  host = new FakeHost();
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => {});
  restores.push(
    host.install(),
    setVoiceDeps({
      audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext,
      newStream: (tracks) => new FakeStream(tracks as unknown as FakeTrack[]) as unknown as MediaStream,
    }),
  );
  detectFactory();
  await peerConnectionsReady();
});

afterEach(() => {
  useVoiceStore.setState({ joined: false, peers: [], activePrioritySpeaker: null, deafened: false });
  made.splice(0).forEach((pc) => pc.close());
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

/** A host peer whose remote audio arrived: its hostId and the page's (silent) stream. */
async function remotePeer(): Promise<{ id: string; stream: MediaStream }> {
  const pc = new HostPeerConnection({});
  made.push(pc);
  pc.addTransceiver('audio', { direction: 'recvonly' });
  let stream: MediaStream | null = null;
  pc.ontrack = (ev) => (stream = ev.streams[0]!);
  await pc.createOffer();
  host.emit({ kind: 'voice.track', id: pc.hostId, track_id: 'a' });
  return { id: pc.hostId!, stream: stream! };
}

const record = (userId: string, stream: MediaStream): PeerRecord => ({
  userId,
  username: userId,
  avatar: null,
  discriminator: null,
  stream,
  screenStream: null,
  muted: false,
  deafened: false,
  videoEnabled: false,
  screenSharing: false,
  prioritySpeaker: false,
});

test('speaking follows the host level of the peer, polled like the analyser', async () => {
  vi.useFakeTimers();
  const { id, stream } = await remotePeer();
  const { result } = renderHook(() => useSpeaking(stream));
  const level = (value: number) => host.emit({ kind: 'voice.levels', levels: { [id]: value } });
  level(SPEAKING_RMS * 2);
  act(() => void vi.advanceTimersByTime(80));
  expect(result.current).toBe(true);
  level(SPEAKING_RMS / 2);
  act(() => void vi.advanceTimersByTime(80));
  expect(result.current).toBe(false);
  // no report for a while (nothing plays) reads as silence, not as the last level
  level(0.5);
  act(() => void vi.advanceTimersByTime(80));
  expect(result.current).toBe(true);
  act(() => void vi.advanceTimersByTime(800));
  expect(result.current).toBe(false);
});

test('ducking and deafening of host peers reach the host as volume and mute', async () => {
  const a = await remotePeer();
  const b = await remotePeer();
  useVoiceStore.setState({ joined: true, peers: [record('6', a.stream), record('7', b.stream)], activePrioritySpeaker: '6' });
  render(<VoicePlayback />);
  await act(tick);
  const outputs = () => host.calls.filter((c) => c.op === 'voice.set_output').map((c) => c.args);
  expect(outputs()).toEqual([
    { id: a.id, volume: 1, muted: false },
    { id: b.id, volume: 0.3, muted: false },
  ]);
  host.calls.length = 0;
  act(() => useVoiceStore.setState({ deafened: true, activePrioritySpeaker: null }));
  await act(tick);
  expect(outputs()).toEqual([
    { id: a.id, volume: 1, muted: true },
    { id: b.id, volume: 1, muted: true },
  ]);
});
