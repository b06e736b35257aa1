import { describe, expect, test } from 'vitest';
import { accentRgb, applyAppearance, setFont } from './appearance';
import { applyStoredTheme, chooseTheme } from './theme';

describe('appearance settings', () => {
  test('defaults when the settings are empty', () => {
    const root = document.createElement('div');
    applyAppearance({}, root);
    expect(root.getAttribute('data-density')).toBe('normal');
    expect(root.getAttribute('data-reduce-motion')).toBe('false');
    expect(root.getAttribute('data-avatar-shape')).toBe('round');
    expect(root.style.getPropertyValue('--qn-font-family')).toBe("'Inter', sans-serif");
    expect(root.style.getPropertyValue('--qn-font-size')).toBe('14px');
    expect(root.style.getPropertyValue('--qn-accent-rgb')).toBe('');
    expect(localStorage.getItem('qn_density')).toBe('normal');
  });

  test('applies the stored values and keeps a sidebar width chosen on this device', () => {
    const root = document.createElement('div');
    localStorage.setItem('qn_sidebar_width', '350');
    applyAppearance(
      { reduce_motion: true, interface_density: 'compact', accent_color: '#ff8000', font_size_px: '18', bg_color: '', font_color: '#eeeeee', sidebar_width_px: 380 },
      root,
    );
    expect(root.getAttribute('data-reduce-motion')).toBe('true');
    expect(root.getAttribute('data-density')).toBe('compact');
    expect(root.style.getPropertyValue('--qn-accent-rgb')).toBe('255 128 0');
    expect(root.style.getPropertyValue('--qn-font-size')).toBe('14px');
    expect(root.style.getPropertyValue('--qn-bg')).toBe('');
    expect(root.style.getPropertyValue('--qn-text')).toBe('#eeeeee');
    expect(localStorage.getItem('qn_sidebar_width')).toBe('350');
  });
});

describe('accent colour as the rgb custom property', () => {
  test.each([
    ['#5865f2', '88 101 242'],
    ['#FFFFFF', '255 255 255'],
    ['#000000', '0 0 0'],
    [' #0a0b0c ', '10 11 12'],
    ['#fff', null],
    ['#5865f2ff', null],
    ['#58g5f2', null],
    ['rgb(1,2,3)', null],
    ['', null],
    [null, null],
    [0x5865f2, null],
  ])('%j → %j', (input, expected) => {
    expect(accentRgb(input)).toBe(expected);
  });
});

describe('root effects', () => {
  const attrs = (root: HTMLElement) =>
    Object.fromEntries(['density', 'reduce-motion', 'high-contrast', 'streamer-mode', 'glassmorphism', 'avatar-shape', 'message-display'].map((n) => [n, root.getAttribute(`data-${n}`)]));

  test.each([
    [
      'every switch on',
      { reduce_motion: true, high_contrast: true, streamer_mode: true, glassmorphism: true, interface_density: 'comfortable', avatar_shape: 'square', message_display: 'compact' },
      { density: 'comfortable', 'reduce-motion': 'true', 'high-contrast': 'true', 'streamer-mode': 'true', glassmorphism: 'true', 'avatar-shape': 'square', 'message-display': 'compact' },
    ],
    [
      'truthy non-booleans and an unknown density stay off / normal',
      { reduce_motion: 'true', streamer_mode: 1, interface_density: 'tiny' },
      { density: 'normal', 'reduce-motion': 'false', 'high-contrast': 'false', 'streamer-mode': 'false', glassmorphism: 'false', 'avatar-shape': 'round', 'message-display': 'normal' },
    ],
  ])('%s', (_name, settings, expected) => {
    const root = document.createElement('div');
    applyAppearance(settings, root);
    expect(attrs(root)).toEqual(expected);
    expect(localStorage.getItem('qn_density')).toBe(expected.density);
  });

  test('a later apply without custom colours gives the theme its own colours back', () => {
    const root = document.createElement('div');
    applyAppearance({ accent_color: '#5865f2', font_color: '#eeeeee', bg_color: '#101010', font_family: 'Georgia, serif', font_size_px: 20 }, root);
    expect([root.style.getPropertyValue('--qn-accent-rgb'), root.style.getPropertyValue('--qn-text'), root.style.getPropertyValue('--qn-bg')]).toEqual(['88 101 242', '#eeeeee', '#101010']);
    expect(root.style.getPropertyValue('--qn-font-size')).toBe('20px');
    applyAppearance({ accent_color: null, font_color: 'red', bg_color: '' }, root);
    expect([root.style.getPropertyValue('--qn-accent-rgb'), root.style.getPropertyValue('--qn-text'), root.style.getPropertyValue('--qn-bg')]).toEqual(['', '', '']);
  });

  test.each([
    [9, '14px'],
    [10, '10px'],
    [24, '24px'],
    [25, '14px'],
  ])('font size %j → %s', (size, expected) => {
    const root = document.createElement('div');
    setFont('Arial', size, root);
    expect(root.style.getPropertyValue('--qn-font-size')).toBe(expected);
    expect(root.style.getPropertyValue('--qn-font-family')).toBe('Arial');
  });
});

describe('theme choice', () => {
  test('applies at once, stays on this device and drops a custom accent', () => {
    const root = document.createElement('div');
    root.style.setProperty('--qn-accent-rgb', '1 2 3');
    chooseTheme('nord', root);
    expect(root.getAttribute('data-theme')).toBe('nord');
    expect(localStorage.getItem('qn_theme')).toBe('nord');
    expect(root.style.getPropertyValue('--qn-accent-rgb')).toBe('');
    const other = document.createElement('div');
    applyStoredTheme(other);
    expect(other.getAttribute('data-theme')).toBe('nord');
  });

  test.each([[null], ['retired-theme'], ['']])('a stored %j starts on the dark theme', (stored) => {
    if (stored === null) localStorage.removeItem('qn_theme');
    else localStorage.setItem('qn_theme', stored);
    const root = document.createElement('div');
    applyStoredTheme(root);
    expect(root.getAttribute('data-theme')).toBe('dark');
  });
});
