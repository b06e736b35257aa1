import { registerGatewayFeature } from '../core/gateway/registry';
import { callHandlers } from './callEvents';

let registered = false;

/** Hands core the direct-call gateway handlers. */
export function registerVoice(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({ handlers: callHandlers });
}
