import { useEffect, useState } from 'react';
import { AppRoutes } from './AppRoutes';
import { ConnectionLostBanner } from './ConnectionLostBanner';
import { applyAppearance } from './appearance';
import { useAuthStore } from './authStore';
import client from './client';
import { Onboarding } from './Onboarding';
import { applyStoredTheme, followThemeColor } from './theme';
import { startUpdateCheck } from './updateCheck';
import { useGlobalGateway } from './useGlobalGateway';
import { useNotifications } from './useNotifications';
import { showUpdateToast } from './UpdateToast';
import { handleZoomKey, restoreZoom } from './zoom';
import { ConfirmDialogHost } from '../shared/ConfirmDialogHost';

export function AppShell() {
  const userId = useAuthStore((s) => s.user?.id);
  const focusMode = useAuthStore((s) => s.user?.focus_mode === true);
  const [onboarding, setOnboarding] = useState(false);

  useGlobalGateway(userId, focusMode);
  useNotifications(userId);

  useEffect(() => {
    void useAuthStore.getState().fetchMe();
  }, []);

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
    client
      .get<Record<string, unknown>>('/user/settings')
      .then(({ data }) => {
        if (alive && data && typeof data === 'object') applyAppearance(data);
      })
      .catch(() => {});
    if (!localStorage.getItem('qn_onboarding_done')) setOnboarding(true);
    return () => {
      alive = false;
      setOnboarding(false);
    };
  }, [userId]);

  return (
    <>
      {userId && <ConnectionLostBanner />}
      <AppRoutes />
      {onboarding && <Onboarding onDone={() => setOnboarding(false)} />}
      <ConfirmDialogHost />
    </>
  );
}
