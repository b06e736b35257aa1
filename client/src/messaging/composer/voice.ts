const TYPES = ['audio/webm;codecs=opus', 'audio/webm', 'audio/ogg', 'audio/mp4'];

export const voiceSupported = () =>
  typeof window !== 'undefined' && typeof window.MediaRecorder === 'function' && !!navigator.mediaDevices?.getUserMedia;

/** The first type the engine records, or '' for its default. */
export function pickVoiceType(isSupported: (type: string) => boolean): string {
  return TYPES.find((t) => isSupported(t)) ?? '';
}

export function voiceExtension(type: string): string {
  if (type.includes('ogg')) return 'ogg';
  if (type.includes('mp4')) return 'm4a';
  return 'webm';
}

export const voiceFileName = (type: string, now = Date.now()) => `voice-${now}.${voiceExtension(type)}`;
