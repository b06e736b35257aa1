import { textField } from '../core/gateway/fields';
import { registerGatewayFeature } from '../core/gateway/registry';
import { notificationSources } from '../core/notifications/notificationHooks';
import { conversationHandlers } from './conversationEvents';
import { conversationKeys } from './queryKeys';

let registered = false;

/** Hands core the conversations' gateway handlers, resync keys and conversation mutes. */
export function registerConversations(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({
    handlers: conversationHandlers,
    resyncKeys: () => [conversationKeys.allDmMessages(), conversationKeys.dms()],
  });
  notificationSources.conversationMuted = (qc, id) => {
    const list = qc.getQueryData<unknown>(conversationKeys.dms());
    return Array.isArray(list) && list.some((c) => c && textField((c as { id?: unknown }).id) === id && (c as { is_muted?: unknown }).is_muted === true);
  };
}
