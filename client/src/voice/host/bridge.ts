/** The desktop host's bridge as the voice feature uses it: operations by `invoke`, events by window messages. */
const TAG = 'quillnest-bridge';

export interface HostEvent {
  kind: string;
  [field: string]: unknown;
}

interface Bridge {
  invoke: (op: string, args?: unknown) => Promise<unknown>;
}

function bridge(): Bridge {
  const b = (window as { __QUILLNEST__?: Partial<Bridge> }).__QUILLNEST__;
  if (!b || typeof b.invoke !== 'function') throw new Error('desktop bridge unavailable');
  return b as Bridge;
}

/** One host operation; a refusal or a missing bridge rejects with an Error. */
export async function hostInvoke<T = unknown>(op: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(op, args)) as T;
  } catch (err) {
    throw err instanceof Error ? err : new Error(String(err));
  }
}

/** Listens to the host's events of the `voice.` family; returns what removes the listener. */
export function onHostEvent(handler: (event: HostEvent) => void): () => void {
  const listener = (e: MessageEvent) => {
    const d = e.data as { tag?: unknown; dir?: unknown; event?: unknown } | null;
    if (e.source !== window || !d || d.tag !== TAG || d.dir !== 'event') return;
    const event = d.event as HostEvent | null;
    if (!event || typeof event.kind !== 'string' || !event.kind.startsWith('voice.')) return;
    handler(event);
  };
  window.addEventListener('message', listener);
  return () => window.removeEventListener('message', listener);
}
