import { useEffect, useRef } from 'react';

/** Animated anvil; three.js arrives in its own chunk on first use. */
export function Logo3D({ size = 40 }: { size?: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let cancelled = false;
    const canvas = canvasRef.current;
    if (!canvas) return;
    import('./logoScene')
      .then(({ startLogoScene }) => {
        if (!cancelled) stop = startLogoScene(canvas, size);
      })
      .catch(() => {
        // No WebGL (or the chunk failed): the square stays empty, the page works.
      });
    return () => {
      cancelled = true;
      stop?.();
    };
  }, [size]);

  return <canvas ref={canvasRef} className="qn-logo3d" width={size} height={size} style={{ width: size, height: size }} aria-hidden="true" />;
}
