/** Cycles the page icon through the eight favicon frames while the page is visible. */
export const FAVICON_FRAMES = Array.from({ length: 8 }, (_, i) => `/favicon-frames/f${i}.png`);
export const FAVICON_INTERVAL_MS = 225;

export function startFaviconAnimation(doc: Document = document): () => void {
  for (const src of FAVICON_FRAMES) {
    const img = new Image();
    img.src = src;
  }
  let frame = 0;
  let timer: ReturnType<typeof setInterval> | null = null;
  const tick = () => {
    const link = doc.getElementById('dynamic-favicon') as HTMLLinkElement | null;
    if (link) link.href = FAVICON_FRAMES[frame]!;
    frame = (frame + 1) % FAVICON_FRAMES.length;
  };
  const sync = () => {
    if (doc.visibilityState === 'hidden') {
      if (timer) clearInterval(timer);
      timer = null;
    } else if (!timer) {
      tick();
      timer = setInterval(tick, FAVICON_INTERVAL_MS);
    }
  };
  sync();
  doc.addEventListener('visibilitychange', sync);
  return () => {
    doc.removeEventListener('visibilitychange', sync);
    if (timer) clearInterval(timer);
  };
}
