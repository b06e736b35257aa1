import client from '../core/session/client';

/** What the voice session takes from the browser and the service; tests swap these. */
export interface VoiceDeps {
  getUserMedia: (c: MediaStreamConstraints) => Promise<MediaStream>;
  getDisplayMedia: (c: DisplayMediaStreamOptions) => Promise<MediaStream>;
  fetchIceConfig: () => Promise<{ ice_servers?: RTCIceServer[] }>;
  audioContext: (options?: AudioContextOptions) => AudioContext;
  newStream: (tracks?: MediaStreamTrack[]) => MediaStream;
  gateNode: (ctx: AudioContext) => AudioNode;
}

const defaults: VoiceDeps = {
  getUserMedia: (c) => navigator.mediaDevices.getUserMedia(c),
  getDisplayMedia: (c) => navigator.mediaDevices.getDisplayMedia(c),
  fetchIceConfig: () => client.get('/voice/ice-config').then((r) => r.data as { ice_servers?: RTCIceServer[] }),
  audioContext: (options) => new AudioContext(options),
  newStream: (tracks) => (tracks ? new MediaStream(tracks) : new MediaStream()),
  gateNode: (ctx) => new AudioWorkletNode(ctx, 'noise-gate-processor'),
};

export const voiceDeps: VoiceDeps = { ...defaults };

export function setVoiceDeps(partial: Partial<VoiceDeps>): () => void {
  const before = { ...voiceDeps };
  Object.assign(voiceDeps, partial);
  return () => void Object.assign(voiceDeps, before);
}

export const voiceWarn = (text: string, err?: unknown) => console.warn(`[voice] ${text}`, err ?? '');
