export const FONTS: readonly { label: string; css: string }[] = [
  { label: 'Système', css: '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif' },
  { label: 'Arial', css: 'Arial, Helvetica, sans-serif' },
  { label: 'Georgia', css: 'Georgia, "Times New Roman", serif' },
  { label: 'Trebuchet MS', css: '"Trebuchet MS", Helvetica, sans-serif' },
  { label: 'Verdana', css: 'Verdana, Geneva, sans-serif' },
  { label: 'Tahoma', css: 'Tahoma, Geneva, sans-serif' },
  { label: 'Courier New', css: '"Courier New", Courier, monospace' },
  { label: 'Consolas', css: 'Consolas, "Courier New", monospace' },
];

export const CODE_THEMES = ['dracula', 'monokai', 'github-dark', 'nord', 'one-dark-pro', 'solarized-dark', 'tomorrow-night', 'vscode-dark'] as const;

export const DENSITY_CHOICES: readonly [string, string][] = [
  ['ultra-compact', 'Ultra compact'],
  ['compact', 'Compact'],
  ['normal', 'Normal'],
  ['comfortable', 'Confortable'],
];
export const MESSAGE_DISPLAYS: readonly [string, string][] = [
  ['normal', 'Standard'],
  ['compact', 'Compact'],
  ['ultra-compact', 'Ultra compact'],
];
export const AVATAR_SHAPES: readonly [string, string][] = [
  ['round', 'Rond'],
  ['rounded', 'Arrondi'],
  ['square', 'Carré'],
];

export interface AppearanceForm {
  font_family: string;
  font_size_px: number;
  /** "" = the theme's own colour */
  font_color: string;
  accent_color: string;
  bg_color: string;
  interface_density: string;
  message_display: string;
  avatar_shape: string;
  sidebar_width_px: number;
  code_theme: string;
  glassmorphism: boolean;
  show_role_colors: boolean;
}

export const APPEARANCE_DEFAULTS: AppearanceForm = {
  font_family: '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif',
  font_size_px: 14,
  font_color: '',
  accent_color: '',
  bg_color: '',
  interface_density: 'normal',
  message_display: 'normal',
  avatar_shape: 'round',
  sidebar_width_px: 300,
  code_theme: 'dracula',
  glassmorphism: false,
  show_role_colors: true,
};

const oneOf = (v: unknown, ids: readonly string[], fallback: string) => (typeof v === 'string' && ids.includes(v) ? v : fallback);
const inRange = (v: unknown, min: number, max: number, fallback: number) =>
  typeof v === 'number' && Number.isFinite(v) ? Math.min(max, Math.max(min, Math.round(v))) : fallback;
const color = (v: unknown) => (typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v) ? v.toLowerCase() : '');

/** The form from the stored settings; missing or unusable fields take their defaults. */
export function appearanceForm(stored: unknown): AppearanceForm {
  const s = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  const d = APPEARANCE_DEFAULTS;
  return {
    font_family: typeof s.font_family === 'string' && s.font_family.trim() ? s.font_family : d.font_family,
    font_size_px: inRange(s.font_size_px, 10, 24, d.font_size_px),
    font_color: color(s.font_color),
    accent_color: color(s.accent_color),
    bg_color: color(s.bg_color),
    interface_density: oneOf(s.interface_density, DENSITY_CHOICES.map(([id]) => id), d.interface_density),
    message_display: oneOf(s.message_display, MESSAGE_DISPLAYS.map(([id]) => id), d.message_display),
    avatar_shape: oneOf(s.avatar_shape, AVATAR_SHAPES.map(([id]) => id), d.avatar_shape),
    sidebar_width_px: inRange(s.sidebar_width_px, 280, 400, d.sidebar_width_px),
    code_theme: oneOf(s.code_theme, CODE_THEMES, d.code_theme),
    glassmorphism: typeof s.glassmorphism === 'boolean' ? s.glassmorphism : d.glassmorphism,
    show_role_colors: typeof s.show_role_colors === 'boolean' ? s.show_role_colors : d.show_role_colors,
  };
}

/** What "Sauvegarder l'apparence" sends: the form's fields, an unset colour as null. */
export function appearanceBody(form: AppearanceForm): Record<string, unknown> {
  const orNull = (v: string) => (v ? v : null);
  return { ...form, font_color: orNull(form.font_color), accent_color: orNull(form.accent_color), bg_color: orNull(form.bg_color) };
}
