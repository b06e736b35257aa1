import type { StoreApi } from 'zustand';
import { useAuthStore } from '../core/session/authStore';
import { useGatewayStore } from '../core/gateway/gateway';
import { createPeerConnection, peerConnectionsReady } from './rtc';
import { bk, clearTimersOf, forgetPeer } from './session';
import { voiceDeps, voiceWarn } from './voiceDeps';
import type { PeerRecord, VoiceState } from './voiceTypes';

type Store = Pick<StoreApi<VoiceState>, 'getState' | 'setState'>;

export const DISCONNECT_GRACE_MS = 4000;
export const RESTART_OFFER_MS = 2000;
export const RESTART_GIVE_UP_MS = 10_000;

export const FALLBACK_ICE: RTCIceServer[] = [
  { urls: 'stun:stun.l.google.com:19302' },
  { urls: 'stun:stun1.l.google.com:19302' },
  { urls: 'stun:stun2.l.google.com:19302' },
];

let iceCache: RTCIceServer[] | null = null;

/** The service's ICE servers, kept once they arrive; the public STUN servers, not kept, while they do not. */
export async function iceConfig(): Promise<RTCConfiguration> {
  // every connection is made right after this: the factory must be ready by then
  const ready = peerConnectionsReady();
  if (ready) await ready;
  if (iceCache) return { iceServers: iceCache };
  try {
    const data = await voiceDeps.fetchIceConfig();
    if (!data || !Array.isArray(data.ice_servers)) throw new Error('ice_servers absent');
    iceCache = data.ice_servers;
    return { iceServers: iceCache };
  } catch {
    return { iceServers: FALLBACK_ICE };
  }
}

export function forgetIceConfig(): void {
  iceCache = null;
}

export const myId = () => String(useAuthStore.getState().user?.id ?? '');
const send = (msg: Record<string, unknown> & { type: string }) => useGatewayStore.getState().send(msg);
export const signal = (to: string, type: 'offer' | 'answer' | 'ice', data: unknown) => send({ type: 'VOICE_SIGNAL', to, payload: { type, data } });

export function updatePeer(store: Store, userId: string, patch: Partial<PeerRecord>): void {
  const peers = store.getState().peers;
  if (!peers.some((p) => p.userId === userId)) return;
  store.setState({ peers: peers.map((p) => (p.userId === userId ? { ...p, ...patch } : p)) });
}

/** Closes one connection, forgets its bookkeeping and removes the peer. */
export function dropPeer(store: Store, userId: string): void {
  const pc = forgetPeer(userId);
  try {
    pc?.close();
  } catch {
    /* already closed */
  }
  const peers = store.getState().peers;
  if (peers.some((p) => p.userId === userId)) store.setState({ peers: peers.filter((p) => p.userId !== userId) });
}

export function closeAllPeers(store: Store): void {
  for (const id of [...bk.pcs.keys()]) dropPeer(store, id);
  bk.creating.clear();
  store.setState({ peers: [] });
}

/**
 * Runs one step of a peer's negotiation after the steps before it: an offer being made must not see a
 * remote offer land between its creation and its setting, nor the reverse.
 */
function enqueue(userId: string, task: () => Promise<void>): Promise<void> {
  const before = bk.queues.get(userId) ?? Promise.resolve();
  const next = before.then(task);
  bk.queues.set(userId, next.catch(() => {}));
  return next;
}

async function makeOffer(userId: string, pc: RTCPeerConnection, options?: RTCOfferOptions): Promise<void> {
  const offer = await pc.createOffer(options);
  await pc.setLocalDescription(offer);
  signal(userId, 'offer', { type: offer.type, sdp: offer.sdp });
}

/** Makes and sends an offer once the peer's earlier negotiation steps are done. */
export function sendOffer(userId: string, pc: RTCPeerConnection, options?: RTCOfferOptions): Promise<void> {
  return enqueue(userId, () => (bk.pcs.get(userId) === pc ? makeOffer(userId, pc, options) : Promise.resolve()));
}

export function audioSender(pc: RTCPeerConnection, userId: string): RTCRtpSender | undefined {
  const screen = bk.screenSenders.get(userId);
  return pc.getSenders().find((s) => s !== screen && s.track?.kind === 'audio');
}

