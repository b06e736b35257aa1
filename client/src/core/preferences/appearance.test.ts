import { describe, expect, test } from 'vitest';
import { applyAppearance } from './appearance';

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
