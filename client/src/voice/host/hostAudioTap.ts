import { chainNodeOf } from '../noiseChain';
import { voiceDeps, voiceWarn } from '../voiceDeps';
import { hostInvoke } from './bridge';

/**
 * The page's outgoing audio, carried to the host: the track the audio chain hands to the senders runs through
 * a worklet that cuts it into 20 ms frames of 16-bit samples, posted here and sent with `voice.audio_frames`.
 * One tap for the whole page, whatever the number of peers; it stops when no peer sends.
 */
export const TAP_WORKLET_URL = '/host-audio-tap-worklet.js';
export const FRAME_SAMPLES = 960;
/** Frames waiting while calls are in flight; older ones are dropped past this. */
export const MAX_WAITING = 4;
/** Calls sent before the first is answered: the bridge keeps their order, and waiting for each answer added its round trip to every frame. */
export const MAX_IN_FLIGHT = 3;

export interface TapFrame {
  samples: Int16Array;
  /** epoch ms of the frame's first sample */
  at: number;
  /** a click after silence (bench only) */
  mark: boolean;
}

export interface TapBatch {
  samples: Int16Array;
  mark?: number;
  frames: TapFrame[];
}

/** Frames waiting for the bridge: at most `limit`, the oldest dropped and counted. */
export class FrameQueue {
  private frames: TapFrame[] = [];
  dropped = 0;
  constructor(private readonly limit = MAX_WAITING) {}

  get length(): number {
    return this.frames.length;
  }

  push(frame: TapFrame): void {
    this.frames.push(frame);
    while (this.frames.length > this.limit) {
      this.frames.shift();
      this.dropped += 1;
    }
  }

  /**
   * Everything waiting as one call; a marked frame always opens a call of its own so that its mark is
   * the time of the call's first sample.
   */
  take(withMarks: boolean): TapBatch | null {
    if (!this.frames.length) return null;
    let n = 1;
    while (n < this.frames.length && !(withMarks && this.frames[n]!.mark)) n += 1;
    const frames = this.frames.splice(0, n);
    const samples = new Int16Array(frames.reduce((sum, f) => sum + f.samples.length, 0));
    let offset = 0;
    for (const f of frames) {
      samples.set(f.samples, offset);
      offset += f.samples.length;
    }
    const first = frames[0]!;
    return withMarks && first.mark ? { samples, mark: first.at, frames } : { samples, frames };
  }

  clear(): void {
    this.frames = [];
  }
}

const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
/** two base64 digits per 12 bits: four to six times quicker than btoa over a char-code string */
const PAIRS = Array.from({ length: 4096 }, (_, i) => B64[i >> 6]! + B64[i & 63]!);

/** Base64 of the samples' bytes (little-endian on every engine we run on). */
export function encodeSamples(samples: Int16Array): string {
  const b = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  const whole = b.length - (b.length % 3);
  let text = '';
  for (let i = 0; i < whole; i += 3) {
    const v = (b[i]! << 16) | (b[i + 1]! << 8) | b[i + 2]!;
    text += PAIRS[v >> 12]! + PAIRS[v & 4095]!;
  }
  if (b.length - whole === 1) text += PAIRS[b[whole]! << 4]! + '==';
  else if (b.length - whole === 2) {
    const v = (b[whole]! << 16) | (b[whole + 1]! << 8);
    text += PAIRS[v >> 12]! + B64[(v >> 6) & 63]! + '=';
  }
  return text;
}

const benchMode = () => (window as { __qnVoiceBench?: unknown }).__qnVoiceBench;
/** true: frames timed from the click's sample on the context clock; 'arrival': from reaching this thread */
const benchMarks = () => benchMode() === true || benchMode() === 'arrival';

export const tapDeps = {
  node: (ctx: AudioContext): AudioWorkletNode => new AudioWorkletNode(ctx, 'host-audio-tap', { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 1, channelCountMode: 'explicit' }),
  send: (args: { data: string; mark?: number }) => hostInvoke('voice.audio_frames', args),
  /** Joining the audio chain's last node in its own context avoids a second context reading the chain's track, which costs this engine a good share of a core. */
  chainNode: chainNodeOf,
};

interface Running {
  ctx: AudioContext;
  node: AudioWorkletNode | null;
  sink: GainNode | null;
  source: MediaStreamAudioSourceNode | null;
  /** undoes the link from the audio chain's last node, when the tap reads there */
  unlink: (() => void) | null;
  track: MediaStreamTrack | null;
  loaded: Promise<void> | null;
}

const owners = new Map<object, MediaStreamTrack>();
const queue = new FrameQueue();
const tap: Running = { ctx: null as unknown as AudioContext, node: null, sink: null, source: null, unlink: null, track: null, loaded: null };
/** the tap's own context, for tracks that do not come out of the audio chain */
let own: AudioContext | null = null;
let inFlight = 0;
let failures = 0;
let work: Promise<void> = Promise.resolve();

