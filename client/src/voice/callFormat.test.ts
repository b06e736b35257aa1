import { describe, expect, test } from 'vitest';
import { callStatusText, formatDuration } from './callFormat';

describe('call durations and status', () => {
  test.each([
    [0, '0:00'],
    [59, '0:59'],
    [60, '1:00'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
    [-4, '0:00'],
  ])('%i s → %s', (s, text) => expect(formatDuration(s)).toBe(text));

  test.each([
    ['calling', 'voice', 'Appel en cours...'],
    ['ringing', 'video', 'Connexion...'],
    ['connected', 'voice', '● Connecté — 1:02:05'],
    ['connected', 'video', 'Connecté — 1:02:05'],
  ] as const)('%s %s → %s', (state, type, text) => expect(callStatusText(state, type, 3725)).toBe(text));
});
