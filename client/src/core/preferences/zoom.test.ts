import { describe, expect, test } from 'vitest';
import { handleZoomKey, zoomForKey } from './zoom';

describe('zoom keys', () => {
  test.each([
    [100, '=', 110],
    [100, '+', 110],
    [150, '+', 150],
    [145, '=', 150],
    [100, '-', 90],
    [70, '-', 70],
    [75, '-', 70],
    [130, '0', 100],
    [100, 'a', null],
  ])('at %i, Ctrl+%s gives %s', (current, key, expected) => {
    expect(zoomForKey(current, key)).toBe(expected);
  });

  const press = (key: string, mods: KeyboardEventInit = { ctrlKey: true }) => {
    const e = new KeyboardEvent('keydown', { key, cancelable: true, ...mods });
    handleZoomKey(e, document.documentElement);
    return e;
  };

  test('reads the root font size, writes it back and stores it', () => {
    document.documentElement.style.fontSize = '150%';
    const e = press('+');
    expect(e.defaultPrevented).toBe(true);
    expect(document.documentElement.style.fontSize).toBe('150%');
    expect(localStorage.getItem('qn_zoom')).toBe('150');
    press('0');
    expect(localStorage.getItem('qn_zoom')).toBe('100');
    expect(document.documentElement.style.fontSize).toBe('100%');
  });

  test.each([
    ['without Ctrl', {}],
    ['with Meta', { ctrlKey: true, metaKey: true }],
  ])('ignores the key %s', (_label, mods) => {
    document.documentElement.style.fontSize = '';
    const e = press('-', mods);
    expect(e.defaultPrevented).toBe(false);
    expect(localStorage.getItem('qn_zoom')).toBeNull();
  });
});
