/** Sound cues synthesised with Web Audio in one shared context; silenced by `audio_notif_enabled`. */
export type Cue = 'join' | 'leave' | 'message' | 'mention' | 'ring' | 'ringback';

let context: AudioContext | null = null;

export const soundsEnabled = () => localStorage.getItem('audio_notif_enabled') !== 'false';

function audio(): AudioContext | null {
  try {
    const Ctor = window.AudioContext ?? (window as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!Ctor) return null;
    context ??= new Ctor();
    if (context.state === 'suspended') void context.resume().catch(() => {});
    return context;
  } catch {
    return null;
  }
}

function tone(ctx: AudioContext, at: number, f1: number, f2: number, seconds: number, gain: number) {
  const osc = ctx.createOscillator();
  const g = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(f1, at);
  if (f2 !== f1) osc.frequency.exponentialRampToValueAtTime(f2, at + seconds);
  g.gain.setValueAtTime(gain, at);
  g.gain.exponentialRampToValueAtTime(0.0001, at + seconds);
  osc.connect(g).connect(ctx.destination);
  osc.start(at);
  osc.stop(at + seconds);
}

function chirp(ctx: AudioContext, at: number) {
  const osc = ctx.createOscillator();
  const g = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(880, at);
  osc.frequency.linearRampToValueAtTime(1100, at + 0.18);
  g.gain.setValueAtTime(0, at);
  g.gain.linearRampToValueAtTime(0.2, at + 0.02);
  g.gain.exponentialRampToValueAtTime(0.0001, at + 0.18);
  osc.connect(g).connect(ctx.destination);
  osc.start(at);
  osc.stop(at + 0.2);
}

let idle: ReturnType<typeof setTimeout> | null = null;

/** A running context keeps a rendering thread and a sound-server stream busy: it sleeps between cues. */
function sleepSoon(ctx: AudioContext): void {
  if (idle) clearTimeout(idle);
  idle = setTimeout(() => {
    idle = null;
    if (ctx.state === 'running') void ctx.suspend().catch(() => {});
  }, CUE_TAIL_MS);
}

/** Longer than the longest cue (the three chirps of a ring). */
export const CUE_TAIL_MS = 2000;

export function playCue(cue: Cue): void {
  if (!soundsEnabled()) return;
  const ctx = audio();
  if (!ctx) return;
  sleepSoon(ctx);
  try {
    const t = ctx.currentTime;
    switch (cue) {
      case 'join':
        return tone(ctx, t, 220, 440, 0.3, 0.15);
      case 'leave':
        return tone(ctx, t, 440, 220, 0.3, 0.15);
      case 'message':
        return tone(ctx, t, 800, 800, 0.05, 0.1);
      case 'mention':
        tone(ctx, t, 880, 880, 0.2, 0.15);
        return tone(ctx, t + 0.25, 1100, 1100, 0.2, 0.15);
      case 'ring':
        for (const start of [0, 0.25, 0.5]) chirp(ctx, t + start);
        return;
      case 'ringback':
        return tone(ctx, t, 440, 440, 0.8, 0.08);
    }
  } catch {
    // A cue that cannot play is skipped.
  }
}

/** Ringback repeated every 3 000 ms until the returned function is called. */
export function startRingback(): () => void {
  playCue('ringback');
  const id = setInterval(() => playCue('ringback'), 3000);
  return () => clearInterval(id);
}