function pump(): void {
  if (inFlight >= MAX_IN_FLIGHT) return;
  const batch = queue.take(benchMarks());
  if (!batch) return;
  inFlight += 1;
  const args: { data: string; mark?: number } = { data: encodeSamples(batch.samples) };
  if (batch.mark !== undefined) args.mark = batch.mark;
  for (const f of batch.frames) tap.node?.port.postMessage(f.samples.buffer, [f.samples.buffer]);
  tapDeps
    .send(args)
    .catch((err) => {
      // one warning, not fifty a second
      if (failures++ === 0) voiceWarn('envoi audio vers l’hôte', err);
    })
    .finally(() => {
      inFlight = Math.max(0, inFlight - 1);
      pump();
    });
}

/**
 * Epoch ms of a context time: now, less how long ago the context's clock passed it. Not getOutputTimestamp:
 * WebKitGTK's maps the context clock seconds away from performance.now().
 */
function epochOf(ctx: AudioContext, contextTime: number): number {
  return performance.timeOrigin + performance.now() - (ctx.currentTime - contextTime) * 1000;
}

function onFrame(e: MessageEvent): void {
  const d = e.data as { buf?: unknown; t?: unknown; mark?: unknown } | null;
  if (!d || !(d.buf instanceof ArrayBuffer)) return;
  const at = benchMode() === 'arrival' ? performance.timeOrigin + performance.now() : epochOf(tap.ctx, Number(d.t) || 0);
  queue.push({ samples: new Int16Array(d.buf), at, mark: d.mark === true });
  pump();
}

function stopNode(): void {
  tap.node?.disconnect();
  tap.node?.port.postMessage('stop');
  if (tap.node) tap.node.port.onmessage = null;
  tap.node = null;
  tap.sink?.disconnect();
  tap.sink = null;
}

async function apply(): Promise<void> {
  const wanted = [...owners.values()].pop() ?? null;
  if (wanted === tap.track) return;
  tap.source?.disconnect();
  tap.source = null;
  tap.unlink?.();
  tap.unlink = null;
  tap.track = wanted;
  if (!wanted) {
    stopNode();
    queue.clear();
    if (own && own.state === 'running') await own.suspend().catch(() => {});
    return;
  }
  const direct = tapDeps.chainNode(wanted);
  if (!direct && (!own || own.state === 'closed')) own = voiceDeps.audioContext({ sampleRate: 48_000 });
  const ctx = direct ? direct.ctx : own!;
  if (tap.ctx !== ctx) {
    stopNode();
    tap.ctx = ctx;
    tap.loaded = null;
  }
  if (ctx === own && own.state === 'suspended') await own.resume().catch(() => {});
  tap.loaded ??= ctx.audioWorklet.addModule(TAP_WORKLET_URL);
  try {
    await tap.loaded;
  } catch (err) {
    tap.loaded = null;
    tap.track = null;
    voiceWarn('chargement host-audio-tap-worklet', err);
    return;
  }
  if (tap.track !== wanted) return;
  if (!tap.node) {
    tap.node = tapDeps.node(ctx);
    tap.node.port.onmessage = onFrame;
    tap.sink = ctx.createGain();
    tap.sink.gain.value = 0;
    // pulled by the destination, heard nowhere
    tap.node.connect(tap.sink);
    tap.sink.connect(ctx.destination);
  }
  const node = tap.node;
  if (direct) {
    direct.node.connect(node);
    tap.unlink = () => {
      try {
        direct.node.disconnect(node);
      } catch {
        /* the chain is gone already */
      }
    };
  } else {
    tap.source = ctx.createMediaStreamSource(voiceDeps.newStream([wanted]));
    tap.source.connect(node);
  }
}

/** What this owner (one peer's audio sender) sends now: a track, or null for nothing. */
export function tapUse(owner: object, track: MediaStreamTrack | null): Promise<void> {
  owners.delete(owner);
  if (track) owners.set(owner, track);
  work = work.then(apply).catch((err) => voiceWarn('prise audio vers l’hôte', err));
  return work;
}

export function tapStats(): { dropped: number; waiting: number; sending: boolean } {
  return { dropped: queue.dropped, waiting: queue.length, sending: tap.track !== null };
}

/** Stops the tap and closes its own context (sign-out); the audio chain's is the session's to close. */
export function resetTap(): Promise<void> {
  owners.clear();
  work = work
    .then(apply)
    .catch((err) => voiceWarn('arrêt de la prise audio', err))
    .then(() => {
      if (own && own.state !== 'closed') void own.close().catch(() => {});
      own = null;
      tap.ctx = null as unknown as AudioContext;
      tap.loaded = null;
      queue.dropped = 0;
      failures = 0;
      inFlight = 0;
    });
  return work;
}
