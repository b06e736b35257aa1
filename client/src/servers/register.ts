import { registerGatewayFeature } from '../core/gateway/registry';
import { serverHandlers } from './serverEvents';
import { serverKeys } from './queryKeys';

let registered = false;

/** Hands core the servers' gateway handlers and resync keys. */
export function registerServers(): void {
  if (registered) return;
  registered = true;
  registerGatewayFeature({ handlers: serverHandlers, resyncKeys: () => [serverKeys.allServers()] });
}