/** The camera sender: the remembered one while still attached, else the first video sender that is not the screen's. */
export function cameraSender(pc: RTCPeerConnection, userId: string): RTCRtpSender | undefined {
  const senders = pc.getSenders();
  const kept = bk.cameraSenders.get(userId);
  if (kept && senders.includes(kept)) return kept;
  const screen = bk.screenSenders.get(userId);
  return senders.find((s) => s !== screen && s.track?.kind === 'video');
}

function watchState(store: Store, userId: string, pc: RTCPeerConnection): void {
  const mine = () => bk.pcs.get(userId) === pc;
  const later = (ms: number, run: () => void) => {
    const t = setTimeout(run, ms);
    bk.restartTimers.set(userId, [...(bk.restartTimers.get(userId) ?? []), t]);
  };
  pc.onconnectionstatechange = () => {
    if (!mine()) return;
    const state = pc.connectionState;
    if (state === 'disconnected') {
      const old = bk.graceTimers.get(userId);
      if (old) clearTimeout(old);
      bk.graceTimers.set(
        userId,
        setTimeout(() => {
          if (mine() && (pc.connectionState === 'disconnected' || pc.connectionState === 'failed')) dropPeer(store, userId);
        }, DISCONNECT_GRACE_MS),
      );
    } else if (state === 'failed') {
      const old = bk.graceTimers.get(userId);
      if (old) clearTimeout(old);
      bk.graceTimers.delete(userId);
      try {
        pc.restartIce();
      } catch {
        /* the offer below still restarts */
      }
      later(RESTART_OFFER_MS, () => {
        if (!mine() || pc.connectionState !== 'failed') return;
        sendOffer(userId, pc, { iceRestart: true }).then(
          // A peer that never comes back is not kept forever.
          () => later(RESTART_GIVE_UP_MS, () => mine() && pc.connectionState !== 'connected' && dropPeer(store, userId)),
          (err) => {
            voiceWarn(`redémarrage ICE vers ${userId}`, err);
            dropPeer(store, userId);
          },
        );
      });
    } else if (state === 'connected') {
      clearTimersOf(userId);
    }
  };
}

function watchTracks(store: Store, userId: string, pc: RTCPeerConnection): void {
  pc.ontrack = (ev) => {
    if (bk.pcs.get(userId) !== pc) return;
    const stream = ev.streams[0] ?? voiceDeps.newStream([ev.track]);
    if (!bk.firstStream.has(userId)) bk.firstStream.set(userId, stream.id);
    if (ev.track.kind === 'video' && stream.id !== bk.firstStream.get(userId)) {
      updatePeer(store, userId, { screenStream: stream, screenSharing: true });
      const clear = () => {
        const peer = store.getState().peers.find((p) => p.userId === userId);
        if (peer?.screenStream === stream) updatePeer(store, userId, { screenStream: null, screenSharing: false });
      };
      ev.track.addEventListener('ended', clear, { once: true });
      return;
    }
    if (ev.track.kind === 'audio' && store.getState().deafened) ev.track.enabled = false;
    // A new record even for the same stream object, so views see the added track.
    updatePeer(store, userId, { stream });
  };
}

export interface PeerInfo {
  username?: string | null;
  avatar?: string | null;
  discriminator?: string | null;
  muted?: boolean;
  videoEnabled?: boolean;
}

/** The connection for this user: the existing one, or a new one carrying what I send. */
export async function ensurePeer(store: Store, userId: string, info: PeerInfo = {}): Promise<RTCPeerConnection | null> {
  const existing = bk.pcs.get(userId);
  if (existing) return existing;
  const inFlight = bk.creating.get(userId);
  if (inFlight) return inFlight;
  const generation = bk.generation;
  const making = (async () => {
    const config = await iceConfig();
    if (generation !== bk.generation || !store.getState().joined) return null;
    const again = bk.pcs.get(userId);
    if (again) return again;
    const pc = createPeerConnection(config);
    bk.pcs.set(userId, pc);
    bk.pending.set(userId, []);
    const { localStream, listenOnly } = store.getState();
    if (localStream && !listenOnly && bk.outStream) {
      for (const track of localStream.getTracks()) {
        const sender = pc.addTrack(track, bk.outStream);
        if (track.kind === 'video') bk.cameraSenders.set(userId, sender);
      }
    } else {
      pc.addTransceiver('audio', { direction: 'recvonly' });
    }
    if (bk.screenTrack && bk.screenContainer) bk.screenSenders.set(userId, pc.addTrack(bk.screenTrack, bk.screenContainer));
    if (bk.mixed) {
      audioSender(pc, userId)
        ?.replaceTrack(bk.mixed)
        .catch((err) => voiceWarn('mise à jour piste audio', err));
    }
    pc.onicecandidate = (ev) => {
      if (ev.candidate) signal(userId, 'ice', ev.candidate.toJSON ? ev.candidate.toJSON() : ev.candidate);
    };
    watchTracks(store, userId, pc);
    watchState(store, userId, pc);
    const peers = store.getState().peers;
    if (!peers.some((p) => p.userId === userId)) {
      const record: PeerRecord = {
        userId,
        username: info.username || userId,
        avatar: info.avatar ?? null,
        discriminator: info.discriminator ?? null,
        stream: null,
        screenStream: null,
        muted: info.muted ?? false,
        deafened: false,
        videoEnabled: info.videoEnabled ?? false,
        screenSharing: false,
        prioritySpeaker: false,
      };
      store.setState({ peers: [...peers, record] });
    }
    return pc;
  })();
  bk.creating.set(userId, making);
  try {
    return await making;
  } finally {
    if (bk.creating.get(userId) === making) bk.creating.delete(userId);
  }
}

