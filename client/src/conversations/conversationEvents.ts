import type { DispatchEnv } from '../core/gateway/dispatch';
import { recordField, textField as str } from '../core/gateway/fields';
import type { GatewayHandler } from '../core/gateway/gateway';
import { conversationKeys } from './queryKeys';

/** Friend and conversation events: the lists to refetch and the toasts. */
export function conversationHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const invalidate = (queryKey: readonly unknown[]) => void env.queryClient.invalidateQueries({ queryKey });
  const dmsChanged = () => invalidate(conversationKeys.dms());
  return {
    FRIEND_REQUEST: (m) => {
      invalidate(conversationKeys.friends());
      env.toast.plain(`👋 Nouvelle demande d'ami de ${str(m.from_username) ?? "quelqu'un"}`, { icon: '🤝', duration: 5000 });
    },
    FRIEND_ACCEPTED: (m) => {
      invalidate(conversationKeys.friends());
      env.toast.success(`${str(m.from_username) ?? "Quelqu'un"} a accepté ta demande d'ami !`);
    },
    FRIEND_REMOVED: () => invalidate(conversationKeys.friends()),
    GROUP_DM_CREATE: (m) => {
      dmsChanged();
      const name = str(recordField(m.group)?.name);
      if (name) env.toast.plain(`Groupe créé : ${name}`, { icon: '👥', duration: 5000 });
    },
    DM_MESSAGE: dmsChanged,
    GROUP_DM_MESSAGE: dmsChanged,
  };
}
