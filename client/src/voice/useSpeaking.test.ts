import { afterEach, expect, test, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { FakeAudioContext, FakeStream, FakeTrack } from './fakeMedia';
import { setVoiceDeps } from './voiceDeps';
import { speakingLevel, useSpeaking } from './useSpeaking';

const restores: (() => void)[] = [];
afterEach(() => {
  restores.splice(0).forEach((r) => r());
  vi.useRealTimers();
});

test.each([
  ['silence', Array(128).fill(0), 0],
  ['only the upper half loud', [...Array(64).fill(0), ...Array(64).fill(255)], 0],
  ['the lower half at 20', [...Array(64).fill(20), ...Array(64).fill(0)], 20],
])('%s: level %d', (_label, bins, level) => {
  expect(speakingLevel(Uint8Array.from(bins))).toBe(level);
});

test('an analyser of 256 points, smoothing 0.3, read every 80 ms: speaking above a mean of 18', () => {
  vi.useFakeTimers();
  const ctx = new FakeAudioContext();
  let loud = 19;
  restores.push(setVoiceDeps({ audioContext: () => ctx as unknown as AudioContext }));
  ctx.createAnalyser = () =>
    ctx.node('analyser', {
      fftSize: 2048,
      smoothingTimeConstant: 0.8,
      frequencyBinCount: 128,
      getByteFrequencyData: (bins: Uint8Array) => bins.fill(0).fill(loud, 0, 64),
    });
  const stream = new FakeStream([new FakeTrack('audio')]) as unknown as MediaStream;
  const { result } = renderHook(() => useSpeaking(stream));
  const analyser = ctx.nodes.find((n) => n.kind === 'analyser')!;
  expect([analyser.fftSize, analyser.smoothingTimeConstant]).toEqual([256, 0.3]);
  expect(result.current).toBe(false);
  act(() => void vi.advanceTimersByTime(80));
  expect(result.current).toBe(true);
  loud = 18;
  act(() => void vi.advanceTimersByTime(80));
  expect(result.current).toBe(false);
});
