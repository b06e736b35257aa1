import { startAudioRecorder, type AudioRecorder, type RecorderOptions } from './audioRecorder';
import { NativeRecorder } from './nativeRecorder';
import { recordingEnv, videoRecordingType } from './recordingPath';

/** A recording of a stream the caller owns; `video` says whether its camera is in the file. */
export interface StreamRecorder extends AudioRecorder {
  readonly video: boolean;
}

const live = (tracks: MediaStreamTrack[]) => tracks.filter((t) => t.readyState !== 'ended');

/**
 * Records the tracks the stream has now (a camera turned on later is not added): camera and sound where the
 * engine's own recorder writes WebM video, else the sound alone, whichever way `startAudioRecorder` can.
 * Rejects with `RecordingUnavailableError` when nothing here records sound. The caller stops the tracks.
 */
export async function startStreamRecorder(stream: MediaStream, options: RecorderOptions = {}): Promise<StreamRecorder> {
  const env = options.env ?? recordingEnv();
  const audio = live(stream.getAudioTracks());
  const video = live(stream.getVideoTracks());
  const videoType = video.length ? videoRecordingType(env) : null;
  if (videoType) {
    // a stream of its own, so that tracks the session adds or removes later cannot break the recorder
    const native = new NativeRecorder(new MediaStream([...audio, ...video]), videoType, options.timesliceMs ?? 1000, options.onError);
    try {
      await native.start();
      return Object.assign(native, { video: true });
    } catch {
      native.cancel();
    }
  }
  const sound = await startAudioRecorder(new MediaStream(audio), { ...options, env });
  return Object.assign(sound, { video: false });
}
