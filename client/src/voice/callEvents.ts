import type { DispatchEnv } from '../core/gateway/dispatch';
import { textField as str } from '../core/gateway/fields';
import type { GatewayHandler } from '../core/gateway/gateway';
import { notificationHooks } from '../core/notifications/notificationHooks';
import { useDirectCallStore } from './directCallStore';
import { callKeys } from './queryKeys';

/** Direct-call events: the incoming-call record, its ring, and the call history. */
export function callHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const historyChanged = () => void env.queryClient.invalidateQueries({ queryKey: callKeys.callHistory() });
  return {
    DM_CALL_INCOMING: (m) => {
      const from = str(m.from);
      const dmId = str(m.dm_id);
      if (!from || !dmId) return;
      useDirectCallStore.getState().setIncomingCall({ from, from_username: str(m.from_username) ?? '', dm_id: dmId, call_type: str(m.call_type) ?? 'audio' });
      notificationHooks.ring?.();
    },
    DM_CALL_ENDED: () => {
      const call = useDirectCallStore.getState().incomingCall;
      if (call) {
        env.toast.action(`📵 Appel manqué de ${call.from_username}`, () => env.navigate(`/dms/${encodeURIComponent(call.dm_id)}`), { duration: 8000 });
      }
      useDirectCallStore.getState().clearIncomingCall();
      historyChanged();
    },
    DM_CALL_DECLINED: () => {
      useDirectCallStore.getState().clearIncomingCall();
      historyChanged();
    },
    DM_CALL_ERROR: (m) => {
      if (m.reason === 'offline') env.toast.plain('Votre contact est hors ligne', { icon: '📵', duration: 4000 });
      else if (m.reason === 'rate_limited') env.toast.plain("Trop d'appels rapprochés — réessaie dans une minute", { icon: '⏳', duration: 5000 });
    },
  };
}
