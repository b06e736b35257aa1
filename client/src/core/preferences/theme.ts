export function applyStoredTheme(root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', localStorage.getItem('qn_theme') || 'dark');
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
