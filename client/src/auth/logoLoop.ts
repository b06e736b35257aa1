/**
 * The logo's motion is slow (a sway every 14 s, a spark burst every 1.8 s): 10 frames a second carry it, and
 * under software rendering each frame costs about 0.4 % of a core, so the display rate would cost 25 %.
 */
export const LOGO_FRAME_MS = 1000 / 10;

export interface LoopEnv {
  now: () => number;
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  requestFrame: (fn: () => void) => number;
  cancelFrame: (id: number) => void;
  /** the window is shown and has the focus */
  active: () => boolean;
  /** the user asked for less motion (system setting or the app's own) */
  reducedMotion: () => boolean;
  /** subscribes to whatever can change `active` or `reducedMotion`; returns the unsubscriber */
  onChange: (fn: () => void) => () => void;
}

export function browserLoopEnv(win: Window = window): LoopEnv {
  const doc = win.document;
  const media = win.matchMedia?.('(prefers-reduced-motion: reduce)');
  return {
    now: () => win.performance.now(),
    setTimeout: (fn, ms) => win.setTimeout(fn, ms),
    clearTimeout: (h) => win.clearTimeout(h as number),
    requestFrame: (fn) => win.requestAnimationFrame(fn),
    cancelFrame: (id) => win.cancelAnimationFrame(id),
    active: () => !doc.hidden && doc.hasFocus(),
    reducedMotion: () => !!media?.matches || doc.documentElement.getAttribute('data-reduce-motion') === 'true',
    onChange: (fn) => {
      doc.addEventListener('visibilitychange', fn);
      win.addEventListener('focus', fn);
      win.addEventListener('blur', fn);
      media?.addEventListener?.('change', fn);
      const attr = new MutationObserver(fn);
      attr.observe(doc.documentElement, { attributes: true, attributeFilter: ['data-reduce-motion'] });
      return () => {
        doc.removeEventListener('visibilitychange', fn);
        win.removeEventListener('focus', fn);
        win.removeEventListener('blur', fn);
        media?.removeEventListener?.('change', fn);
        attr.disconnect();
      };
    },
  };
}

/**
 * Runs `draw(seconds)` at most 10 times a second while the window is shown and focused; draws one still
 * frame (`draw(0)`) under reduced motion; sleeps otherwise, leaving the last frame on screen (a first one is
 * drawn even when the window starts in the background).
 */
export function startLogoLoop(draw: (seconds: number) => void, env: LoopEnv): () => void {
  const start = env.now();
  let timer: unknown = null;
  let frame: number | null = null;
  let stillDrawn = false;
  let drawnOnce = false;
  const paint = (seconds: number) => {
    drawnOnce = true;
    draw(seconds);
  };

  const halt = () => {
    if (timer !== null) env.clearTimeout(timer);
    if (frame !== null) env.cancelFrame(frame);
    timer = null;
    frame = null;
  };
  const tick = () => {
    frame = null;
    paint((env.now() - start) / 1000);
    timer = env.setTimeout(() => {
      timer = null;
      frame = env.requestFrame(tick);
    }, LOGO_FRAME_MS);
  };
  const update = () => {
    if (env.reducedMotion()) {
      halt();
      if (!stillDrawn) paint(0);
      stillDrawn = true;
      return;
    }
    stillDrawn = false;
    if (!env.active()) {
      halt();
      // A window that starts in the background still gets its logo.
      if (!drawnOnce) paint(0);
      return;
    }
    if (timer === null && frame === null) frame = env.requestFrame(tick);
  };

  const unsubscribe = env.onChange(update);
  update();
  return () => {
    unsubscribe();
    halt();
  };
}
