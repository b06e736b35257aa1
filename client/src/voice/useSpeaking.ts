import { useEffect, useState } from 'react';
import { voiceDeps } from './voiceDeps';

export const SPEAKING_POLL_MS = 80;
export const SPEAKING_LEVEL = 18;

let shared: AudioContext | null = null;
const context = () => {
  if (!shared || shared.state === 'closed') shared = voiceDeps.audioContext();
  if (shared.state === 'suspended') shared.resume().catch(() => {});
  return shared;
};

/** Mean of the lower half of the bins (the first 64 of 128). */
export function speakingLevel(bins: Uint8Array): number {
  const n = Math.min(64, bins.length);
  let sum = 0;
  for (let i = 0; i < n; i++) sum += bins[i]!;
  return n ? sum / n : 0;
}

/** Whether someone speaks in this stream: one analyser per stream, read every 80 ms. */
export function useSpeaking(stream: MediaStream | null | undefined, enabled = true): boolean {
  const [speaking, setSpeaking] = useState(false);
  const hasAudio = !!stream && stream.getAudioTracks().length > 0;
  useEffect(() => {
    if (!stream || !hasAudio || !enabled) {
      setSpeaking(false);
      return;
    }
    let source: MediaStreamAudioSourceNode | null = null;
    let timer: ReturnType<typeof setInterval> | null = null;
    try {
      const ctx = context();
      const analyser = ctx.createAnalyser();
      analyser.fftSize = 256;
      analyser.smoothingTimeConstant = 0.3;
      source = ctx.createMediaStreamSource(stream);
      source.connect(analyser);
      const bins = new Uint8Array(analyser.frequencyBinCount);
      timer = setInterval(() => {
        analyser.getByteFrequencyData(bins);
        setSpeaking(speakingLevel(bins) > SPEAKING_LEVEL);
      }, SPEAKING_POLL_MS);
    } catch {
      setSpeaking(false);
    }
    return () => {
      if (timer) clearInterval(timer);
      source?.disconnect();
    };
  }, [stream, hasAudio, enabled]);
  return speaking;
}
