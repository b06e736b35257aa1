import { afterEach, expect, test } from 'vitest';
import { renderHook } from '@testing-library/react';
import { FakeAudioContext, FakeStream, FakeTrack } from './fakeMedia';
import { holdAudioContext, idleAudioContext, releaseAudioContext } from './sharedAudio';
import { useSpeaking } from './useSpeaking';
import { setVoiceDeps } from './voiceDeps';

const restores: (() => void)[] = [];
afterEach(() => restores.splice(0).forEach((r) => r()));

const settle = () => new Promise((r) => setTimeout(r, 0));

test('one context runs while something holds it and sleeps when the last lets go; a closed one is replaced', async () => {
  restores.push(setVoiceDeps({ audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext }));
  const a = holdAudioContext();
  const b = holdAudioContext();
  expect(b).toBe(a);
  releaseAudioContext(a);
  await settle();
  expect(a.state).toBe('running');
  releaseAudioContext(b);
  releaseAudioContext(b); // one release too many changes nothing
  await settle();
  expect(a.state).toBe('suspended');
  expect(idleAudioContext()).toBe(a);
  expect(holdAudioContext()).toBe(a);
  await settle();
  expect(a.state).toBe('running');
  releaseAudioContext(a);
  await a.close();
  const c = holdAudioContext();
  expect(c).not.toBe(a);
  releaseAudioContext(c);
});

test('meters mounted and unmounted leave the shared context asleep', async () => {
  restores.push(setVoiceDeps({ audioContext: (o) => new FakeAudioContext(o) as unknown as AudioContext }));
  const streams = [1, 2, 3].map(() => new FakeStream([new FakeTrack('audio')]) as unknown as MediaStream);
  const hooks = streams.map((s) => renderHook(() => useSpeaking(s)));
  const ctx = idleAudioContext();
  await settle();
  expect(ctx.state).toBe('running');
  for (const h of hooks) h.unmount();
  await settle();
  expect(ctx.state).toBe('suspended');
});
