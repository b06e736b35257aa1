import { lazy, Suspense, useEffect, useMemo, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { userSettingsQuery } from '../messaging';
import { AppRoutes } from './AppRoutes';
import { ConnectionLostBanner } from '../core/gateway/ConnectionLostBanner';
import { applyAppearance } from '../core/preferences/appearance';
import { useAuthStore } from '../core/session/authStore';
import { onSignOut } from '../core/session/signOutReset';
import { Onboarding } from '../core/shell/Onboarding';
import { applyStoredTheme, followThemeColor } from '../core/preferences/theme';
import { startUpdateCheck } from '../core/shell/updateCheck';
import { useGlobalGateway } from '../core/gateway/useGlobalGateway';
import { useNotifications } from '../core/notifications/useNotifications';
import { showUpdateToast } from '../core/shell/UpdateToast';
import { handleZoomKey, restoreZoom } from '../core/preferences/zoom';
import { ConfirmDialogHost } from '../shared/ConfirmDialogHost';
import { DirectCallLayer, VoicePlayback } from '../voice';
import { useGlobalKeys, type Overlay } from './useGlobalKeys';
import { useInAppLinks } from './useInAppLinks';
import { useDropGuard } from './useDropGuard';

const CommandPalette = lazy(() => import('../settings/keyboard/CommandPalette'));
const QuickSwitcher = lazy(() => import('../settings/keyboard/QuickSwitcher'));
const KeyboardShortcutsModal = lazy(() => import('../settings/keyboard/KeyboardShortcutsModal'));
const CLOSED: Record<Overlay, boolean> = { palette: false, switcher: false, shortcuts: false };

export function AppShell() {
  const userId = useAuthStore((s) => s.user?.id);
  const focusMode = useAuthStore((s) => s.user?.focus_mode === true);
  const [onboarding, setOnboarding] = useState(false);
  const queryClient = useQueryClient();

  const [open, setOpen] = useState(CLOSED);
  // The palette keeps its place once loaded; the other two come and go.
  const [paletteLoaded, setPaletteLoaded] = useState(false);
  const openRef = useRef(open);
  openRef.current = open;
  const overlays = useMemo(
    () => ({
      anyOpen: () => Object.values(openRef.current).some(Boolean),
      toggle: (which: Overlay) => {
        if (which === 'palette') setPaletteLoaded(true);
        setOpen((o) => ({ ...o, [which]: !o[which] }));
      },
      show: (which: Overlay) => setOpen((o) => ({ ...o, [which]: true })),
      close: (which: Overlay) => setOpen((o) => ({ ...o, [which]: false })),
      closeAll: () => setOpen(CLOSED),
    }),
    [],
  );
  useGlobalKeys(!!userId, overlays);
  useInAppLinks();
  useDropGuard();

  useEffect(() => {
    if (!userId) return;
    const switcher = () => overlays.show('switcher');
    const shortcuts = () => overlays.show('shortcuts');
    window.addEventListener('quillnest:open-quick-switcher', switcher);
    window.addEventListener('quillnest:open-shortcuts', shortcuts);
    return () => {
      window.removeEventListener('quillnest:open-quick-switcher', switcher);
      window.removeEventListener('quillnest:open-shortcuts', shortcuts);
      overlays.closeAll();
    };
  }, [userId, overlays]);

  useGlobalGateway(userId, focusMode);
  useNotifications(userId);

  useEffect(() => {
    void useAuthStore.getState().fetchMe();
  }, []);

  // Whatever the service sent for one account must not show for the next one on this machine.
  useEffect(() => onSignOut(() => queryClient.clear()), [queryClient]);

  useEffect(() => {
    applyStoredTheme();
    return followThemeColor();
  }, []);

  useEffect(() => {
    restoreZoom(document.documentElement);
    const onKey = (e: KeyboardEvent) => handleZoomKey(e);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => startUpdateCheck(showUpdateToast), []);

  // Signed-in steps: rerun whenever the signed-in user changes.
  useEffect(() => {
    if (!userId) return;
    let alive = true;
    // The same cache entry the message list reads, so signing in asks for the settings once.
    queryClient
      .fetchQuery(userSettingsQuery())
      .then((data) => {
        if (alive && data && typeof data === 'object') applyAppearance(data as Record<string, unknown>);
      })
      .catch(() => {});
    if (!localStorage.getItem('qn_onboarding_done')) setOnboarding(true);
    return () => {
      alive = false;
      setOnboarding(false);
    };
  }, [userId, queryClient]);

  return (
    <>
      {userId && <ConnectionLostBanner />}
      {userId && <VoicePlayback />}
      {userId && <DirectCallLayer />}
      <AppRoutes />
      {userId && (
        <Suspense fallback={null}>
          {paletteLoaded && <CommandPalette open={open.palette} onClose={() => overlays.close('palette')} />}
          {open.switcher && <QuickSwitcher onClose={() => overlays.close('switcher')} />}
          {open.shortcuts && <KeyboardShortcutsModal onClose={() => overlays.close('shortcuts')} />}
        </Suspense>
      )}
      {onboarding && <Onboarding onDone={() => setOnboarding(false)} />}
      <ConfirmDialogHost />
    </>
  );
}
