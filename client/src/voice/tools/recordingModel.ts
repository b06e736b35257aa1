export function recordingExtension(type: string): string {
  if (type.includes('ogg')) return 'ogg';
  if (type.includes('mp4')) return 'mp4';
  return 'webm';
}

export function recordingFileName(type: string, now: Date): string {
  const stamp = now.toISOString().slice(0, 19).replaceAll(':', '-');
  return `quillnest-recording-${stamp}.${recordingExtension(type || 'audio/webm')}`;
}
