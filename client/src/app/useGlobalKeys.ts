import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useRouterRefs } from '../core/shell/useRouterRefs';
import { globalKeyEffect, type KeyEffect } from './globalKeys';

export type Overlay = 'palette' | 'switcher' | 'shortcuts';

interface Overlays {
  anyOpen: () => boolean;
  toggle: (which: Overlay) => void;
  closeAll: () => void;
}

/** The shell's keyboard shortcuts, on the window for as long as someone is signed in. */
export function useGlobalKeys(enabled: boolean, overlays: Overlays) {
  const router = useRouterRefs();
  const queryClient = useQueryClient();

  useEffect(() => {
    if (!enabled) return;
    const run = (effect: KeyEffect) => {
      if (effect === 'palette' || effect === 'switcher' || effect === 'shortcuts') overlays.toggle(effect);
      else if (effect === 'close') overlays.closeAll();
      else if (effect === 'settings') router.navigate('/settings');
      else if (effect === 'search') window.dispatchEvent(new Event('quillnest:toggle-search'));
      else {
        const path = router.path();
        void import('./keyActions').then((m) => m.runKeyAction(effect, { path, navigate: router.navigate, queryClient }));
      }
    };
    // An open overlay takes Escape first, so the page under it neither goes back nor closes its split view.
    const onEscape = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !overlays.anyOpen()) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      overlays.closeAll();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      const effect = globalKeyEffect(e, router.path());
      if (!effect || effect === 'close') return;
      if (e.key !== '?') e.preventDefault();
      run(effect);
    };
    window.addEventListener('keydown', onEscape, true);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onEscape, true);
      window.removeEventListener('keydown', onKey);
    };
  }, [enabled, overlays, router, queryClient]);
}
