import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { focusHandlers, hotToast, registerHandlers, registerSignedInHandlers, resyncOnVisible, resynchronise, type DispatchEnv } from './dispatch';
import { reconnectIfVisible, useGatewayStore } from './gateway';
import { useRouterRefs } from '../shell/useRouterRefs';
import { useUnreadStore } from '../notifications/unreadStore';

/** The gateway's life while a user is signed in: connection, global handlers, resynchronisation. */
export function useGlobalGateway(userId: string | undefined, focusMode: boolean) {
  const queryClient = useQueryClient();
  const router = useRouterRefs();

  const env = (meId: string, focus: boolean): DispatchEnv => ({
    meId,
    focusMode: focus,
    queryClient,
    navigate: router.navigate,
    path: router.path,
    hasFocus: () => document.hasFocus(),
    toast: hotToast,
  });

  useEffect(() => {
    if (!userId) return;
    const off = registerSignedInHandlers(env(userId, false));
    const gateway = useGatewayStore.getState();
    void useUnreadStore.getState().fetchAll();
    void gateway.connect();
    return () => {
      off();
      useGatewayStore.getState().disconnect();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [userId, queryClient]);

  useEffect(() => {
    if (!userId) return;
    return registerHandlers(focusHandlers(env(userId, focusMode)));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [userId, focusMode, queryClient]);

  useEffect(() => {
    if (!userId) return;
    if (useGatewayStore.getState().connected) resynchronise(queryClient);
    return useGatewayStore.subscribe((s, prev) => {
      if (s.connected && !prev.connected) resynchronise(queryClient);
    });
  }, [userId, queryClient]);

  useEffect(() => {
    if (!userId) return;
    let hiddenAt: number | null = document.visibilityState === 'hidden' ? Date.now() : null;
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') {
        hiddenAt = Date.now();
        return;
      }
      const socket = useGatewayStore.getState().socket;
      const open = socket?.readyState === WebSocket.OPEN;
      if (resyncOnVisible(hiddenAt, Date.now(), open)) resynchronise(queryClient);
      hiddenAt = null;
      reconnectIfVisible();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [userId, queryClient]);
}
