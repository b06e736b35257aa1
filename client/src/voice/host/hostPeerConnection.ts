import { voiceWarn } from '../voiceDeps';
import { hostInvoke, onHostEvent, type HostEvent } from './bridge';
import { forgetRemote, setLevel, silentRemoteStream } from './hostAudio';
import { tapUse } from './hostAudioTap';

/**
 * A peer connection whose media live in the desktop host: the subset of RTCPeerConnection the voice
 * feature uses, carried over the bridge's `voice.*` operations and events. Only one audio sender is carried;
 * video senders are inert (see `inert`).
 */

type Listener<E> = ((ev: E) => void) | null;
type Direction = RTCRtpTransceiverDirection;

interface Description {
  type: RTCSdpType;
  sdp: string;
}

const stateError = (text: string) => Object.assign(new Error(text), { name: 'InvalidStateError' });

/** The mid and direction of the first audio section of a description. */
export function audioSection(sdp: string): { mid: string | null; direction: Direction | null } | null {
  const sections = sdp.split(/\r?\n(?=m=)/);
  const audio = sections.find((s) => s.startsWith('m=audio'));
  if (!audio) return null;
  const mid = /^a=mid:(\S+)/m.exec(audio)?.[1] ?? null;
  const direction = (/^a=(sendrecv|sendonly|recvonly|inactive)\s*$/m.exec(audio)?.[1] as Direction | undefined) ?? null;
  return { mid, direction };
}

const reversed = (d: Direction | null): Direction | null => (d === 'sendonly' ? 'recvonly' : d === 'recvonly' ? 'sendonly' : d);

class HostSender {
  constructor(
    private readonly owner: HostPeerConnection,
    public track: MediaStreamTrack | null,
    readonly kind: 'audio' | 'video',
    private readonly carried: boolean,
  ) {}

  async replaceTrack(track: MediaStreamTrack | null): Promise<void> {
    if (track && track.kind !== this.kind) throw new TypeError(`a ${track.kind} track on a ${this.kind} sender`);
    this.track = track;
    if (this.carried) await this.owner.audioChanged(this);
  }

  getParameters(): RTCRtpSendParameters {
    return { encodings: [], transactionId: '', codecs: [], headerExtensions: [], rtcp: {} } as RTCRtpSendParameters;
  }

  async setParameters(): Promise<void> {}
}

class HostTransceiver {
  mid: string | null = null;
  currentDirection: Direction | null = null;
  readonly receiver: { track: MediaStreamTrack | null };
  constructor(
    readonly sender: HostSender,
    public direction: Direction,
  ) {
    this.receiver = { track: null };
  }

  stop(): void {
    this.direction = 'stopped';
    this.currentDirection = 'stopped';
  }
}

const ICE_SERVER_FIELDS = ['urls', 'username', 'credential'] as const;

export class HostPeerConnection extends EventTarget {
  onicecandidate: Listener<RTCPeerConnectionIceEvent> = null;
  ontrack: Listener<RTCTrackEvent> = null;
  onconnectionstatechange: Listener<Event> = null;
  oniceconnectionstatechange: Listener<Event> = null;
  onsignalingstatechange: Listener<Event> = null;
  onnegotiationneeded: Listener<Event> = null;
  onicegatheringstatechange: Listener<Event> = null;

  connectionState: RTCPeerConnectionState = 'new';
  iceConnectionState: RTCIceConnectionState = 'new';
  iceGatheringState: RTCIceGatheringState = 'new';
  signalingState: RTCSignalingState = 'stable';
  readonly canTrickleIceCandidates = true;

  private id: string | null = null;
  private creating: Promise<string> | null = null;
  private closed = false;
  private hostGone = false;
  private off: (() => void) | null = null;
  private chain: Promise<unknown> = Promise.resolve();
  private readonly iceServers: Record<string, unknown>[];
  private audio: HostTransceiver | null = null;
  private readonly others: HostTransceiver[] = [];
  private remote: { stream: MediaStream; track: MediaStreamTrack | null } | null = null;
  private lastCreated: Description | null = null;
  private pendingLocal: Description | null = null;
  private currentLocal: Description | null = null;
  private pendingRemote: Description | null = null;
  private currentRemote: Description | null = null;

