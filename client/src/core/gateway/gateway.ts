import { create } from 'zustand';
import client from '../session/client';
import { SERVICE_ORIGIN, isDesktopHost } from '../session/env';

export interface GatewayMessage {
  type: string;
  [k: string]: unknown;
}

export type GatewayHandler = (msg: GatewayMessage) => void;

type TimerHandle = ReturnType<typeof setTimeout>;
type IntervalHandle = ReturnType<typeof setInterval>;

/** What the store needs from the outside world; tests swap these for fakes. */
export interface GatewayDeps {
  createSocket: (url: string) => WebSocket;
  fetchTicket: () => Promise<string | null>;
  setTimeout: (fn: () => void, ms: number) => TimerHandle;
  clearTimeout: (h: TimerHandle) => void;
  setInterval: (fn: () => void, ms: number) => IntervalHandle;
  clearInterval: (h: IntervalHandle) => void;
  random: () => number;
}

export const HEARTBEAT_MS = 30_000;
const OPEN = 1;
const CONNECTING = 0;

async function fetchTicket(): Promise<string | null> {
  try {
    const res = await client.post<{ ticket?: unknown }>('/auth/ws-ticket', {});
    return typeof res.data?.ticket === 'string' && res.data.ticket ? res.data.ticket : null;
  } catch {
    return null;
  }
}

const defaultDeps: GatewayDeps = {
  createSocket: (url) => new WebSocket(url),
  fetchTicket,
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (h) => clearTimeout(h),
  setInterval: (fn, ms) => setInterval(fn, ms),
  clearInterval: (h) => clearInterval(h),
  random: Math.random,
};

let deps: GatewayDeps = defaultDeps;

/** Replaces some of the outside-world functions; returns a function that puts the previous ones back. */
export function setGatewayDeps(partial: Partial<GatewayDeps>): () => void {
  const previous = deps;
  deps = { ...deps, ...partial };
  return () => {
    deps = previous;
  };
}

/** Delay before the next attempt, for the attempt counter before its increment. */
export function reconnectDelay(attempts: number, r: number = deps.random()): number {
  return Math.min(1000 * 2 ** attempts, 30_000) * (0.8 + r * 0.4);
}

/** Inside the host the service is elsewhere and its scheme decides ws/wss; in a browser the page's own origin serves it. */
export function gatewayUrl(
  ticket: string,
  loc: Pick<Location, 'protocol' | 'host'> = window.location,
  desktop = isDesktopHost(),
  serviceOrigin = SERVICE_ORIGIN,
): string {
  const query = `/ws?ticket=${encodeURIComponent(ticket)}`;
  if (desktop) {
    const origin = new URL(serviceOrigin);
    return `${origin.protocol === 'https:' ? 'wss' : 'ws'}://${origin.host}${query}`;
  }
  return `${loc.protocol === 'https:' ? 'wss' : 'ws'}://${loc.host}${query}`;
}

export interface GatewayState {
  socket: WebSocket | null;
  connected: boolean;
  _reconnectTimeout: TimerHandle | null;
  _heartbeatInterval: IntervalHandle | null;
  _reconnectAttempts: number;
  _connecting: boolean;
  handlers: Map<string, GatewayHandler[]>;
  _openCallbacks: Set<() => void>;
  connect: () => Promise<void>;
  disconnect: () => void;
  send: (msg: GatewayMessage) => void;
  on: (type: string, handler: GatewayHandler) => () => void;
  onOpen: (callback: () => void) => () => void;
  subscribeChannel: (channelId: string) => void;
}

/** No socket, nothing scheduled: the state before the first connect and after disconnect. */
const IDLE = {
  socket: null,
  connected: false,
  _reconnectTimeout: null,
  _heartbeatInterval: null,
  _reconnectAttempts: 0,
  _connecting: false,
} as const;

