import { useEffect } from 'react';
import { create } from 'zustand';

/** The navigation drawer of narrow windows: the layout draws it, page headers may open it. */
interface DrawerState {
  drawerOpen: boolean;
  /** page headers now showing their own opener, so the layout's generic button stands aside */
  pageOpeners: number;
  setDrawerOpen: (open: boolean) => void;
}

export const useDrawerStore = create<DrawerState>()((set) => ({
  drawerOpen: false,
  pageOpeners: 0,
  setDrawerOpen: (open) => set({ drawerOpen: open }),
}));

/** Called by a header that shows its own button opening the drawer, for as long as it shows it. */
export function useDrawerOpener(shown: boolean) {
  useEffect(() => {
    if (!shown) return;
    useDrawerStore.setState((s) => ({ pageOpeners: s.pageOpeners + 1 }));
    return () => useDrawerStore.setState((s) => ({ pageOpeners: s.pageOpeners - 1 }));
  }, [shown]);
}
