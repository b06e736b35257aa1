import type { QueryKey } from '@tanstack/react-query';
import type { DispatchEnv } from './dispatch';
import type { GatewayHandler } from './gateway';

/**
 * What a feature hands the gateway at start-up, so the dispatcher never imports a feature: its
 * handler table (built per signed-in user, like `globalHandlers`), the queries to refetch after a
 * reconnection or a long absence, and what to stop when the user's handlers go away.
 */
export interface GatewayFeature {
  handlers?: (env: DispatchEnv) => Record<string, GatewayHandler>;
  resyncKeys?: () => QueryKey[];
  /** runs when the signed-in handlers go away (timers the handlers started, for instance) */
  stop?: () => void;
}

const features = new Set<GatewayFeature>();

export function registerGatewayFeature(feature: GatewayFeature): () => void {
  features.add(feature);
  return () => features.delete(feature);
}

export function featureHandlerTables(env: DispatchEnv): Record<string, GatewayHandler>[] {
  return [...features].flatMap((f) => (f.handlers ? [f.handlers(env)] : []));
}

export function featureResyncKeys(): QueryKey[] {
  return [...features].flatMap((f) => f.resyncKeys?.() ?? []);
}

export function featureStops(): void {
  for (const f of features) f.stop?.();
}
