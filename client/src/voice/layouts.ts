// Which tiles a joined voice view shows, and where, for each layout.
export type Layout = 'grid' | 'spotlight' | 'sidebar' | 'presentation' | 'focus' | 'filmstrip';

export const LAYOUTS: { id: Layout; label: string }[] = [
  { id: 'grid', label: 'Grille' },
  { id: 'spotlight', label: 'Spotlight' },
  { id: 'sidebar', label: 'Barre latérale' },
  { id: 'presentation', label: 'Présentation' },
  { id: 'focus', label: 'Focus (suit l\'orateur)' },
  { id: 'filmstrip', label: 'Bandeau' },
];

export interface TileRef {
  /** "<user id>-cam" or "<user id>-screen" */
  key: string;
  userId: string;
  kind: 'camera' | 'screen';
  self: boolean;
}

export const tileKey = (userId: string, kind: 'camera' | 'screen') => `${userId}-${kind === 'camera' ? 'cam' : 'screen'}`;

export function gridColumns(count: number): number {
  if (count <= 1) return 1;
  if (count <= 4) return 2;
  if (count <= 9) return 3;
  return 4;
}

/** The selected tile while it exists, else the first one. */
export function selectedTile(tiles: TileRef[], selected: string | null): TileRef | null {
  return tiles.find((t) => t.key === selected) ?? tiles[0] ?? null;
}

/** The tile shown large, or null (grid and strip layouts, or a presentation without a shared screen). */
export function largeTile(layout: Layout, tiles: TileRef[], selected: string | null, speaking: ReadonlySet<string>): TileRef | null {
  const firstScreen = tiles.find((t) => t.kind === 'screen') ?? null;
  switch (layout) {
    case 'spotlight':
    case 'sidebar':
      return selectedTile(tiles, selected);
    case 'presentation': {
      const chosen = tiles.find((t) => t.key === selected);
      return chosen?.kind === 'screen' ? chosen : firstScreen;
    }
    case 'focus':
      return firstScreen ?? tiles.find((t) => t.kind === 'camera' && !t.self && speaking.has(t.userId)) ?? selectedTile(tiles, selected);
    default:
      return null;
  }
}

/** In the focus layout: the large tile's participant's other tile, else my camera. */
export function focusCompanion(tiles: TileRef[], large: TileRef | null): TileRef | null {
  if (!large) return null;
  const other = tiles.find((t) => t.userId === large.userId && t.key !== large.key);
  if (other) return other;
  const mine = tiles.find((t) => t.self && t.kind === 'camera');
  return mine && mine.key !== large.key ? mine : null;
}

/** "m:ss" or "h:mm:ss". */
export { formatDuration as formatElapsed } from './callFormat';

export type Quality = 'Bonne' | 'Moyenne' | 'Mauvaise';

/** The mean loss rate of all samples, as a word; null without a sample. */
export function qualityOf(fractions: number[]): Quality | null {
  const ok = fractions.filter((f) => Number.isFinite(f));
  if (ok.length === 0) return null;
  const mean = ok.reduce((a, b) => a + b, 0) / ok.length;
  if (mean < 0.02) return 'Bonne';
  if (mean < 0.08) return 'Moyenne';
  return 'Mauvaise';
}

/** Speaking time as "<m>m <s>s" or "<s>s". */
export function speakingTimeText(ms: number): string {
  const total = Math.floor(ms / 1000);
  const m = Math.floor(total / 60);
  return m > 0 ? `${m}m ${total % 60}s` : `${total}s`;
}

/** One 500 ms tick: everyone speaking gains 500 ms. */
export function tickSpeaking(times: Record<string, number>, speaking: Iterable<string>, step = 500): Record<string, number> {
  const next = { ...times };
  for (const id of speaking) next[id] = (next[id] ?? 0) + step;
  return next;
}

export const REACTION_EMOJI = ['👍', '❤️', '😂', '🔥', '👏', '😮', '🎉', '💯'];
