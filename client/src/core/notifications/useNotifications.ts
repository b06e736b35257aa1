import { useEffect } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useAuthStore } from '../session/authStore';
import { startAutoAway } from '../gateway/autoAway';
import { hotToast } from '../gateway/dispatch';
import { installNotifications } from './notify';
import { useNotificationMuteStore } from './notificationMuteStore';
import { titleCount, useUnreadStore } from './unreadStore';
import { useRouterRefs } from '../shell/useRouterRefs';

const PREFIX = /^\(\d+\)\s*/;

/** Writes the unread number before the document title and on the application badge. */
export function applyUnreadCount(n: number, doc: Document = document): void {
  const base = doc.title.replace(PREFIX, '');
  doc.title = n > 0 ? `(${n}) ${base}` : base;
  const nav = navigator as Navigator & { setAppBadge?: (n: number) => Promise<void>; clearAppBadge?: () => Promise<void> };
  try {
    const done = n > 0 ? nav.setAppBadge?.(n) : nav.clearAppBadge?.();
    void done?.catch(() => {});
  } catch {
    // The badge is optional.
  }
}

function currentCount() {
  const { counts, serverCounts } = useUnreadStore.getState();
  const mutes = useNotificationMuteStore.getState();
  return titleCount(counts, serverCounts, mutes.isServerMuted);
}

/** Notifications, mutes, the unread title and auto-away while a user is signed in. */
export function useNotifications(userId: string | undefined) {
  const queryClient = useQueryClient();
  const { navigate, path } = useRouterRefs();

  useEffect(() => {
    if (!userId) return;
    void useNotificationMuteStore.getState().fetch();
    if (typeof Notification !== 'undefined' && Notification.permission !== 'granted') {
      void Promise.resolve(Notification.requestPermission?.()).catch(() => {});
    }
    const uninstall = installNotifications({
      me: () => {
        const u = useAuthStore.getState().user;
        return u ? { id: String(u.id), username: u.username } : null;
      },
      queryClient,
      navigate,
      path,
      hasFocus: () => document.hasFocus(),
      toast: hotToast,
    });
    const stopAway = startAutoAway();
    return () => {
      uninstall();
      stopAway();
    };
  }, [userId, queryClient, navigate, path]);

  useEffect(() => {
    const update = () => applyUnreadCount(currentCount());
    update();
    const offUnread = useUnreadStore.subscribe(update);
    const offMutes = useNotificationMuteStore.subscribe(update);
    return () => {
      offUnread();
      offMutes();
    };
  }, []);
}
