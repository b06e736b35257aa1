import { afterEach, expect, test, vi } from 'vitest';
import { startStreamRecorder } from './streamRecorder';
import type { RecordingEnv } from './recordingPath';

class Stream {
  constructor(public tracks: { kind: string; readyState: string }[]) {}
  getTracks = () => this.tracks;
  getAudioTracks = () => this.tracks.filter((t) => t.kind === 'audio');
  getVideoTracks = () => this.tracks.filter((t) => t.kind === 'video');
}

/** Claims WebM video but refuses it when built, as an engine without a video encoder would. */
class VideoRefusingRecorder {
  static made: VideoRefusingRecorder[] = [];
  static isTypeSupported = (t: string) => t === 'video/webm;codecs=vp8,opus' || t === 'audio/webm';
  state = 'inactive';
  mimeType: string;
  constructor(
    public stream: Stream,
    options: MediaRecorderOptions,
  ) {
    if (options.mimeType?.startsWith('video/')) throw new DOMException('no video encoder', 'NotSupportedError');
    this.mimeType = options.mimeType!;
    VideoRefusingRecorder.made.push(this);
  }
  start() {
    this.state = 'recording';
  }
}

afterEach(() => vi.unstubAllGlobals());

test('a video recorder that refuses to start leaves the sound recorded alone, on the live tracks only', async () => {
  vi.stubGlobal('MediaStream', Stream);
  vi.stubGlobal('MediaRecorder', VideoRefusingRecorder);
  const mic = { kind: 'audio', readyState: 'live' };
  const ended = { kind: 'audio', readyState: 'ended' };
  const camera = { kind: 'video', readyState: 'live' };
  const env: RecordingEnv = { microphone: true, mediaRecorder: VideoRefusingRecorder, encoder: false };
  const rec = await startStreamRecorder(new Stream([ended, mic, camera]) as unknown as MediaStream, { env });
  expect(rec).toMatchObject({ video: false, path: 'native' });
  expect(VideoRefusingRecorder.made).toHaveLength(1);
  expect(VideoRefusingRecorder.made[0]).toMatchObject({ mimeType: 'audio/webm', state: 'recording' });
  expect(VideoRefusingRecorder.made[0]!.stream.tracks).toEqual([mic]);
});
