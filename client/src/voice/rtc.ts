/**
 * The one place that makes peer connections. Voice channels and direct calls ask here; a host whose web
 * engine has no WebRTC can plug in its own implementation, and tests plug in fakes.
 */
export type PeerConnectionFactory = (config: RTCConfiguration) => RTCPeerConnection;

export const WEBRTC_MISSING = 'Le vocal et les appels ne sont pas disponibles ici : ce moteur web ne prend pas en charge WebRTC.';

function detect(): PeerConnectionFactory | null {
  const Ctor = (globalThis as { RTCPeerConnection?: typeof RTCPeerConnection }).RTCPeerConnection;
  return typeof Ctor === 'function' ? (config) => new Ctor(config) : null;
}

// Detected once: the engine does not grow WebRTC while the page lives.
let factory: PeerConnectionFactory | null = detect();

export function webrtcAvailable(): boolean {
  return factory !== null;
}

export function createPeerConnection(config: RTCConfiguration): RTCPeerConnection {
  if (!factory) throw new Error(WEBRTC_MISSING);
  return factory(config);
}

/** Replaces the factory (null: no WebRTC here); returns what puts the previous one back. */
export function setPeerConnectionFactory(next: PeerConnectionFactory | null): () => void {
  const previous = factory;
  factory = next;
  return () => {
    factory = previous;
  };
}
