import { registerGatewayFeature } from '../core/gateway/registry';
import { notificationSources } from '../core/notifications/notificationHooks';
import { onSignOut } from '../core/session/signOutReset';
import { clearTypingTimers, messageHandlers } from './messageEvents';
import { useMessageStore } from './messageStore';
import { messageKeys } from './queryKeys';
import { sideHandlers } from './sideEvents';

let registered = false;

/** Hands core what it calls for messaging: gateway handlers, resync keys, mention refresh, sign-out reset. */
export function registerMessaging(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({
    handlers: messageHandlers,
    resyncKeys: () => [messageKeys.allMessages(), messageKeys.userMentions()],
    stop: clearTypingTimers,
  });
  registerGatewayFeature({ handlers: sideHandlers });
  notificationSources.mentionsChanged = (qc) => void qc.invalidateQueries({ queryKey: messageKeys.userMentions() });
  onSignOut(() => {
    clearTypingTimers();
    useMessageStore.getState().reset();
  });
}
