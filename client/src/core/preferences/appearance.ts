/** Root-element effects of the appearance, accessibility and streamer settings (read by appearance.css). */

export const DENSITIES = ['ultra-compact', 'compact', 'normal', 'comfortable'] as const;
export type DensityId = (typeof DENSITIES)[number];

/** "#5865f2" → "88 101 242"; anything but a #rrggbb colour gives null. */
export function accentRgb(color: unknown): string | null {
  const m = typeof color === 'string' ? /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color.trim()) : null;
  return m ? m.slice(1).map((h) => parseInt(h, 16)).join(' ') : null;
}

const isColor = (v: unknown): v is string => typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v.trim());

export function setRootFlag(name: 'reduce-motion' | 'high-contrast' | 'streamer-mode' | 'glassmorphism', on: boolean, root: HTMLElement = document.documentElement): void {
  root.setAttribute(`data-${name}`, on ? 'true' : 'false');
}

export function setDensity(value: unknown, root: HTMLElement = document.documentElement): DensityId {
  const density = (DENSITIES as readonly unknown[]).includes(value) ? (value as DensityId) : 'normal';
  root.setAttribute('data-density', density);
  localStorage.setItem('qn_density', density);
  return density;
}

export function setFont(family: unknown, sizePx: unknown, root: HTMLElement = document.documentElement): void {
  root.style.setProperty('--qn-font-family', typeof family === 'string' && family.trim() ? family : "'Inter', sans-serif");
  const size = typeof sizePx === 'number' && sizePx >= 10 && sizePx <= 24 ? sizePx : 14;
  root.style.setProperty('--qn-font-size', `${size}px`);
}

/** Custom text, accent and background colours; an empty or invalid value goes back to the theme's. */
export function setCustomColors(colors: { font_color?: unknown; accent_color?: unknown; bg_color?: unknown }, root: HTMLElement = document.documentElement): void {
  const style = root.style;
  const rgb = accentRgb(colors.accent_color);
  if (rgb) style.setProperty('--qn-accent-rgb', rgb);
  else style.removeProperty('--qn-accent-rgb');
  if (isColor(colors.font_color)) style.setProperty('--qn-text', colors.font_color.trim());
  else style.removeProperty('--qn-text');
  if (isColor(colors.bg_color)) style.setProperty('--qn-bg', colors.bg_color.trim());
  else style.removeProperty('--qn-bg');
}

/** Applies the appearance part of `/user/settings` to the root element. */
export function applyAppearance(settings: Record<string, unknown>, root: HTMLElement = document.documentElement): void {
  const text = (v: unknown, fallback: string) => (typeof v === 'string' && v ? v : fallback);
  setRootFlag('reduce-motion', settings.reduce_motion === true, root);
  setRootFlag('high-contrast', settings.high_contrast === true, root);
  setRootFlag('streamer-mode', settings.streamer_mode === true, root);
  setRootFlag('glassmorphism', settings.glassmorphism === true, root);
  setDensity(settings.interface_density, root);
  root.setAttribute('data-avatar-shape', text(settings.avatar_shape, 'round'));
  root.setAttribute('data-message-display', text(settings.message_display, 'normal'));
  setFont(settings.font_family, settings.font_size_px, root);
  setCustomColors(settings, root);

  if (typeof settings.sidebar_width_px === 'number' && localStorage.getItem('qn_sidebar_width') === null) {
    localStorage.setItem('qn_sidebar_width', String(settings.sidebar_width_px));
  }
}
