import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, test } from 'vitest';
import { THEMES } from './themes';

const css = readFileSync(resolve(process.cwd(), 'src/core/preferences/themes.css'), 'utf8');

function palette(id: string): Record<string, string> {
  const rule = new RegExp(`\\[data-theme='${id}'\\][^{]*\\{([^}]*)\\}`).exec(css);
  if (!rule) throw new Error(`no rule for ${id}`);
  return Object.fromEntries([...rule[1]!.matchAll(/(--qn-[a-z0-9-]+):\s*([^;]+);/g)].map((m) => [m[1]!, m[2]!.trim()]));
}

const channels = (hex: string) => {
  let h = hex.slice(1);
  if (h.length === 3) h = [...h].map((c) => c + c).join('');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16));
};
const luminance = (hex: string) => {
  const [r, g, b] = channels(hex).map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
};
const contrast = (a: string, b: string) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
};

describe('theme palettes', () => {
  test('28 themes with distinct ids', () => {
    expect(new Set(THEMES.map((t) => t.id)).size).toBe(28);
  });

  test.each(THEMES.map((t) => [t.id, t]))('%s: the style sheet has the offered backgrounds and accent, and readable text', (id, theme) => {
    const p = palette(id);
    expect([p['--qn-bg-1'], p['--qn-bg-2'], p['--qn-bg-3']]).toEqual(theme.preview);
    expect(p['--qn-accent-rgb']).toBe(channels(theme.accent).join(' '));
    for (const bg of theme.preview) {
      expect(contrast(p['--qn-text']!, bg)).toBeGreaterThanOrEqual(7);
      expect(contrast(p['--qn-text-muted']!, bg)).toBeGreaterThanOrEqual(4.5);
    }
  });

  test.each([['light'], ['winter']])('%s has dark text on its light backgrounds', (id) => {
    const p = palette(id);
    expect(luminance(p['--qn-text']!)).toBeLessThan(luminance(p['--qn-bg-1']!));
  });
});
