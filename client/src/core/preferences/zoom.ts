export const ZOOM_MIN = 70;
export const ZOOM_MAX = 150;
const ZOOM_STEP = 10;

/** The new root font size for a Ctrl+key, or null when the key is not a zoom key. */
export function zoomForKey(current: number, key: string): number | null {
  if (key === '=' || key === '+') return Math.min(ZOOM_MAX, current + ZOOM_STEP);
  if (key === '-') return Math.max(ZOOM_MIN, current - ZOOM_STEP);
  if (key === '0') return 100;
  return null;
}

export function currentZoom(root: HTMLElement): number {
  const n = parseFloat(root.style.fontSize);
  return Number.isFinite(n) && n > 0 ? n : 100;
}

export function restoreZoom(root: HTMLElement): void {
  const stored = localStorage.getItem('qn_zoom');
  if (stored) root.style.fontSize = `${stored}%`;
}

export function handleZoomKey(e: KeyboardEvent, root: HTMLElement = document.documentElement): void {
  if (!e.ctrlKey || e.metaKey) return;
  const next = zoomForKey(currentZoom(root), e.key);
  if (next === null) return;
  e.preventDefault();
  root.style.fontSize = `${next}%`;
  localStorage.setItem('qn_zoom', String(next));
}
