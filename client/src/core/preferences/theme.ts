import { DEFAULT_THEME, isThemeId } from './themes';

/** The theme chosen on this device; an id no longer offered falls back to the default. */
export function storedTheme(): string {
  const id = localStorage.getItem('qn_theme');
  return id && isThemeId(id) ? id : DEFAULT_THEME;
}

export function applyStoredTheme(root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', storedTheme());
}

/** Applies a theme at once; it stays on this device and drops any custom accent so the theme's own shows. */
export function chooseTheme(id: string, root: HTMLElement = document.documentElement): void {
  const theme = isThemeId(id) ? id : DEFAULT_THEME;
  localStorage.setItem('qn_theme', theme);
  root.setAttribute('data-theme', theme);
  root.style.removeProperty('--qn-accent-rgb');
}

/** Keeps the theme-color meta in step with the body background; returns the stop function. */
export function followThemeColor(root: HTMLElement = document.documentElement): () => void {
  let frame = 0;
  const update = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => {
      const meta = document.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
      const bg = getComputedStyle(document.body).backgroundColor;
      if (meta && bg) meta.content = bg;
    });
  };
  update();
  const observer = new MutationObserver(update);
  observer.observe(root, { attributes: true, attributeFilter: ['data-theme'] });
  return () => {
    observer.disconnect();
    cancelAnimationFrame(frame);
  };
}
