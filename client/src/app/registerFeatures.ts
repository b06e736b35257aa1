import { registerConversations } from '../conversations';
import { registerMessaging } from '../messaging';
import { registerServers } from '../servers';
import { registerVoice } from '../voice';

/** Each feature hands core what core calls (gateway handlers, resync keys, notification answers, resets). */
export function registerFeatures(): void {
  registerMessaging();
  registerConversations();
  registerServers();
  registerVoice();
}
