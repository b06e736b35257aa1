import type { DispatchEnv } from '../core/gateway/dispatch';
import { textField as str } from '../core/gateway/fields';
import type { GatewayHandler } from '../core/gateway/gateway';
import { notificationHooks } from '../core/notifications/notificationHooks';
import { showSystemNotification } from '../core/notifications/notify';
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
      const callType = m.call_type === 'video' ? 'video' : 'voice';
      const fromUsername = str(m.from_username) ?? 'Utilisateur';
      useDirectCallStore.getState().setIncomingCall({ fromUserId: from, fromUsername, dmId, callType });
      notificationHooks.ring?.();
      const kind = callType === 'video' ? 'vidéo' : 'vocal';
      showSystemNotification(`${callType === 'video' ? '📹' : '📞'} Appel ${kind} entrant`, `${fromUsername} t'appelle`, () => env.navigate(`/dms/${encodeURIComponent(dmId)}`));
    },
    DM_CALL_ENDED: (m) => {
      const call = useDirectCallStore.getState().incomingCall;
      const dmId = str(m.dm_id);
      if (call && (!dmId || dmId === call.dmId)) {
        env.toast.action(`📵 Appel manqué de ${call.fromUsername}`, () => env.navigate(`/dms/${encodeURIComponent(call.dmId)}`), { duration: 8000 });
        useDirectCallStore.getState().setIncomingCall(null);
      }
      historyChanged();
    },
    DM_CALL_DECLINED: () => {
      useDirectCallStore.getState().setIncomingCall(null);
      historyChanged();
    },
    DM_CALL_ERROR: (m) => {
      if (m.reason === 'offline') env.toast.plain('Votre contact est hors ligne', { icon: '📵', duration: 4000 });
      else if (m.reason === 'rate_limited') env.toast.plain("Trop d'appels rapprochés — réessaie dans une minute", { icon: '⏳', duration: 5000 });
    },
  };
}
