import toast from 'react-hot-toast';
import { create } from 'zustand';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { iceConfig } from './mesh';
import { createPeerConnection } from './rtc';
import { voiceDeps } from './voiceDeps';

export type CallType = 'voice' | 'video';
export type CallState = 'idle' | 'calling' | 'ringing' | 'connected';

export interface IncomingCall {
  fromUserId: string;
  fromUsername: string;
  dmId: string;
  callType: CallType;
}

export interface PendingAccept {
  fromUserId: string;
  callType: CallType;
}

export interface DirectCallFields {
  incomingCall: IncomingCall | null;
  pendingAccept: PendingAccept | null;
  dmId: string | null;
  partnerId: string | null;
  callState: CallState;
  callType: CallType;
  localStream: MediaStream | null;
  remoteStream: MediaStream | null;
  micMuted: boolean;
  camOff: boolean;
  connectedAt: number | null;
}

export interface DirectCallState extends DirectCallFields {
  startCall: (dmId: string, partnerId: string, type: CallType) => Promise<void>;
  acceptCall: (dmId: string, callerId: string, type: CallType) => Promise<void>;
  declineCall: (dmId: string, callerId: string) => void;
  hangup: () => void;
  toggleMic: () => void;
  toggleCam: () => void;
  setIncomingCall: (call: IncomingCall | null) => void;
  setPendingAccept: (value: PendingAccept | null) => void;
  /** the handlers of the running call's events; returns what removes them */
  initGlobalListeners: () => () => void;
}

export const INCOMING_CALL_TTL_MS = 50_000;
export const RING_TIMEOUT_MS = 45_000;
export const DISCONNECT_GRACE_MS = 4_000;
export const RESTART_OFFER_DELAY_MS = 2_000;
export const CAPTURE_ERROR = 'Accès micro/caméra refusé';
export const NO_CAMERA_TEXT = 'Caméra indisponible — appel en audio seul';
export const ACCEPT_FAILED_TEXT = "Impossible d'accéder au microphone — appel refusé";

/** Toasts of the call store; tests replace them. */
export const callNotices = {
  plain: (text: string, opts: { icon: string; duration: number }) => void toast(text, opts),
  error: (text: string) => void toast.error(text),
};

const IDLE_CALL = {
  dmId: null,
  partnerId: null,
  callState: 'idle',
  callType: 'voice',
  localStream: null,
  remoteStream: null,
  micMuted: false,
  camOff: false,
  connectedAt: null,
} satisfies Omit<DirectCallFields, 'incomingCall' | 'pendingAccept'>;

const bk = {
  pc: null as RTCPeerConnection | null,
  partner: null as string | null,
  pending: [] as RTCIceCandidateInit[],
  ringTimer: null as ReturnType<typeof setTimeout> | null,
  dropTimer: null as ReturnType<typeof setTimeout> | null,
  restartTimer: null as ReturnType<typeof setTimeout> | null,
  incomingTimer: null as ReturnType<typeof setTimeout> | null,
  busy: false,
};

const send = (msg: GatewayMessage) => useGatewayStore.getState().send(msg);
const warn = (text: string, err?: unknown) => console.warn(`[dm-call] ${text}`, err ?? '');
const str = (v: unknown): string | null => (typeof v === 'string' && v ? v : typeof v === 'number' ? String(v) : null);

/** Audio, and video for a video call, with no device choice nor noise chain; a missing camera falls back to audio. */
async function capture(type: CallType): Promise<MediaStream> {
  if (type === 'video') {
    try {
      return await voiceDeps.getUserMedia({ audio: true, video: true });
    } catch {
      const stream = await voiceDeps.getUserMedia({ audio: true });
      callNotices.plain(NO_CAMERA_TEXT, { icon: '🎤', duration: 4000 });
      return stream;
    }
  }
  return voiceDeps.getUserMedia({ audio: true });
}