  constructor(config: RTCConfiguration = {}) {
    super();
    this.iceServers = (config.iceServers ?? []).map((server) => {
      const out: Record<string, unknown> = {};
      for (const key of ICE_SERVER_FIELDS) if (server[key] !== undefined) out[key] = server[key];
      return out;
    });
    // Tracks are added right after construction; the host peer is made once the caller's task is done,
    // or at the first operation, whichever comes first.
    setTimeout(() => {
      if (!this.closed) this.peer().catch(() => {});
    }, 0);
  }

  get localDescription(): Description | null {
    return this.pendingLocal ?? this.currentLocal;
  }
  get remoteDescription(): Description | null {
    return this.pendingRemote ?? this.currentRemote;
  }
  get currentLocalDescription(): Description | null {
    return this.currentLocal;
  }
  get currentRemoteDescription(): Description | null {
    return this.currentRemote;
  }
  get pendingLocalDescription(): Description | null {
    return this.pendingLocal;
  }
  get pendingRemoteDescription(): Description | null {
    return this.pendingRemote;
  }
  /** The host's id of this peer, once made. */
  get hostId(): string | null {
    return this.id;
  }

  private peer(): Promise<string> {
    if (this.closed) return Promise.reject(stateError('connexion fermée'));
    this.creating ??= this.make().catch((err: unknown) => {
      // refused (limits, bad ICE servers…): the standard `failed`, so the session drops this peer
      if (!this.closed) this.onClosedByHost(err instanceof Error ? err.message : String(err));
      if (this.id) void hostInvoke('voice.peer_close', { id: this.id }).catch(() => {});
      throw err;
    });
    return this.creating;
  }

  private make(): Promise<string> {
    return (async () => {
      const audio = this.audio && this.audio.direction !== 'recvonly' && this.audio.direction !== 'inactive' ? 'sendrecv' : 'recvonly';
      const made = await hostInvoke<{ id?: unknown }>('voice.peer_create', { ice_servers: this.iceServers, audio });
      const id = typeof made?.id === 'string' ? made.id : null;
      if (!id) throw new Error('voice.peer_create: no id');
      if (this.closed) {
        void hostInvoke('voice.peer_close', { id }).catch(() => {});
        throw stateError('connexion fermée');
      }
      this.id = id;
      this.off = onHostEvent((e) => this.onHostEvent(e));
      if (audio === 'sendrecv') await hostInvoke('voice.set_track', { id, sending: !!this.audio?.sender.track });
      return id;
    })();
  }

  /** One operation after the ones before it, as a peer connection's operations chain does. */
  private enqueue<T>(op: (id: string) => Promise<T>): Promise<T> {
    const run = this.chain.then(
      () => this.peer().then(op),
      () => this.peer().then(op),
    );
    this.chain = run.catch(() => {});
    return run;
  }

  /** @internal the audio sender's track changed */
  async audioChanged(sender: HostSender): Promise<void> {
    if (this.closed) return;
    void tapUse(sender, sender.track);
    // Before the host peer exists, its creation sends the state.
    if (!this.creating) return;
    const id = await this.peer();
    await hostInvoke('voice.set_track', { id, sending: !!sender.track });
  }

  addTrack(track: MediaStreamTrack, ..._streams: MediaStream[]): RTCRtpSender {
    if (this.closed) throw stateError('connexion fermée');
    if (track.kind === 'audio') {
      if (this.audio?.sender.track) throw Object.assign(new Error('une seule piste audio par connexion'), { name: 'InvalidAccessError' });
      if (this.audio) {
        this.audio.direction = 'sendrecv';
        this.audio.sender.track = track;
      } else {
        this.audio = new HostTransceiver(new HostSender(this, track, 'audio', true), 'sendrecv');
      }
      // Once the host peer was made receive-only, it cannot start sending: the page then needs a new connection.
      void this.audioChanged(this.audio.sender).catch((err) => voiceWarn('piste audio vers l’hôte', err));
      return this.audio.sender as unknown as RTCRtpSender;
    }
    return this.inert(track, track.kind as 'video', 'sendrecv').sender as unknown as RTCRtpSender;
  }

