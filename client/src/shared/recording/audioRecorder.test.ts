import { afterEach, describe, expect, test, vi } from 'vitest';
import { recordMicrophone, RecordingUnavailableError } from './audioRecorder';
import type { RecordingEnv } from './recordingPath';

vi.mock('./encoderRecorder', () => ({
  EncoderRecorder: class {
    readonly path = 'encoder';
    start() {
      return Promise.reject(new Error('Opus cannot be encoded here'));
    }
    cancel() {}
  },
}));

/** A microphone whose tracks say whether they were stopped. */
function microphone(trackCount = 2) {
  const tracks = Array.from({ length: trackCount }, () => ({ stop: vi.fn() }));
  const stream = { getTracks: () => tracks } as unknown as MediaStream;
  const getUserMedia = vi.fn(async () => stream);
  Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
  return { tracks, getUserMedia, live: () => tracks.filter((t) => t.stop.mock.calls.length === 0).length };
}

class WorkingRecorder {
  static isTypeSupported = (t: string) => t === 'audio/webm;codecs=opus';
  static last: WorkingRecorder;
  state: 'inactive' | 'recording' = 'inactive';
  mimeType = 'audio/webm;codecs=opus';
  ondataavailable: ((e: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  constructor() {
    WorkingRecorder.last = this;
  }
  start() {
    this.state = 'recording';
  }
  stop() {
    this.state = 'inactive';
    this.ondataavailable?.({ data: new Blob(['opus'], { type: this.mimeType }) });
    this.onstop?.();
  }
}

class ThrowingRecorder {
  static isTypeSupported = () => true;
  constructor() {
    throw new DOMException('The MediaRecorder is unsupported on this platform', 'NotSupportedError');
  }
}

const env = (mediaRecorder: unknown, encoder: boolean): RecordingEnv => ({
  microphone: true,
  mediaRecorder: mediaRecorder as RecordingEnv['mediaRecorder'],
  encoder,
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('recording the microphone', () => {
  test.each([
    ['a native recorder whose construction throws, no encoder', env(ThrowingRecorder, false)],
    ['a native recorder whose construction throws, then an encoder that cannot start', env(ThrowingRecorder, true)],
    ['an encoder that cannot start', env(undefined, true)],
  ])('%s: rejects as unavailable and leaves no live track', async (_name, recordingEnv) => {
    vi.stubGlobal('MediaRecorder', recordingEnv.mediaRecorder);
    const mic = microphone();
    await expect(recordMicrophone({ env: recordingEnv })).rejects.toBeInstanceOf(RecordingUnavailableError);
    expect(mic.getUserMedia).toHaveBeenCalled();
    expect(mic.live()).toBe(0);
  });

  test('where nothing can record, the microphone is never opened', async () => {
    const mic = microphone();
    await expect(recordMicrophone({ env: env(undefined, false) })).rejects.toBeInstanceOf(RecordingUnavailableError);
    expect(mic.getUserMedia).not.toHaveBeenCalled();
  });

  test('a refused microphone rejects with its own error, not as unavailable', async () => {
    const refusal = new DOMException('refusé', 'NotAllowedError');
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia: () => Promise.reject(refusal) }, configurable: true });
    await expect(recordMicrophone({ env: env(WorkingRecorder, false) })).rejects.toBe(refusal);
  });

  test('stopping hands over the file and closes the microphone', async () => {
    vi.stubGlobal('MediaRecorder', WorkingRecorder);
    const mic = microphone();
    const rec = await recordMicrophone({ env: env(WorkingRecorder, false) });
    expect(rec.path).toBe('native');
    expect(mic.live()).toBe(2);
    const { blob, type } = await rec.stop();
    expect(type).toBe('audio/webm;codecs=opus');
    expect(blob.size).toBe(4);
    expect(mic.live()).toBe(0);
  });

  test('cancelling drops the recording and closes the microphone', async () => {
    vi.stubGlobal('MediaRecorder', WorkingRecorder);
    const mic = microphone();
    const rec = await recordMicrophone({ env: env(WorkingRecorder, false) });
    rec.cancel();
    expect(WorkingRecorder.last.state).toBe('inactive');
    expect(mic.live()).toBe(0);
  });

  test('an error while recording closes the microphone and is reported', async () => {
    vi.stubGlobal('MediaRecorder', WorkingRecorder);
    const mic = microphone();
    const onError = vi.fn();
    await recordMicrophone({ env: env(WorkingRecorder, false), onError });
    WorkingRecorder.last.onerror?.(new Event('error'));
    expect(onError).toHaveBeenCalled();
    expect(mic.live()).toBe(0);
  });
});
