const CANDIDATES = ['audio/webm;codecs=opus', 'audio/webm', 'audio/ogg', 'audio/mp4'];

/** The first type this browser can record, or '' to let it choose. */
export function pickMimeType(supported: (type: string) => boolean): string {
  return CANDIDATES.find((t) => supported(t)) ?? '';
}

export function recordingExtension(type: string): string {
  if (type.includes('ogg')) return 'ogg';
  if (type.includes('mp4')) return 'mp4';
  return 'webm';
}

export function recordingFileName(type: string, now: Date): string {
  const stamp = now.toISOString().slice(0, 19).replaceAll(':', '-');
  return `quillnest-recording-${stamp}.${recordingExtension(type || 'audio/webm')}`;
}

export const recordingAvailable = () => typeof MediaRecorder !== 'undefined';
