import { useEffect, useState } from 'react';
import { remoteLevel } from './rtc';
import { holdAudioContext, releaseAudioContext } from './sharedAudio';

export const SPEAKING_POLL_MS = 80;
export const SPEAKING_LEVEL = 18;
/**
 * The same decision on the desktop host's linear RMS level of a peer: the analyser's mean of 18 over the
 * lower 64 bins (-100..-30 dB scale) is crossed by speech from about -55 dBFS RMS, i.e. 0.0018.
 */
export const SPEAKING_RMS = 0.0018;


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
    if (remoteLevel(stream) !== null) {
      // plays in the host, silent here: its level comes from the host
      const poll = setInterval(() => setSpeaking((remoteLevel(stream) ?? 0) > SPEAKING_RMS), SPEAKING_POLL_MS);
      return () => clearInterval(poll);
    }
    let source: MediaStreamAudioSourceNode | null = null;
    let timer: ReturnType<typeof setInterval> | null = null;
    const ctx = holdAudioContext();
    try {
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
      releaseAudioContext(ctx);
    };
  }, [stream, hasAudio, enabled]);
  return speaking;
}
