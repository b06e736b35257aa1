import { useEffect, useState } from 'react';
/** Below this width the window shows one column at a time. */
export const NARROW_WIDTH = 768;

const QUERY = `(max-width: ${NARROW_WIDTH - 1}px)`;

export function useNarrowWindow(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia?.(QUERY).matches ?? false);
  useEffect(() => {
    const mq = window.matchMedia?.(QUERY);
    if (!mq) return;
    const update = () => setNarrow(mq.matches);
    mq.addEventListener('change', update);
    return () => mq.removeEventListener('change', update);
  }, []);
  return narrow;
}
