import { useEffect, useState } from 'react';
import { holdAudioContext, releaseAudioContext } from './sharedAudio';

export const METER_THRESHOLD = 10;

/** Mean of every bin of a 256-point analyser. */
export function meterLevel(bins: Uint8Array): number {
  let sum = 0;
  for (const b of bins) sum += b;
  return bins.length ? sum / bins.length : 0;
}

/** Bars lit out of four: none at or below the threshold, then one more per 25 of mean level. */
export const litBars = (level: number) => (level > METER_THRESHOLD ? Math.min(4, Math.max(1, Math.ceil(level / 25))) : 0);

function Meter({ stream }: { stream: MediaStream }) {
  const [lit, setLit] = useState(0);
  useEffect(() => {
    let stop = () => {};
    const ctx = holdAudioContext();
    try {
      const analyser = ctx.createAnalyser();
      analyser.fftSize = 256;
      const source = ctx.createMediaStreamSource(stream);
      source.connect(analyser);
      const bins = new Uint8Array(analyser.frequencyBinCount);
      const id = setInterval(() => {
        analyser.getByteFrequencyData(bins);
        setLit(litBars(meterLevel(bins)));
      }, 100);
      stop = () => {
        clearInterval(id);
        source.disconnect();
      };
    } catch {
      // no meter where audio analysis is refused
    }
    return () => {
      stop();
      releaseAudioContext(ctx);
    };
  }, [stream]);
  return (
    <span className="qn-voice-meter" aria-hidden="true">
      {[0, 1, 2, 3].map((i) => (
        <span key={i} className={i < lit ? 'qn-voice-meter-on' : undefined} />
      ))}
    </span>
  );
}

/** The "Vocal" strip: up to three participants with sound, each with a level meter. */
export function AudioStrip({ items }: { items: { userId: string; name: string; stream: MediaStream }[] }) {
  if (items.length === 0) return null;
  return (
    <div className="qn-voice-strip-audio" role="group" aria-label="Vocal">
      <strong>Vocal</strong>
      {items.slice(0, 3).map((i) => (
        <span key={i.userId} className="qn-voice-strip-item">
          {i.name}
          <Meter stream={i.stream} />
        </span>
      ))}
      {items.length > 3 && <span>+{items.length - 3}</span>}
    </div>
  );
}
