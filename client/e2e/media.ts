import type { Page } from '@playwright/test';

/** Loudest frequency bin of the stream playing in the audio element `selector` names, read through an analyser (0 = silence). */
export function loudness(page: Page, selector: string): Promise<number> {
  return page.evaluate(async (sel) => {
    const el = document.querySelector<HTMLAudioElement>(sel);
    const stream = el?.srcObject as MediaStream | null;
    if (!stream || stream.getAudioTracks().length === 0) return 0;
    const ctx = new AudioContext();
    const analyser = ctx.createAnalyser();
    ctx.createMediaStreamSource(stream).connect(analyser);
    const bins = new Uint8Array(analyser.frequencyBinCount);
    let best = 0;
    for (let i = 0; i < 20; i++) {
      await new Promise((r) => setTimeout(r, 50));
      analyser.getByteFrequencyData(bins);
      best = Math.max(best, ...bins);
    }
    await ctx.close();
    return best;
  }, selector);
}

/** Loudness of a voice peer's hidden audio element. */
export const peerLoudness = (page: Page, userId: string) => loudness(page, `audio[data-voice-peer="${userId}"]`);
