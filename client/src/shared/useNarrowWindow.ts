import { useEffect, useState } from 'react';
import { NARROW_WIDTH } from '../core/preferences/layout';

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
