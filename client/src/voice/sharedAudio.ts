import { voiceDeps } from './voiceDeps';

/**
 * One context for the voice feature's meters and silent streams. A running context costs the engine a
 * rendering thread and a sound-server stream even when it plays nothing (in WebKitGTK a few % of a core
 * each), so this one runs only while a meter holds it.
 */
let ctx: AudioContext | null = null;
let holders = 0;

function current(): AudioContext {
  if (!ctx || ctx.state === 'closed') {
    ctx = voiceDeps.audioContext({ sampleRate: 48_000 });
    holders = 0;
  }
  return ctx;
}

/** The shared context, running until the matching release. */
export function holdAudioContext(): AudioContext {
  const c = current();
  holders += 1;
  if (c.state === 'suspended') c.resume().catch(() => {});
  return c;
}

export function releaseAudioContext(c: AudioContext): void {
  if (c !== ctx || holders === 0) return;
  holders -= 1;
  if (holders === 0 && c.state === 'running') c.suspend().catch(() => {});
}

/** The shared context without holding it: for nodes that need no processing (a silent destination). */
export function idleAudioContext(): AudioContext {
  const c = current();
  if (holders === 0 && c.state === 'running') c.suspend().catch(() => {});
  return c;
}
