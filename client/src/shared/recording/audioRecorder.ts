import { chooseRecordingPath, recordingEnv, ENCODED_TYPE, type RecordingEnv, type RecordingPath } from './recordingPath';
import { NativeRecorder } from './nativeRecorder';

export interface Recording {
  blob: Blob;
  /** The file's media type, e.g. `audio/webm;codecs=opus`. */
  type: string;
  /** Length of the recording in seconds. */
  seconds: number;
}

/** One recording of an audio stream, whichever way the engine records. */
export interface AudioRecorder {
  readonly path: RecordingPath['kind'];
  start(): Promise<void>;
  /** Seconds recorded so far. */
  elapsed(): number;
  /** Ends the recording and hands over the file. */
  stop(): Promise<Recording>;
  /** Ends the recording and drops what was recorded. */
  cancel(): void;
}

export interface RecorderOptions {
  /** Chunk length of the native recorder. */
  timesliceMs?: number;
  /** A failure while recording; the recorder has already released what it held. */
  onError?: (error: unknown) => void;
  env?: RecordingEnv;
}

/** The microphone could be opened but nothing here can record it. */
export class RecordingUnavailableError extends Error {
  constructor(cause?: unknown) {
    super('recording unavailable', { cause });
    this.name = 'RecordingUnavailableError';
  }
}

async function createEncoderRecorder(stream: MediaStream, options: RecorderOptions): Promise<AudioRecorder> {
  const { EncoderRecorder } = await import('./encoderRecorder');
  return new EncoderRecorder(stream, ENCODED_TYPE, options.onError);
}

/**
 * Starts recording a stream the caller owns (the caller stops its tracks). When the native recorder refuses
 * to start, the encoder path is tried before giving up.
 */
export async function startAudioRecorder(stream: MediaStream, options: RecorderOptions = {}): Promise<AudioRecorder> {
  const env = options.env ?? recordingEnv();
  const path = chooseRecordingPath(env);
  if (path.kind === 'none') throw new RecordingUnavailableError();
  if (path.kind === 'native') {
    const native = new NativeRecorder(stream, path.type, options.timesliceMs ?? 100, options.onError);
    try {
      await native.start();
      return native;
    } catch (error) {
      native.cancel();
      if (!env.encoder) throw new RecordingUnavailableError(error);
    }
  }
  let encoder: AudioRecorder | undefined;
  try {
    encoder = await createEncoderRecorder(stream, options);
    await encoder.start();
    return encoder;
  } catch (error) {
    encoder?.cancel();
    throw new RecordingUnavailableError(error);
  }
}

const stopTracks = (stream: MediaStream) => stream.getTracks().forEach((t) => t.stop());

/**
 * Opens the microphone and records it. A refused microphone rejects with getUserMedia's own error; any failure
 * after it opened stops every track and rejects with `RecordingUnavailableError`. Stopping or cancelling the
 * recorder, or an error while recording, closes the microphone.
 */
export async function recordMicrophone(options: RecorderOptions = {}): Promise<AudioRecorder> {
  const env = options.env ?? recordingEnv();
  if (chooseRecordingPath(env).kind === 'none') throw new RecordingUnavailableError();
  const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
  let recorder: AudioRecorder;
  try {
    recorder = await startAudioRecorder(stream, {
      ...options,
      env,
      onError: (error) => {
        stopTracks(stream);
        options.onError?.(error);
      },
    });
  } catch (error) {
    stopTracks(stream);
    throw error instanceof RecordingUnavailableError ? error : new RecordingUnavailableError(error);
  }
  return {
    path: recorder.path,
    start: () => recorder.start(),
    elapsed: () => recorder.elapsed(),
    stop: () => recorder.stop().finally(() => stopTracks(stream)),
    cancel: () => {
      try {
        recorder.cancel();
      } finally {
        stopTracks(stream);
      }
    },
  };
}
