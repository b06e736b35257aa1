import { describe, expect, test, vi } from 'vitest';
import { startCaptions, type Captions, type RecognitionLike } from './captions';

class FakeRecognition implements RecognitionLike {
  lang = '';
  continuous = false;
  interimResults = false;
  onresult: RecognitionLike['onresult'] = null;
  onerror: RecognitionLike['onerror'] = null;
  onend: RecognitionLike['onend'] = null;
  start = vi.fn();
  stop = vi.fn();
  say(items: [string, boolean][], resultIndex = 0) {
    this.onresult?.({ resultIndex, results: items.map(([t, isFinal]) => ({ isFinal, 0: { transcript: t } })) });
  }
}

function setup() {
  const rec = new FakeRecognition();
  const seen: Captions[] = [];
  const fatal = vi.fn();
  const stop = startCaptions(() => rec, (c) => seen.push(c), fatal);
  return { rec, seen, fatal, stop };
}

describe('live captions', () => {
  test('French, continuous, interim; keeps the last four final phrases and the current interim one', () => {
    const { rec, seen } = setup();
    expect([rec.lang, rec.continuous, rec.interimResults]).toEqual(['fr-FR', true, true]);
    for (const w of ['un', 'deux', 'trois', 'quatre', 'cinq']) rec.say([[w, true]]);
    rec.say([['six en cours', false]]);
    expect(seen.at(-1)).toEqual({ finals: ['deux', 'trois', 'quatre', 'cinq'], interim: 'six en cours' });
  });

  test.each([
    ['no-speech', false],
    ['aborted', false],
    ['not-allowed', true],
    ['audio-capture', true],
    ['network', true],
    ['service-not-allowed', true],
  ])('after the error %s it stops for good: %s', (error, stops) => {
    const { rec, fatal } = setup();
    rec.onerror?.({ error });
    rec.onend?.();
    expect(fatal).toHaveBeenCalledTimes(stops ? 1 : 0);
    expect(rec.start).toHaveBeenCalledTimes(stops ? 1 : 2);
  });

  test('turned off, an end does not restart it', () => {
    const { rec, stop } = setup();
    stop();
    rec.onend?.();
    expect(rec.stop).toHaveBeenCalled();
    expect(rec.start).toHaveBeenCalledTimes(1);
  });
});
