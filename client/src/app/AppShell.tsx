import { useEffect, useState } from 'react';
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

export function AppShell() {
  const userId = useAuthStore((s) => s.user?.id);
  const focusMode = useAuthStore((s) => s.user?.focus_mode === true);
  const [onboarding, setOnboarding] = useState(false);
  const queryClient = useQueryClient();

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
      {onboarding && <Onboarding onDone={() => setOnboarding(false)} />}
      <ConfirmDialogHost />
    </>
  );
}
