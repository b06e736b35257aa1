import { recordingSupported } from '../../shared/recording/recordingPath';

/** Whether something here can actually record the microphone (not merely whether MediaRecorder is defined). */
export const voiceSupported = () => recordingSupported();

export const VOICE_UNAVAILABLE = "L'enregistrement audio n'est pas disponible ici";

export function voiceExtension(type: string): string {
  if (type.includes('ogg')) return 'ogg';
  if (type.includes('mp4')) return 'm4a';
  return 'webm';
}

export const voiceFileName = (type: string, now = Date.now()) => `voice-${now}.${voiceExtension(type)}`;