  addTransceiver(trackOrKind: MediaStreamTrack | 'audio' | 'video', init: RTCRtpTransceiverInit = {}): RTCRtpTransceiver {
    if (this.closed) throw stateError('connexion fermée');
    const track = typeof trackOrKind === 'string' ? null : trackOrKind;
    const kind = typeof trackOrKind === 'string' ? trackOrKind : (trackOrKind.kind as 'audio' | 'video');
    const direction = init.direction ?? 'sendrecv';
    if (kind === 'audio' && !this.audio) {
      this.audio = new HostTransceiver(new HostSender(this, track, 'audio', true), direction);
      if (track) void this.audioChanged(this.audio.sender).catch((err) => voiceWarn('piste audio vers l’hôte', err));
      return this.audio as unknown as RTCRtpTransceiver;
    }
    return this.inert(track, kind, direction) as unknown as RTCRtpTransceiver;
  }

  /**
   * A sender the host never carries (camera, screen): it holds its track and never reaches the host, so the
   * voice session keeps working without video; stopped, so no offer waits for it.
   */
  private inert(track: MediaStreamTrack | null, kind: 'audio' | 'video', direction: Direction): HostTransceiver {
    const t = new HostTransceiver(new HostSender(this, track, kind === 'audio' ? 'audio' : 'video', false), direction);
    t.currentDirection = 'stopped';
    this.others.push(t);
    return t;
  }

  removeTrack(sender: RTCRtpSender): void {
    const s = sender as unknown as HostSender;
    if (this.audio?.sender === s) void s.replaceTrack(null).catch((err) => voiceWarn('piste audio vers l’hôte', err));
    else if (this.others.some((t) => t.sender === s)) s.track = null;
  }

  getSenders(): RTCRtpSender[] {
    return this.transceivers().map((t) => t.sender) as unknown as RTCRtpSender[];
  }
  getReceivers(): RTCRtpReceiver[] {
    return this.transceivers().map((t) => t.receiver) as unknown as RTCRtpReceiver[];
  }
  getTransceivers(): RTCRtpTransceiver[] {
    return this.transceivers() as unknown as RTCRtpTransceiver[];
  }
  private transceivers(): HostTransceiver[] {
    return this.audio ? [this.audio, ...this.others] : [...this.others];
  }

  createOffer(options?: RTCOfferOptions): Promise<RTCSessionDescriptionInit> {
    return this.enqueue(async (id) => {
      const d = await hostInvoke<{ sdp?: unknown }>('voice.create_offer', { id, ice_restart: options?.iceRestart === true });
      this.lastCreated = { type: 'offer', sdp: String(d?.sdp ?? '') };
      return { ...this.lastCreated };
    });
  }

  createAnswer(): Promise<RTCSessionDescriptionInit> {
    return this.enqueue(async (id) => {
      const d = await hostInvoke<{ sdp?: unknown }>('voice.create_answer', { id });
      this.lastCreated = { type: 'answer', sdp: String(d?.sdp ?? '') };
      return { ...this.lastCreated };
    });
  }

  setLocalDescription(desc?: RTCSessionDescriptionInit | null): Promise<void> {
    return this.enqueue(async (id) => {
      let type = desc?.type;
      let sdp = desc?.sdp;
      if (!type) {
        // implicit: a fresh offer or answer for the present state
        const made = await hostInvoke<{ sdp?: unknown }>(this.signalingState === 'have-remote-offer' ? 'voice.create_answer' : 'voice.create_offer', { id });
        type = this.signalingState === 'have-remote-offer' ? 'answer' : 'offer';
        sdp = String(made?.sdp ?? '');
      }
      if (type === 'rollback') {
        await hostInvoke('voice.set_local_description', { id, type: 'rollback' });
        this.pendingLocal = null;
        this.pendingRemote = null;
        this.setSignaling('stable');
        return;
      }
      if (type !== 'offer' && type !== 'answer') throw new TypeError(`description locale « ${type} » non prise en charge`);
      sdp ??= this.lastCreated?.type === type ? this.lastCreated.sdp : '';
      await hostInvoke('voice.set_local_description', { id, type, sdp });
      if (type === 'offer') {
        this.pendingLocal = { type, sdp };
        this.numberAudio(sdp);
        this.setSignaling('have-local-offer');
      } else {
        this.currentLocal = { type, sdp };
        this.currentRemote = this.pendingRemote ?? this.currentRemote;
        this.pendingLocal = null;
        this.pendingRemote = null;
        this.settle(false);
        this.setSignaling('stable');
      }
    });
  }

