import { EventEmitter } from 'node:events';

export interface GatewayEvent {
  type: string;
  [k: string]: unknown;
}

export type Delivery =
  | { to: 'users'; userIds: string[]; event: GatewayEvent }
  | { to: 'channel'; channelId: string; event: GatewayEvent };

const emitter = new EventEmitter();
emitter.setMaxListeners(0);

/** Sends `event` to every open gateway connection of these users; include the author when they should see it too. */
export function publish(userIds: Iterable<string | number>, event: GatewayEvent): void {
  const ids = [...new Set(Array.from(userIds, String))];
  if (ids.length === 0) return;
  emitter.emit('delivery', { to: 'users', userIds: ids, event } satisfies Delivery);
}

/** Sends `event` to the connections subscribed to this channel; nobody gets it when none is. */
export function publishToChannel(channelId: string | number, event: GatewayEvent): void {
  emitter.emit('delivery', { to: 'channel', channelId: String(channelId), event } satisfies Delivery);
}

/** The gateway's side: returns the unsubscribe function. */
export function onDelivery(listener: (d: Delivery) => void): () => void {
  emitter.on('delivery', listener);
  return () => emitter.off('delivery', listener);
}
