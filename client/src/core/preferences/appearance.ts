/** Applies the appearance part of `/user/settings` to the root element. */
export function applyAppearance(settings: Record<string, unknown>, root: HTMLElement = document.documentElement): void {
  const flag = (v: unknown) => (v === true ? 'true' : 'false');
  const text = (v: unknown, fallback: string) => (typeof v === 'string' && v ? v : fallback);
  root.setAttribute('data-reduce-motion', flag(settings.reduce_motion));
  root.setAttribute('data-high-contrast', flag(settings.high_contrast));
  root.setAttribute('data-streamer-mode', flag(settings.streamer_mode));
  const density = text(settings.interface_density, 'normal');
  root.setAttribute('data-density', density);
  localStorage.setItem('qn_density', density);
  root.setAttribute('data-glassmorphism', flag(settings.glassmorphism));
  root.setAttribute('data-avatar-shape', text(settings.avatar_shape, 'round'));
  root.setAttribute('data-message-display', text(settings.message_display, 'normal'));

  const style = root.style;
  style.setProperty('--qn-font-family', typeof settings.font_family === 'string' ? settings.font_family : "'Inter', sans-serif");
  style.setProperty('--qn-font-size', `${typeof settings.font_size_px === 'number' ? settings.font_size_px : 14}px`);
  const accent = typeof settings.accent_color === 'string' ? /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(settings.accent_color) : null;
  if (accent) style.setProperty('--qn-accent-rgb', accent.slice(1).map((h) => parseInt(h, 16)).join(' '));
  if (typeof settings.font_color === 'string' && settings.font_color) style.setProperty('--qn-text', settings.font_color);
  if (typeof settings.bg_color === 'string' && settings.bg_color) style.setProperty('--qn-bg', settings.bg_color);

  if (typeof settings.sidebar_width_px === 'number' && localStorage.getItem('qn_sidebar_width') === null) {
    localStorage.setItem('qn_sidebar_width', String(settings.sidebar_width_px));
  }
}
