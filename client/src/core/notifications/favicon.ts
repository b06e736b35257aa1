/** Cycles the page icon through the eight favicon frames while the page is visible. */
export const FAVICON_FRAMES = Array.from({ length: 8 }, (_, i) => `/favicon-frames/f${i}.png`);
export const FAVICON_INTERVAL_MS = 225;

/**
 * Loads each frame once and keeps it as an object URL, so that swapping the icon four times a
 * second never goes back to the network (or, inside the desktop host, to the bundle).
 */
function preload(urls: string[]): void {
  if (typeof fetch !== 'function' || typeof URL.createObjectURL !== 'function') return;
  FAVICON_FRAMES.forEach((src, i) => {
    fetch(src)
      .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(String(r.status)))))
      .then((blob) => {
        urls[i] = URL.createObjectURL(blob);
      })
      .catch(() => {});
  });
}

export function startFaviconAnimation(doc: Document = document): () => void {
  const urls = [...FAVICON_FRAMES];
  preload(urls);
  let frame = 0;
  let timer: ReturnType<typeof setInterval> | null = null;
  const tick = () => {
    const link = doc.getElementById('dynamic-favicon') as HTMLLinkElement | null;
    if (link) link.href = urls[frame]!;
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