async function addPending(userId: string, pc: RTCPeerConnection): Promise<void> {
  const list = bk.pending.get(userId) ?? [];
  bk.pending.set(userId, []);
  for (const c of list) await pc.addIceCandidate(c).catch(() => {});
}

/** A track I hold that the last exchange carried no media section for: only a fresh offer from me sends it. */
const holdsUnsentTrack = (pc: RTCPeerConnection) => pc.getTransceivers().some((t) => !!t.sender.track && !t.mid && t.currentDirection !== 'stopped');

interface SignalPayload {
  type?: unknown;
  data?: unknown;
}

async function handleSignal(store: Store, from: string, payload: SignalPayload): Promise<void> {
  const kind = String(payload.type);
  if (kind === 'offer' && !bk.pcs.has(from)) await ensurePeer(store, from, { username: from });
  const pc = bk.pcs.get(from);
  if (!pc) return;
  try {
    if (kind === 'offer') {
      let rolledBack = false;
      if (pc.signalingState === 'have-local-offer') {
        // Both sides offered: the smaller id (as text) yields, the other keeps its own offer.
        if (!(myId() < from)) return;
        await pc.setLocalDescription({ type: 'rollback' });
        rolledBack = true;
      }
      await pc.setRemoteDescription(payload.data as RTCSessionDescriptionInit);
      await addPending(from, pc);
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      signal(from, 'answer', { type: answer.type, sdp: answer.sdp });
      if ((rolledBack || holdsUnsentTrack(pc)) && pc.signalingState === 'stable') await makeOffer(from, pc);
    } else if (kind === 'answer') {
      if (pc.signalingState !== 'have-local-offer') return;
      await pc.setRemoteDescription(payload.data as RTCSessionDescriptionInit);
      await addPending(from, pc);
      if (holdsUnsentTrack(pc) && (pc.signalingState as RTCSignalingState) === 'stable') await makeOffer(from, pc);
    } else if (kind === 'ice') {
      if (pc.remoteDescription) await pc.addIceCandidate(payload.data as RTCIceCandidateInit).catch(() => {});
      else bk.pending.get(from)?.push(payload.data as RTCIceCandidateInit);
    }
  } catch (err) {
    voiceWarn(`signal ${kind} de ${from} (état ${pc.signalingState})`, err);
  }
}

/** A received VOICE_SIGNAL, handled after any earlier one from the same peer. */
export function onSignal(store: Store, from: string, payload: unknown): Promise<void> {
  if (!from || !payload || typeof payload !== 'object' || (payload as SignalPayload).data === undefined) return Promise.resolve();
  return enqueue(from, () => handleSignal(store, from, payload as SignalPayload));
}

/** Puts this audio track on every connection's audio sender, mixed with the screen's sound while it is shared. */
export function replaceOutgoingAudio(track: MediaStreamTrack, mix: (system: MediaStreamTrack, mic: MediaStreamTrack) => MediaStreamTrack): void {
  let out = track;
  if (bk.systemAudio) {
    bk.savedMic = track;
    out = mix(bk.systemAudio, track);
    bk.mixed = out;
  } else {
    bk.mixed = null;
  }
  for (const [userId, pc] of bk.pcs) {
    audioSender(pc, userId)
      ?.replaceTrack(out)
      .catch((err) => voiceWarn('mise à jour piste audio', err));
  }
}
