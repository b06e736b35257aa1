/** The themes offered in the appearance settings; their palettes live in themes.css. */
export interface ThemeInfo {
  id: string;
  label: string;
  accent: string;
  /** The three backgrounds, as shown on the theme card. */
  preview: [string, string, string];
}

export const THEMES: readonly ThemeInfo[] = [
  { id: 'dark', label: 'Sombre', accent: '#5865f2', preview: ['#1a1b1e', '#232428', '#36393f'] },
  { id: 'darker', label: 'AMOLED', accent: '#5865f2', preview: ['#000', '#0a0a0a', '#0d0d0d'] },
  { id: 'light', label: 'Clair', accent: '#5865f2', preview: ['#f2f3f5', '#ebedef', '#fff'] },
  { id: 'dracula', label: 'Dracula', accent: '#bd93f9', preview: ['#282a36', '#1e1f2b', '#353746'] },
  { id: 'nord', label: 'Nord', accent: '#5e81ac', preview: ['#2e3440', '#3b4252', '#434c5e'] },
  { id: 'catppuccin', label: 'Catppuccin', accent: '#cba6f7', preview: ['#1e1e2e', '#181825', '#313244'] },
  { id: 'gruvbox', label: 'Gruvbox', accent: '#d65d0e', preview: ['#1d2021', '#282828', '#3c3836'] },
  { id: 'tokyonight', label: 'Tokyo Night', accent: '#7aa2f7', preview: ['#1a1b2e', '#1f2040', '#24283b'] },
  { id: 'onedark', label: 'One Dark', accent: '#61afef', preview: ['#282c34', '#2c313c', '#3b4048'] },
  { id: 'cyberpunk', label: 'Cyberpunk', accent: '#f0e14a', preview: ['#0d0d0d', '#111111', '#161616'] },
  { id: 'monokai', label: 'Monokai', accent: '#a6e22e', preview: ['#272822', '#2d2e2a', '#383830'] },
  { id: 'solarized', label: 'Solarized', accent: '#268bd2', preview: ['#002b36', '#073642', '#0d4a5c'] },
  { id: 'forest', label: 'Forêt', accent: '#6cb340', preview: ['#1a2318', '#1e2a1c', '#243222'] },
  { id: 'ocean', label: 'Océan', accent: '#00d4ff', preview: ['#0f2340', '#0d2238', '#112a47'] },
  { id: 'neon', label: 'Neon', accent: '#00ff88', preview: ['#0a0a14', '#0d0d1a', '#111120'] },
  { id: 'matrix', label: 'Matrix', accent: '#00ff00', preview: ['#000000', '#040804', '#060c06'] },
  { id: 'rosepine', label: 'Rosé Pine', accent: '#eb6f92', preview: ['#191724', '#26233a', '#403d52'] },
  { id: 'everforest', label: 'Everforest', accent: '#a7c080', preview: ['#2d353b', '#343f44', '#374145'] },
  { id: 'kanagawa', label: 'Kanagawa', accent: '#7e9cd8', preview: ['#1f1f28', '#2a2a37', '#2d2d3f'] },
  { id: 'midnight', label: 'Minuit', accent: '#6272a4', preview: ['#0c0e1a', '#101220', '#151828'] },
  { id: 'sunset', label: 'Coucher de soleil', accent: '#f07050', preview: ['#1a1014', '#22141a', '#27151c'] },
  { id: 'coffee', label: 'Café', accent: '#c87941', preview: ['#1e1510', '#271a12', '#2c1c14'] },
  { id: 'winter', label: 'Hiver', accent: '#3498db', preview: ['#f0f4f8', '#e8f0f8', '#d0e4f0'] },
  { id: 'emerald', label: 'Émeraude', accent: '#2ecc71', preview: ['#0d1f18', '#122820', '#162e22'] },
  { id: 'bloodmoon', label: 'Lune de sang', accent: '#cc2222', preview: ['#120a0a', '#1a0e0e', '#221010'] },
  { id: 'violet', label: 'Violet', accent: '#9b59b6', preview: ['#160d24', '#1e1130', '#221238'] },
  { id: 'slate', label: 'Ardoise', accent: '#5d8aa8', preview: ['#1c2230', '#222c3c', '#263042'] },
  { id: 'retro', label: 'Rétro', accent: '#d4883a', preview: ['#2b2017', '#352a1e', '#3c2e22'] },
];

export const DEFAULT_THEME = 'dark';

export function isThemeId(id: string): boolean {
  return THEMES.some((t) => t.id === id);
}