export const useGatewayStore = create<GatewayState>()((set, get) => {
  function scheduleReconnect() {
    const { _reconnectAttempts: n } = get();
    const timer = deps.setTimeout(() => {
      set({ _reconnectTimeout: null });
      void get().connect();
    }, reconnectDelay(n));
    set({ _reconnectTimeout: timer, _reconnectAttempts: n + 1 });
  }

  function dispatch(raw: unknown) {
    let msg: GatewayMessage;
    try {
      msg = JSON.parse(String(raw)) as GatewayMessage;
    } catch (err) {
      console.error('[ws] message JSON invalide', err);
      return;
    }
    if (!msg || typeof msg !== 'object' || typeof msg.type !== 'string') {
      console.error('[ws] message JSON invalide', new Error('champ type absent'));
      return;
    }
    const list = get().handlers.get(msg.type) ?? [];
    for (const handler of list) {
      try {
        handler(msg);
      } catch (err) {
        console.error(`[ws] handler "${msg.type}" a levé`, err);
      }
    }
  }

  return {
    ...IDLE,
    handlers: new Map(),
    _openCallbacks: new Set(),

    async connect() {
      const { _connecting, socket } = get();
      if (_connecting) return;
      if (socket && (socket.readyState === OPEN || socket.readyState === CONNECTING)) return;
      const pending = get()._reconnectTimeout;
      if (pending !== null) {
        deps.clearTimeout(pending);
        set({ _reconnectTimeout: null });
      }
      set({ _connecting: true });
      const ticket = await deps.fetchTicket().catch(() => null);
      // disconnect() during the ticket request cancels this attempt.
      if (!get()._connecting) return;
      if (!ticket) {
        scheduleReconnect();
        set({ _connecting: false });
        return;
      }
      const ws = deps.createSocket(gatewayUrl(ticket));
      set({ _connecting: false, socket: ws });

      ws.onmessage = (ev: MessageEvent) => dispatch(ev.data);
      ws.onerror = () => {};
      ws.onclose = () => {
        if (get().socket !== ws) return;
        const hb = get()._heartbeatInterval;
        if (hb !== null) deps.clearInterval(hb);
        set({ socket: null, connected: false, _heartbeatInterval: null });
        scheduleReconnect();
      };
      ws.onopen = () => {
        if (get().socket !== ws) return;
        const hb = deps.setInterval(() => {
          if (ws.readyState === OPEN) ws.send(JSON.stringify({ type: 'HEARTBEAT' }));
        }, HEARTBEAT_MS);
        set({ socket: ws, connected: true, _reconnectAttempts: 0, _heartbeatInterval: hb });
        for (const cb of [...get()._openCallbacks]) {
          try {
            cb();
          } catch (err) {
            console.error('[ws] rappel d’ouverture a levé', err);
          }
        }
      };
    },

    disconnect() {
      const { _reconnectTimeout, _heartbeatInterval, socket } = get();
      if (_reconnectTimeout !== null) deps.clearTimeout(_reconnectTimeout);
      if (_heartbeatInterval !== null) deps.clearInterval(_heartbeatInterval);
      set(IDLE);
      if (socket) {
        socket.onopen = null;
        socket.onmessage = null;
        socket.onclose = null;
        socket.onerror = null;
        socket.close();
      }
    },

    send(msg) {
      const { socket } = get();
      if (socket && socket.readyState === OPEN) socket.send(JSON.stringify(msg));
    },

    on(type, handler) {
      const next = new Map(get().handlers);
      next.set(type, [...(next.get(type) ?? []), handler]);
      set({ handlers: next });
      return () => {
        const current = get().handlers.get(type);
        if (!current?.includes(handler)) return;
        const updated = new Map(get().handlers);
        const i = current.indexOf(handler);
        const rest = [...current.slice(0, i), ...current.slice(i + 1)];
        if (rest.length) updated.set(type, rest);
        else updated.delete(type);
        set({ handlers: updated });
      };
    },

    onOpen(callback) {
      // A fresh set per change, so a callback unregistering itself mid-run changes nothing being iterated.
      const wrapper = () => callback();
      set({ _openCallbacks: new Set([...get()._openCallbacks, wrapper]) });
      return () => {
        const next = new Set(get()._openCallbacks);
        next.delete(wrapper);
        set({ _openCallbacks: next });
      };
    },

    subscribeChannel(channelId) {
      get().send({ type: 'SUBSCRIBE_CHANNEL', channel_id: String(channelId) });
    },
  };
});

/** Page visibility: a user coming back does not wait out a long backoff. */
export function reconnectIfVisible() {
  const s = useGatewayStore.getState();
  if (s.socket && s.socket.readyState !== 3) return;
  if (s._reconnectTimeout !== null) deps.clearTimeout(s._reconnectTimeout);
  useGatewayStore.setState({ _reconnectTimeout: null, _reconnectAttempts: 0 });
  void s.connect();
}
