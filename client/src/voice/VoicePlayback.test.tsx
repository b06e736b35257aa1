import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { FakeStream, FakeTrack } from './fakeMedia';
import { VoicePlayback } from './VoicePlayback';
import { useVoiceStore } from './voiceStore';
import type { PeerRecord } from './voiceTypes';

const peer = (userId: string, stream: FakeStream | null): PeerRecord => ({
  userId,
  username: userId,
  avatar: null,
  discriminator: null,
  stream: stream as unknown as MediaStream,
  screenStream: null,
  muted: false,
  deafened: false,
  videoEnabled: false,
  screenSharing: false,
  prioritySpeaker: false,
});

const lock = { released: false, release: vi.fn(async () => void (lock.released = true)) };
const request = vi.fn(async () => lock);

beforeEach(() => {
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => {});
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request } });
  localStorage.setItem('qn_audio_output', 'casque');
  (HTMLMediaElement.prototype as unknown as { setSinkId: unknown }).setSinkId = vi.fn(async () => {});
});

afterEach(() => {
  useVoiceStore.setState({ joined: false, peers: [], activePrioritySpeaker: null });
  delete (navigator as unknown as { wakeLock?: unknown }).wakeLock;
  delete (HTMLMediaElement.prototype as unknown as { setSinkId?: unknown }).setSinkId;
  localStorage.clear();
});

test('one audio element per peer with sound, ducked while another is the priority speaker, on the chosen output', () => {
  useVoiceStore.setState({
    peers: [peer('7', new FakeStream([new FakeTrack('audio')])), peer('8', new FakeStream([new FakeTrack('audio')])), peer('9', new FakeStream([new FakeTrack('video')])), peer('10', null)],
  });
  const { container } = render(<VoicePlayback />);
  const audio = () => [...container.querySelectorAll('audio')].map((a) => [a.dataset.voicePeer, a.volume]);
  expect(audio()).toEqual([
    ['7', 1],
    ['8', 1],
  ]);
  act(() => useVoiceStore.setState({ activePrioritySpeaker: '7' }));
  expect(audio()).toEqual([
    ['7', 1],
    ['8', 0.3],
  ]);
  const sink = (container.querySelector('audio') as unknown as { setSinkId: ReturnType<typeof vi.fn> }).setSinkId;
  expect(sink).toHaveBeenCalledWith('casque');
});

test('the screen stays awake while joined, and is let go on leaving', async () => {
  render(<VoicePlayback />);
  expect(request).not.toHaveBeenCalled();
  await act(async () => useVoiceStore.setState({ joined: true }));
  expect(request).toHaveBeenCalledWith('screen');
  await act(async () => useVoiceStore.setState({ joined: false }));
  expect(lock.release).toHaveBeenCalled();
});
