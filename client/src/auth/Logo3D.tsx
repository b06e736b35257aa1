import { useEffect, useRef } from 'react';

function webglAvailable(): boolean {
  try {
    const probe = document.createElement('canvas');
    return !!(probe.getContext('webgl2') ?? probe.getContext('webgl'));
  } catch {
    return false;
  }
}

/** Animated anvil; three.js arrives in its own chunk on first use. */
export function Logo3D({ size = 40 }: { size?: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let cancelled = false;
    const canvas = canvasRef.current;
    // Without WebGL the square stays empty and three.js is never downloaded.
    if (!canvas || !webglAvailable()) return;
    import('./logoScene')
      .then(({ startLogoScene }) => {
        if (!cancelled) stop = startLogoScene(canvas, size);
      })
      .catch(() => {
        // A chunk that failed to load leaves the square empty; the page works without it.
      });
    return () => {
      cancelled = true;
      stop?.();
    };
  }, [size]);

  return <canvas ref={canvasRef} className="qn-logo3d" width={size} height={size} style={{ width: size, height: size }} aria-hidden="true" />;
}
