import { voiceDeps, voiceWarn } from './voiceDeps';

export const WORKLET_URL = '/noise-gate-worklet.js';

/** The microphone chain and the screen-audio mix of the current session. */
export const chain = {
  ctx: null as AudioContext | null,
  /** the worklet loading of `ctx`, shared by later builds; dropped when it fails */
  worklet: null as Promise<void> | null,
  output: null as GainNode | null,
  processed: null as MediaStream | null,
  mixCtx: null as AudioContext | null,
};

function chainContext(): AudioContext {
  if (!chain.ctx || chain.ctx.state === 'closed') {
    chain.ctx = voiceDeps.audioContext({ sampleRate: 48_000 });
    chain.worklet = null;
  }
  if (chain.ctx.state === 'suspended') chain.ctx.resume().catch(() => {});
  return chain.ctx;
}

async function loadGate(ctx: AudioContext): Promise<boolean> {
  if (!chain.worklet) {
    const loading = ctx.audioWorklet.addModule(WORKLET_URL);
    chain.worklet = loading;
    loading.catch(() => {
      if (chain.worklet === loading) chain.worklet = null;
    });
  }
  try {
    await chain.worklet;
    return true;
  } catch (err) {
    voiceWarn('chargement noise-gate-worklet', err);
    return false;
  }
}

/** Filters, gate, compressor and make-up gain over the stream's microphone; the input itself on any error. */
export async function _buildNoiseChain(input: MediaStream): Promise<MediaStream> {
  try {
    const ctx = chainContext();
    const source = ctx.createMediaStreamSource(input);
    const highpass = ctx.createBiquadFilter();
    highpass.type = 'highpass';
    highpass.frequency.value = 85;
    highpass.Q.value = 0.5;
    const lowpass = ctx.createBiquadFilter();
    lowpass.type = 'lowpass';
    lowpass.frequency.value = 8000;
    lowpass.Q.value = 0.5;
    const compressor = ctx.createDynamicsCompressor();
    compressor.threshold.value = -55;
    compressor.knee.value = 30;
    compressor.ratio.value = 12;
    compressor.attack.value = 0.003;
    compressor.release.value = 0.15;
    const gain = ctx.createGain();
    gain.gain.value = 1.4;
    const destination = ctx.createMediaStreamDestination();
    const gated = await loadGate(ctx);
    source.connect(highpass);
    highpass.connect(lowpass);
    if (gated) {
      const gate = voiceDeps.gateNode(ctx);
      lowpass.connect(gate);
      gate.connect(compressor);
    } else {
      lowpass.connect(compressor);
    }
    compressor.connect(gain);
    gain.connect(destination);
    for (const t of input.getVideoTracks()) destination.stream.addTrack(t);
    chain.output = gain;
    chain.processed = destination.stream;
    return destination.stream;
  } catch (err) {
    voiceWarn('construction de la chaîne audio', err);
    return input;
  }
}

export const chainActive = () => chain.output !== null;

/** The chain's last node and context when `track` is the chain's output: readers can join it there directly. */
export function chainNodeOf(track: MediaStreamTrack): { ctx: AudioContext; node: AudioNode } | null {
  if (!chain.ctx || !chain.output || chain.ctx.state === 'closed') return null;
  return chain.processed?.getAudioTracks().some((t) => t === track) ? { ctx: chain.ctx, node: chain.output } : null;
}

export function teardownNoiseChain(): void {
  chain.output = null;
  const ctx = chain.ctx;
  chain.ctx = null;
  chain.worklet = null;
  chain.processed = null;
  if (ctx && ctx.state !== 'closed') ctx.close().catch(() => {});
}

/** Microphone plus the screen's audio, summed into one track; the microphone alone if that fails. */
export function mixAudio(system: MediaStreamTrack, mic: MediaStreamTrack): MediaStreamTrack {
  try {
    if (!chain.mixCtx || chain.mixCtx.state === 'closed') chain.mixCtx = voiceDeps.audioContext();
    const ctx = chain.mixCtx;
    if (ctx.state === 'suspended') ctx.resume().catch(() => {});
    const destination = ctx.createMediaStreamDestination();
    ctx.createMediaStreamSource(voiceDeps.newStream([mic])).connect(destination);
    ctx.createMediaStreamSource(voiceDeps.newStream([system])).connect(destination);
    const mixed = destination.stream.getAudioTracks()[0];
    if (!mixed) throw new Error('aucune piste mixée');
    return mixed;
  } catch (err) {
    voiceWarn('mixage audio système+micro', err);
    return mic;
  }
}

export function closeMixing(): void {
  const ctx = chain.mixCtx;
  chain.mixCtx = null;
  if (ctx && ctx.state !== 'closed') ctx.close().catch(() => {});
}
