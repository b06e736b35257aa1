/** "m:ss" under an hour, else "h:mm:ss". */
export function formatDuration(totalSeconds: number): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = String(s % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${sec}` : `${m}:${sec}`;
}

/** The call panel's status line. */
export function callStatusText(state: 'idle' | 'calling' | 'ringing' | 'connected', type: 'voice' | 'video', seconds: number): string {
  if (state === 'calling') return 'Appel en cours...';
  if (state === 'ringing') return 'Connexion...';
  if (state === 'connected') return `${type === 'voice' ? '● ' : ''}Connecté — ${formatDuration(seconds)}`;
  return '';
}
