import { isDesktopHost } from '../core/session/env';

/**
 * The one place that makes peer connections. Voice channels and direct calls ask here; a host whose web
 * engine has no WebRTC can plug in its own implementation, and tests plug in fakes.
 */
export type PeerConnectionFactory = (config: RTCConfiguration) => RTCPeerConnection;

export const WEBRTC_MISSING = 'Le vocal et les appels ne sont pas disponibles ici : ce moteur web ne prend pas en charge WebRTC.';

type HostVoice = typeof import('./host/hostVoice');

/** The desktop host's media, loaded only where they are needed, so the first load never carries them. */
let host: HostVoice | null = null;
let hostLoading: Promise<void> | null = null;
let hostWanted = false;

function loadHost(): Promise<void> {
  hostLoading ??= import('./host/hostVoice').then(
    (m) => {
      host = m;
    },
    (err) => {
      hostLoading = null;
      console.warn('[voice] chargement du vocal de l’hôte', err);
    },
  );
  return hostLoading;
}

/** Native when the engine has it; the host's media in the desktop host without it; else none. */
export function detectFactory(): PeerConnectionFactory | null {
  const Ctor = (globalThis as { RTCPeerConnection?: typeof RTCPeerConnection }).RTCPeerConnection;
  if (typeof Ctor === 'function') return (config) => new Ctor(config);
  if (!isDesktopHost()) return null;
  hostWanted = true;
  return (config) => {
    if (!host) throw new Error(WEBRTC_MISSING);
    return host.createHostPeerConnection(config);
  };
}

// Detected once: the engine does not grow WebRTC while the page lives.
let factory: PeerConnectionFactory | null = detectFactory();

export function webrtcAvailable(): boolean {
  return factory !== null;
}

/** What to wait for before the factory can make a connection (the host's code, loaded at the first need), or null. */
export function peerConnectionsReady(): Promise<void> | null {
  return host || !hostWanted ? null : loadHost();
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

export interface RemoteOutput {
  volume: number;
  muted: boolean;
  sinkId?: string | null;
}

/**
 * Playback settings of a remote stream. An <audio> element plays ordinary streams and this does nothing;
 * a host peer's stream is silent in the page, so its volume, mute and output device go to the host.
 */
export function setRemoteOutput(stream: MediaStream | null | undefined, output: RemoteOutput): void {
  if (stream && host?.isHostStream(stream)) void host.setHostOutput(stream, output);
}

/** The host's linear RMS level of a host peer's stream; null for any other stream. */
export function remoteLevel(stream: MediaStream): number | null {
  return host ? host.hostLevel(stream) : null;
}

/** Sign-out: the host closes every peer of this page. */
export function resetHostPeers(): Promise<void> {
  return host ? host.resetHostVoice() : Promise.resolve();
}
