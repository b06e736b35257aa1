import { textField } from '../core/gateway/fields';
import { registerGatewayFeature } from '../core/gateway/registry';
import { notificationSources } from '../core/notifications/notificationHooks';
import { dmCalls } from './conversationApi';
import { conversationHandlers } from './conversationEvents';
import { conversationKeys } from './queryKeys';

let registered = false;

const mutedIn = (list: unknown, id: string) =>
  Array.isArray(list) && list.some((c) => c && textField((c as { id?: unknown }).id) === id && (c as { is_muted?: unknown }).is_muted === true);

/** Hands core the conversations' gateway handlers, resync keys and conversation mutes. */
export function registerConversations(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({
    handlers: conversationHandlers,
    resyncKeys: () => [conversationKeys.allDmMessages(), conversationKeys.allGroupMessages(), conversationKeys.dms()],
  });
  // The list is missing after a reload on a channel page, or once collected: fetch it before deciding.
  notificationSources.conversationMuted = (qc, id) => {
    const cached = qc.getQueryData<unknown>(conversationKeys.dms());
    if (cached !== undefined) return mutedIn(cached, id);
    return qc.ensureQueryData({ queryKey: conversationKeys.dms(), queryFn: dmCalls.list }).then((list) => mutedIn(list, id));
  };
}