  setRemoteDescription(desc: RTCSessionDescriptionInit): Promise<void> {
    return this.enqueue(async (id) => {
      const type = desc?.type;
      const sdp = desc?.sdp;
      if ((type !== 'offer' && type !== 'answer') || typeof sdp !== 'string') throw new TypeError('description distante invalide');
      await hostInvoke('voice.set_remote_description', { id, type, sdp });
      if (type === 'offer') {
        this.pendingRemote = { type, sdp };
        this.numberAudio(sdp);
        this.setSignaling('have-remote-offer');
      } else {
        this.currentRemote = { type, sdp };
        this.currentLocal = this.pendingLocal ?? this.currentLocal;
        this.pendingLocal = null;
        this.pendingRemote = null;
        this.settle(true);
        this.setSignaling('stable');
      }
    });
  }

  addIceCandidate(candidate?: RTCIceCandidateInit | null): Promise<void> {
    return this.enqueue(async (id) => {
      if (!this.remoteDescription) throw stateError('pas encore de description distante');
      await hostInvoke('voice.add_ice_candidate', {
        id,
        candidate: candidate?.candidate ?? '',
        sdp_mid: candidate?.sdpMid ?? null,
        sdp_mline_index: candidate?.sdpMLineIndex ?? null,
      });
    });
  }

  restartIce(): void {
    if (this.closed) return;
    this.enqueue((id) => hostInvoke('voice.restart_ice', { id })).catch((err) => voiceWarn('redémarrage ICE (hôte)', err));
  }

  async getStats(): Promise<RTCStatsReport> {
    const report = new Map<string, Record<string, unknown>>();
    if (!this.id || this.hostGone) return report as unknown as RTCStatsReport;
    const s = await hostInvoke<{
      inbound?: { bytes_received?: number; packets_received?: number; audio_level?: number };
      outbound?: { bytes_sent?: number; packets_sent?: number };
    }>('voice.get_stats', { id: this.id });
    const timestamp = performance.now();
    report.set('inbound-audio', {
      id: 'inbound-audio',
      type: 'inbound-rtp',
      kind: 'audio',
      timestamp,
      bytesReceived: s?.inbound?.bytes_received ?? 0,
      packetsReceived: s?.inbound?.packets_received ?? 0,
      audioLevel: s?.inbound?.audio_level ?? 0,
    });
    report.set('outbound-audio', {
      id: 'outbound-audio',
      type: 'outbound-rtp',
      kind: 'audio',
      timestamp,
      bytesSent: s?.outbound?.bytes_sent ?? 0,
      packetsSent: s?.outbound?.packets_sent ?? 0,
    });
    return report as unknown as RTCStatsReport;
  }

  getConfiguration(): RTCConfiguration {
    return { iceServers: this.iceServers as unknown as RTCIceServer[] };
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.signalingState = 'closed';
    this.connectionState = 'closed';
    this.iceConnectionState = 'closed';
    this.off?.();
    this.off = null;
    if (this.remote) forgetRemote(this.remote.stream, this.id ?? '');
    this.remote = null;
    if (this.audio) void tapUse(this.audio.sender, null);
    const id = this.id;
    if (id && !this.hostGone) hostInvoke('voice.peer_close', { id }).catch((err) => voiceWarn('fermeture du pair (hôte)', err));
  }

  private numberAudio(sdp: string): void {
    const section = audioSection(sdp);
    if (this.audio && this.audio.mid === null && section?.mid) this.audio.mid = section.mid;
  }

  /** The audio direction both sides agreed on, from my side. */
  private settle(remoteAnswered: boolean): void {
    if (!this.audio) return;
    const answer = audioSection((remoteAnswered ? this.currentRemote : this.currentLocal)?.sdp ?? '');
    if (answer?.mid && this.audio.mid === null) this.audio.mid = answer.mid;
    if (answer?.direction) this.audio.currentDirection = remoteAnswered ? reversed(answer.direction) : answer.direction;
  }

