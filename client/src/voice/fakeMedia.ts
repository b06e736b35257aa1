// Test doubles for the voice session: media tracks and streams, peer connections through the factory seam,
// and an audio context that records the graph it is asked to build.
import { vi } from 'vitest';

let ids = 0;

export class FakeTrack {
  id = `t${++ids}`;
  enabled = true;
  stopped = false;
  private listeners = new Map<string, (() => void)[]>();
  constructor(
    public kind: 'audio' | 'video',
    public label: string = kind,
  ) {}
  stop() {
    this.stopped = true;
  }
  addEventListener(type: string, fn: () => void) {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), fn]);
  }
  removeEventListener() {}
  fire(type: string) {
    for (const fn of this.listeners.get(type) ?? []) fn();
  }
}

export class FakeStream {
  id = `s${++ids}`;
  tracks: FakeTrack[];
  constructor(tracks: FakeTrack[] = []) {
    this.tracks = [...tracks];
  }
  getTracks() {
    return [...this.tracks];
  }
  getAudioTracks() {
    return this.tracks.filter((t) => t.kind === 'audio');
  }
  getVideoTracks() {
    return this.tracks.filter((t) => t.kind === 'video');
  }
  addTrack(t: FakeTrack) {
    if (!this.tracks.includes(t)) this.tracks.push(t);
  }
  removeTrack(t: FakeTrack) {
    this.tracks = this.tracks.filter((x) => x !== t);
  }
}

export class FakeSender {
  constructor(public track: FakeTrack | null) {}
  replaceTrack = vi.fn(async (t: FakeTrack | null) => {
    this.track = t;
  });
}

interface FakeTransceiver {
  mid: string | null;
  currentDirection: string | null;
  direction: string;
  sender: FakeSender;
  receiver: { track: { kind: string } };
}

export class FakePeerConnection {
  static all: FakePeerConnection[] = [];
  signalingState: RTCSignalingState = 'stable';
  connectionState: RTCPeerConnectionState = 'new';
  remoteDescription: RTCSessionDescriptionInit | null = null;
  localDescription: RTCSessionDescriptionInit | null = null;
  transceivers: FakeTransceiver[] = [];
  onicecandidate: ((ev: { candidate: unknown }) => void) | null = null;
  ontrack: ((ev: { track: FakeTrack; streams: FakeStream[] }) => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;
  offers: (RTCOfferOptions | undefined)[] = [];
  candidates: unknown[] = [];
  restarts = 0;
  closed = false;
  removed: FakeSender[] = [];
  constructor(public config: RTCConfiguration) {
    FakePeerConnection.all.push(this);
  }
  getSenders() {
    return this.transceivers.map((t) => t.sender);
  }
  getTransceivers() {
    return this.transceivers;
  }
  addTrack(track: FakeTrack) {
    const sender = new FakeSender(track);
    this.transceivers.push({ mid: null, currentDirection: null, direction: 'sendrecv', sender, receiver: { track: { kind: track.kind } } });
    return sender;
  }
  addTransceiver(kind: string, init: { direction: string }) {
    const sender = new FakeSender(null);
    this.transceivers.push({ mid: null, currentDirection: null, direction: init.direction, sender, receiver: { track: { kind } } });
  }
  removeTrack(sender: FakeSender) {
    sender.track = null;
    this.removed.push(sender);
  }
  private number() {
    this.transceivers.forEach((t, i) => (t.mid ??= String(i)));
  }
  async createOffer(options?: RTCOfferOptions) {
    this.offers.push(options);
    return { type: 'offer' as const, sdp: `offre ${this.offers.length}` };
  }
  async createAnswer() {
    return { type: 'answer' as const, sdp: 'réponse' };
  }
  async setLocalDescription(d: RTCSessionDescriptionInit) {
    if (d.type === 'rollback') {
      this.signalingState = 'stable';
      this.localDescription = null;
      return;
    }
    this.localDescription = d;
    this.signalingState = d.type === 'offer' ? 'have-local-offer' : 'stable';
    this.number();
  }
  async setRemoteDescription(d: RTCSessionDescriptionInit) {
    this.remoteDescription = d;
    this.signalingState = d.type === 'offer' ? 'have-remote-offer' : 'stable';
    this.number();
  }
  async addIceCandidate(c: unknown) {
    this.candidates.push(c);
  }
  restartIce() {
    this.restarts += 1;
  }
  close() {
    this.closed = true;
  }
  to(state: RTCPeerConnectionState) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }
}

export interface FakeNode {
  kind: string;
  outputs: FakeNode[];
  connect: (n: FakeNode) => FakeNode;
  disconnect: () => void;
  [k: string]: unknown;
}

export class FakeAudioContext {
  static all: FakeAudioContext[] = [];
  state: AudioContextState = 'running';
  nodes: FakeNode[] = [];
  addModule = vi.fn(async (_url: string) => {});
  audioWorklet = { addModule: (url: string) => this.addModule(url) };
  failSource = false;
  constructor(public options?: AudioContextOptions) {
    FakeAudioContext.all.push(this);
  }
  node(kind: string, extra: Record<string, unknown> = {}): FakeNode {
    const n: FakeNode = {
      kind,
      outputs: [],
      connect: (to) => {
        n.outputs.push(to);
        return to;
      },
      disconnect: () => {},
      ...extra,
    };
    this.nodes.push(n);
    return n;
  }
  param = (value = 0) => ({ value });
  createMediaStreamSource(stream: FakeStream) {
    if (this.failSource) throw new Error('source refusée');
    return this.node('source', { stream });
  }
  createBiquadFilter() {
    return this.node('biquad', { type: 'lowpass', frequency: this.param(), Q: this.param() });
  }
  createDynamicsCompressor() {
    return this.node('compressor', { threshold: this.param(), knee: this.param(), ratio: this.param(), attack: this.param(), release: this.param() });
  }
  createGain() {
    return this.node('gain', { gain: this.param(1) });
  }
  createMediaStreamDestination() {
    return this.node('destination', { stream: new FakeStream([new FakeTrack('audio', 'traitée')]) });
  }
  createAnalyser() {
    return this.node('analyser', { fftSize: 2048, smoothingTimeConstant: 0.8, frequencyBinCount: 128, getByteFrequencyData: () => {} });
  }
  async resume() {
    this.state = 'running';
  }
  async suspend() {
    this.state = 'suspended';
  }
  async close() {
    this.state = 'closed';
  }
}

/** The chain of node kinds from the source, following first outputs. */
export function path(ctx: FakeAudioContext): string[] {
  const out: string[] = [];
  let n: FakeNode | undefined = ctx.nodes.find((x) => x.kind === 'source');
  while (n) {
    out.push(n.kind === 'biquad' ? String(n.type) : n.kind);
    n = n.outputs[0];
  }
  return out;
}
