/** Types tried in order on the native recorder; the encoder path always writes the first one. */
export const RECORDING_TYPES = ['audio/webm;codecs=opus', 'audio/webm', 'audio/ogg', 'audio/mp4'];
export const ENCODED_TYPE = 'audio/webm;codecs=opus';
/** Camera and sound in one file: only the engine's own recorder writes video, and only WebM is trusted. */
export const VIDEO_RECORDING_TYPES = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'];

/** What the engine offers for recording, gathered by `recordingEnv`. */
export interface RecordingEnv {
  microphone: boolean;
  /** The engine's MediaRecorder, when defined. */
  mediaRecorder?: { isTypeSupported?: (type: string) => boolean };
  /** WebCodecs' AudioEncoder and AudioData with an AudioWorklet to feed them. */
  encoder: boolean;
}

export type RecordingPath = { kind: 'native'; type: string } | { kind: 'encoder'; type: string } | { kind: 'none' };

function supportedType(isTypeSupported: (type: string) => boolean): string | null {
  for (const type of RECORDING_TYPES) {
    try {
      if (isTypeSupported(type)) return type;
    } catch {
      // an engine that throws here cannot record that type either
    }
  }
  return null;
}

/**
 * The way this engine can record: its own MediaRecorder when it says it records one of our types (or cannot
 * say, '' meaning its default; MP4 only when there is no encoder path), else the encoder path. A MediaRecorder that records none of them is taken
 * as unusable: some engines define it and then refuse to construct it.
 */
export function chooseRecordingPath(env: RecordingEnv): RecordingPath {
  if (!env.microphone) return { kind: 'none' };
  const native = env.mediaRecorder;
  if (native) {
    if (typeof native.isTypeSupported !== 'function') return { kind: 'native', type: '' };
    const type = supportedType(native.isTypeSupported.bind(native));
    // An engine that offers only MP4 (WebKitGTK with GStreamer's plugins-bad) was seen to upload an empty
    // file; the encoder path writes the same WebM everywhere.
    if (type !== null && !(type === 'audio/mp4' && env.encoder)) return { kind: 'native', type };
  }
  if (env.encoder) return { kind: 'encoder', type: ENCODED_TYPE };
  return { kind: 'none' };
}

/**
 * The type in which the engine's own recorder takes camera and sound together, or null. An engine that cannot
 * say is not trusted with video: one was seen to claim a type and write an empty file.
 */
export function videoRecordingType(env: RecordingEnv): string | null {
  const native = env.mediaRecorder;
  if (!native || typeof native.isTypeSupported !== 'function') return null;
  for (const type of VIDEO_RECORDING_TYPES) {
    try {
      if (native.isTypeSupported(type)) return type;
    } catch {
      // as for audio: a type the check throws on is not recorded
    }
  }
  return null;
}

export function recordingEnv(): RecordingEnv {
  if (typeof window === 'undefined') return { microphone: false, encoder: false };
  const w = window as Window & { MediaRecorder?: unknown; AudioEncoder?: unknown; AudioData?: unknown; AudioWorkletNode?: unknown };
  return {
    microphone: typeof navigator.mediaDevices?.getUserMedia === 'function',
    mediaRecorder: typeof w.MediaRecorder === 'function' ? (w.MediaRecorder as RecordingEnv['mediaRecorder']) : undefined,
    encoder: typeof w.AudioEncoder === 'function' && typeof w.AudioData === 'function' && typeof w.AudioWorkletNode === 'function',
  };
}

export const recordingSupported = (env: RecordingEnv = recordingEnv()) => chooseRecordingPath(env).kind !== 'none';
