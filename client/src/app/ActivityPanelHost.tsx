import { Suspense, lazy, useEffect, useState } from 'react';

// Only the listener is eager; the panel and its styles load when first asked for.
const ActivityPanel = lazy(() => import('../settings/discovery/ActivityPanel'));

/** Holds the panel's open flag; `event` on the window flips it. */
export function ActivityPanelHost({ event }: { event: string }) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const flip = () => setOpen((v) => !v);
    window.addEventListener(event, flip);
    return () => window.removeEventListener(event, flip);
  }, [event]);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <ActivityPanel onClose={() => setOpen(false)} />
    </Suspense>
  );
}