  private fire(type: string, ev: Event): void {
    const handler = (this as unknown as Record<string, Listener<Event>>)[`on${type}`];
    try {
      handler?.call(this, ev);
    } catch (err) {
      voiceWarn(`gestionnaire ${type}`, err);
    }
    this.dispatchEvent(ev);
  }

  private setSignaling(state: RTCSignalingState): void {
    if (this.closed || this.signalingState === state) return;
    this.signalingState = state;
    this.fire('signalingstatechange', new Event('signalingstatechange'));
  }

  private onHostEvent(e: HostEvent): void {
    if (e.kind === 'voice.levels') {
      const levels = e.levels as Record<string, unknown> | undefined;
      if (this.id && levels && typeof levels === 'object') setLevel(this.id, Number(levels[this.id] ?? 0));
      return;
    }
    if (this.closed || e.id !== this.id) return;
    switch (e.kind) {
      case 'voice.ice_candidate': {
        const init: RTCIceCandidateInit = {
          candidate: String(e.candidate ?? ''),
          sdpMid: typeof e.sdp_mid === 'string' ? e.sdp_mid : null,
          sdpMLineIndex: typeof e.sdp_mline_index === 'number' ? e.sdp_mline_index : null,
          usernameFragment: null,
        };
        const candidate = init.candidate ? { ...init, toJSON: () => ({ ...init }) } : null;
        this.fire('icecandidate', Object.assign(new Event('icecandidate'), { candidate }));
        break;
      }
      case 'voice.negotiation_needed':
        this.fire('negotiationneeded', new Event('negotiationneeded'));
        break;
      case 'voice.state':
        this.onState(e);
        break;
      case 'voice.track':
        this.onTrack();
        break;
      case 'voice.closed':
        this.onClosedByHost(String(e.reason ?? ''));
        break;
    }
  }

  private onState(e: HostEvent): void {
    const ice = e.ice_connection_state as RTCIceConnectionState | undefined;
    if (typeof ice === 'string' && ice !== this.iceConnectionState) {
      this.iceConnectionState = ice;
      this.fire('iceconnectionstatechange', new Event('iceconnectionstatechange'));
    }
    // The signaling state is the page's own: it follows the operations, not the host's reports.
    const conn = e.connection_state as RTCPeerConnectionState | undefined;
    if (typeof conn === 'string' && conn !== this.connectionState) {
      this.connectionState = conn;
      this.fire('connectionstatechange', new Event('connectionstatechange'));
    }
  }

  private onTrack(): void {
    if (!this.id) return;
    this.remote ??= (() => {
      const stream = silentRemoteStream(this.id!);
      return { stream, track: stream.getAudioTracks()[0] ?? null };
    })();
    const { stream, track } = this.remote;
    if (!track) return;
    const transceiver = this.audio ?? this.inert(null, 'audio', 'recvonly');
    transceiver.receiver.track = track;
    this.fire('track', Object.assign(new Event('track'), { track, streams: [stream], receiver: transceiver.receiver, transceiver }));
  }

  /** The host dropped or refused this peer: the standard `failed`, then nothing works any more. */
  private onClosedByHost(reason: string): void {
    voiceWarn(`pair fermé par l’hôte${reason ? ` (${reason})` : ''}`);
    // Operations reject from now on; the state stays `failed` so the voice session drops the peer.
    this.hostGone = true;
    this.closed = true;
    this.off?.();
    this.off = null;
    if (this.remote) forgetRemote(this.remote.stream, this.id ?? '');
    this.remote = null;
    if (this.audio) void tapUse(this.audio.sender, null);
    if (this.iceConnectionState !== 'failed') {
      this.iceConnectionState = 'failed';
      this.fire('iceconnectionstatechange', new Event('iceconnectionstatechange'));
    }
    if (this.signalingState !== 'closed') {
      this.signalingState = 'closed';
      this.fire('signalingstatechange', new Event('signalingstatechange'));
    }
    if (this.connectionState !== 'failed') {
      this.connectionState = 'failed';
      this.fire('connectionstatechange', new Event('connectionstatechange'));
    }
  }
}
