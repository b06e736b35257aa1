import { describe, expect, test } from 'vitest';
import { IDLE_CAPTURE, KEYBINDING_ACTIONS, captureStep, comboFromKey, shownCombo, type CaptureEffect, type KeyPress } from './keybindingCapture';

const press = (key: string, code: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('combination text', () => {
  test.each([
    [press('m', 'KeyM', { ctrlKey: true }), 'Ctrl+M'],
    [press('Control', 'ControlLeft', { ctrlKey: true }), 'Ctrl'],
    [press('Alt', 'AltLeft', { altKey: true }), 'Alt'],
    [press('S', 'KeyS', { ctrlKey: true, altKey: true, shiftKey: true }), 'Ctrl+Alt+Shift+S'],
    [press('k', 'KeyK', { metaKey: true, ctrlKey: true }), 'Ctrl+Meta+K'],
    [press('ArrowDown', 'ArrowDown', { altKey: true }), 'Alt+ArrowDown'],
    [press(' ', 'Space', { ctrlKey: true }), 'Ctrl+Space'],
    [press(',', 'Comma', { ctrlKey: true }), 'Ctrl+,'],
    [press('-', 'Minus', { ctrlKey: true }), 'Ctrl+-'],
    [press('é', 'Digit2'), 'É'],
    [press('F5', 'F5'), 'F5'],
  ])('%j reads %s', (e, combo) => {
    expect(comboFromKey(e)).toBe(combo);
  });
});

/** Runs a press/release sequence through the capture and lists the effects that did something. */
function run(steps: ['down' | 'up', KeyPress][]): CaptureEffect[] {
  let state = IDLE_CAPTURE;
  const effects: CaptureEffect[] = [];
  for (const [type, e] of steps) {
    const step = captureStep(state, type, e);
    state = step.state;
    if (step.effect.kind !== 'none') effects.push(step.effect);
  }
  return effects;
}

const ctrl = press('Control', 'ControlLeft', { ctrlKey: true });
const ctrlUp = press('Control', 'ControlLeft');
const m = press('m', 'KeyM', { ctrlKey: true });

describe('capture', () => {
  test.each<[string, ['down' | 'up', KeyPress][], CaptureEffect[]]>([
    ['Ctrl then M, M released first', [['down', ctrl], ['down', m], ['up', m], ['up', ctrlUp]], [{ kind: 'save', combo: 'Ctrl+M' }]],
    ['Ctrl then M, Ctrl released first', [['down', ctrl], ['down', m], ['up', ctrlUp], ['up', press('m', 'KeyM')]], [{ kind: 'save', combo: 'Ctrl+M' }]],
    ['Ctrl alone', [['down', ctrl], ['up', ctrlUp]], [{ kind: 'save', combo: 'Ctrl' }]],
    ['Escape', [['down', press('Escape', 'Escape')], ['up', press('Escape', 'Escape')]], [{ kind: 'cancel' }]],
    [
      'Escape with Ctrl held is a combination like any other',
      [['down', ctrl], ['down', press('Escape', 'Escape', { ctrlKey: true })], ['up', press('Escape', 'Escape', { ctrlKey: true })], ['up', ctrlUp]],
      [{ kind: 'save', combo: 'Ctrl+Escape' }],
    ],
    ['a release whose press came before the capture', [['up', press('Enter', 'Enter')], ['down', ctrl]], []],
    ['Ctrl and -', [['down', ctrl], ['down', press('-', 'Minus', { ctrlKey: true })], ['up', press('-', 'Minus', { ctrlKey: true })], ['up', ctrlUp]], [{ kind: 'save', combo: 'Ctrl+-' }]],
    // Shift+1 reads "!" down but "1" up when Shift is let go first: the physical key pairs them.
    [
      'Shift+1 released out of order',
      [['down', press('Shift', 'ShiftLeft', { shiftKey: true })], ['down', press('!', 'Digit1', { shiftKey: true })], ['up', press('Shift', 'ShiftLeft')], ['up', press('1', 'Digit1')]],
      [{ kind: 'save', combo: 'Shift+!' }],
    ],
  ])('%s', (_name, steps, effects) => {
    expect(run(steps)).toEqual(effects);
  });
});

describe('rows', () => {
  test('eighteen actions, each once, each with a default', () => {
    expect(KEYBINDING_ACTIONS).toHaveLength(18);
    expect(new Set(KEYBINDING_ACTIONS.map((b) => b.action)).size).toBe(18);
    expect(KEYBINDING_ACTIONS.every((b) => b.default !== '')).toBe(true);
  });

  test.each([
    ['Ctrl+J', 'Ctrl+M', 'Ctrl+J'],
    [undefined, 'Ctrl+M', 'Ctrl+M'],
    ['', 'Ctrl+M', 'Ctrl+M'],
    [undefined, undefined, '—'],
  ])('stored %j, default %j → %s', (stored, fallback, shown) => {
    expect(shownCombo(stored, fallback)).toBe(shown);
  });
});
