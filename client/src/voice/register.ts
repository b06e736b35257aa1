import { registerGatewayFeature } from '../core/gateway/registry';
import { onSignOut } from '../core/session/signOutReset';
import { callHandlers } from './callEvents';
import { resetDirectCall } from './directCallStore';
import { resetHostPeers } from './rtc';
import { resetVoice } from './voiceStore';

let registered = false;

/** Hands core the direct-call gateway handlers and how the voice session ends on sign-out. */
export function registerVoice(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({ handlers: callHandlers });
  onSignOut(resetVoice);
  onSignOut(resetDirectCall);
  onSignOut(() => void resetHostPeers());
}
