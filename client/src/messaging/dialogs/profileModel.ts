/** The name's hue, as every client draws a missing banner: a 32-bit string hash kept in a double. */
export function nameGradient(name: string): string {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = name.charCodeAt(i) + (((h | 0) << 5) - h);
  const hue = Math.abs(h) % 360;
  return `linear-gradient(135deg, hsl(${hue}, 65%, 45%), hsl(${(hue + 40) % 360}, 70%, 35%))`;
}

export const LOADING_GRADIENT = 'linear-gradient(135deg, #5865f2, #9b59b6)';

const ACTIVITIES: Record<string, [string, string]> = {
  playing: ['🎮', 'Joue à'],
  listening: ['🎵', 'Écoute'],
  watching: ['📺', 'Regarde'],
  streaming: ['📡', 'Stream'],
  competing: ['🏆', 'En compétition sur'],
};
export const activityOf = (type: string): [string, string] => ACTIVITIES[type] ?? ['🎯', type];

export const STATUS_LABEL: Record<string, string> = { online: 'En ligne', idle: 'Absent', dnd: 'Ne pas déranger', offline: 'Hors ligne', invisible: 'Invisible' };

/** Anchored popover kept inside (8, 8) – (width − 280, height − 300). */
export const placeProfile = (x: number, y: number, winW: number, winH: number) => ({
  left: Math.max(8, Math.min(x, winW - 280)),
  top: Math.max(8, Math.min(y, winH - 300)),
});