export const useDirectCallStore = create<DirectCallState>()((set, get) => {
  const clearTimer = (key: 'ringTimer' | 'dropTimer' | 'restartTimer') => {
    if (bk[key]) clearTimeout(bk[key]);
    bk[key] = null;
  };

  const teardown = () => {
    bk.busy = false;
    clearTimer('ringTimer');
    clearTimer('dropTimer');
    clearTimer('restartTimer');
    const pc = bk.pc;
    bk.pc = null;
    bk.partner = null;
    bk.pending = [];
    if (pc) {
      pc.onicecandidate = null;
      pc.ontrack = null;
      pc.onconnectionstatechange = null;
      try {
        pc.close();
      } catch {
        // already closed
      }
    }
    for (const t of get().localStream?.getTracks() ?? []) t.stop();
    set({ ...IDLE_CALL });
  };

  const sendOffer = async (pc: RTCPeerConnection, to: string, options?: RTCOfferOptions) => {
    const offer = await pc.createOffer(options);
    await pc.setLocalDescription(offer);
    send({ type: 'VOICE_SIGNAL', to, payload: { type: 'offer', sdp: pc.localDescription ?? offer } });
  };

  const connect = async (partner: string): Promise<RTCPeerConnection> => {
    const pc = createPeerConnection(await iceConfig());
    bk.pc = pc;
    bk.partner = partner;
    pc.onicecandidate = (ev) => {
      if (ev.candidate) send({ type: 'VOICE_SIGNAL', to: partner, payload: { type: 'ice', candidate: ev.candidate.toJSON?.() ?? ev.candidate } });
    };
    pc.ontrack = (ev) => {
      if (ev.streams[0]) set({ remoteStream: ev.streams[0] });
    };
    pc.onconnectionstatechange = () => {
      if (bk.pc !== pc) return;
      switch (pc.connectionState) {
        case 'connected':
          clearTimer('dropTimer');
          set({ callState: 'connected', connectedAt: get().connectedAt ?? Date.now() });
          break;
        case 'disconnected':
          clearTimer('dropTimer');
          bk.dropTimer = setTimeout(() => {
            if (bk.pc === pc && (pc.connectionState === 'disconnected' || pc.connectionState === 'failed')) teardown();
          }, DISCONNECT_GRACE_MS);
          break;
        case 'failed':
          clearTimer('dropTimer');
          pc.restartIce();
          clearTimer('restartTimer');
          bk.restartTimer = setTimeout(() => {
            if (bk.pc !== pc || pc.connectionState !== 'failed') return;
            sendOffer(pc, partner, { iceRestart: true }).catch((err) => {
              warn('redémarrage ICE', err);
              if (bk.pc === pc) teardown();
            });
          }, RESTART_OFFER_DELAY_MS);
          break;
        case 'closed':
          teardown();
          break;
      }
    };
    return pc;
  };

  const onSignal = async (m: GatewayMessage) => {
    const pc = bk.pc;
    const payload = m.payload as Record<string, unknown> | undefined;
    if (!pc || !payload || typeof payload.type !== 'string') return;
    // voice-channel signals carry `data`; a call's carry `sdp` or `candidate`
    if ('data' in payload && !payload.sdp && !payload.candidate) return;
    const from = str(m.from);
    if (from && from !== bk.partner) return;
    try {
      if (payload.type === 'offer') {
        await pc.setRemoteDescription(payload.sdp as RTCSessionDescriptionInit);
        for (const c of bk.pending.splice(0)) await pc.addIceCandidate(c).catch(() => {});
        const answer = await pc.createAnswer();
        await pc.setLocalDescription(answer);
        send({ type: 'VOICE_SIGNAL', to: from ?? bk.partner, payload: { type: 'answer', sdp: pc.localDescription ?? answer } });
      } else if (payload.type === 'answer') {
        if (pc.signalingState === 'have-local-offer') await pc.setRemoteDescription(payload.sdp as RTCSessionDescriptionInit);
      } else if (payload.type === 'ice' && payload.candidate) {
        const c = payload.candidate as RTCIceCandidateInit;
        if (pc.remoteDescription) await pc.addIceCandidate(c).catch(() => {});
        else bk.pending.push(c);
      }
    } catch (err) {
      warn(`signal ${payload.type} de ${from ?? '?'} (état ${pc.signalingState})`, err);
    }
  };

  const mine = (m: GatewayMessage) => get().dmId !== null && str(m.dm_id) === get().dmId;

  return {
    ...IDLE_CALL,
    incomingCall: null,
    pendingAccept: null,

    async startCall(dmId, partnerId, type) {
      if (bk.busy || get().callState !== 'idle') return;
      bk.busy = true;
      set({ dmId, partnerId, callType: type });
      let stream: MediaStream;
      try {
        stream = await capture(type);
      } catch {
        teardown();
        throw new Error(CAPTURE_ERROR);
      }
      set({ localStream: stream });
      try {
        const pc = await connect(partnerId);
        for (const t of stream.getTracks()) pc.addTrack(t, stream);
        // the offer always has a video section in a video call, so the callee's camera can come back
        if (type === 'video' && stream.getVideoTracks().length === 0) pc.addTransceiver('video', { direction: 'recvonly' });
      } catch (err) {
        warn('connexion', err);
        teardown();
        throw err;
      }
      send({ type: 'DM_CALL_INIT', to: partnerId, dm_id: dmId, call_type: type });
      set({ callState: 'calling' });
      bk.ringTimer = setTimeout(() => {
        bk.ringTimer = null;
        send({ type: 'DM_CALL_HANGUP', to: partnerId, dm_id: dmId });
        teardown();
        callNotices.plain(`Appel ${type === 'video' ? 'vidéo' : 'vocal'} — sans réponse`, { icon: '📵', duration: 5000 });
      }, RING_TIMEOUT_MS);
    },

    async acceptCall(dmId, callerId, type) {
      if (bk.busy) return;
      bk.busy = true;
      set({ dmId, partnerId: callerId, callType: type });
      try {
        const stream = await capture(type);
        set({ localStream: stream });
        const pc = await connect(callerId);
        for (const t of stream.getTracks()) pc.addTrack(t, stream);
        send({ type: 'DM_CALL_ACCEPT', to: callerId, dm_id: dmId });
        set({ callState: 'ringing' });
      } catch (err) {
        warn('réponse', err);
        send({ type: 'DM_CALL_DECLINE', to: callerId, dm_id: dmId });
        callNotices.error(ACCEPT_FAILED_TEXT);
        teardown();
      }
    },

    declineCall(dmId, callerId) {
      send({ type: 'DM_CALL_DECLINE', to: callerId, dm_id: dmId });
    },

    hangup() {
      const { partnerId, dmId } = get();
      if (partnerId && dmId) send({ type: 'DM_CALL_HANGUP', to: partnerId, dm_id: dmId });
      teardown();
    },

    toggleMic() {
      const t = get().localStream?.getAudioTracks()[0];
      if (!t) return;
      t.enabled = !t.enabled;
      set({ micMuted: !get().micMuted });
    },

    toggleCam() {
      const t = get().localStream?.getVideoTracks()[0];
      if (!t) return;
      t.enabled = !t.enabled;
      set({ camOff: !get().camOff });
    },

    setIncomingCall(call) {
      if (bk.incomingTimer) clearTimeout(bk.incomingTimer);
      bk.incomingTimer = call
        ? setTimeout(() => {
            bk.incomingTimer = null;
            set({ incomingCall: null });
          }, INCOMING_CALL_TTL_MS)
        : null;
      set({ incomingCall: call });
    },

    setPendingAccept(value) {
      set({ pendingAccept: value });
    },

    initGlobalListeners() {
      const { on } = useGatewayStore.getState();
      const offs = [
        on('VOICE_SIGNAL', (m) => void onSignal(m)),
        on('DM_CALL_ACCEPTED', (m) => {
          const pc = bk.pc;
          const partner = bk.partner;
          if (!mine(m) || get().callState !== 'calling' || !pc || !partner) return;
          clearTimer('ringTimer');
          set({ callState: 'ringing' });
          sendOffer(pc, partner).catch((err) => {
            warn('offre', err);
            if (bk.pc === pc) teardown();
          });
        }),
        on('DM_CALL_ENDED', (m) => {
          if (mine(m)) teardown();
        }),
        on('DM_CALL_DECLINED', (m) => {
          if (mine(m)) teardown();
        }),
        on('DM_CALL_ERROR', (m) => {
          const dm = str(m.dm_id);
          if (dm && dm !== get().dmId) return;
          if (get().callState !== 'idle' || bk.busy) teardown();
        }),
      ];
      return () => offs.forEach((off) => off());
    },
  };
});

/** Ends any call and forgets the incoming one (sign-out). */
export function resetDirectCall(): void {
  useDirectCallStore.getState().hangup();
  useDirectCallStore.getState().setIncomingCall(null);
  useDirectCallStore.setState({ pendingAccept: null });
}
