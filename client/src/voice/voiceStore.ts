import { create } from 'zustand';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { _buildNoiseChain, chain, chainActive, closeMixing, mixAudio, teardownNoiseChain } from './noiseChain';
import { audioSender, cameraSender, closeAllPeers, dropPeer, ensurePeer, myId, onSignal, replaceOutgoingAudio, sendOffer, updatePeer } from './mesh';
import { WEBRTC_MISSING, webrtcAvailable } from './rtc';
import { bk } from './session';
import { voiceDeps, voiceWarn } from './voiceDeps';
import type { RoomParticipant, VoiceFields, VoiceState } from './voiceTypes';

export const MIC_ERROR = "Impossible d'accéder au microphone. Vérifiez les permissions du navigateur.";
export const CAMERA_ERROR = "Impossible d'accéder à la caméra.";
export const SCREEN_ERROR = "Impossible de partager l'écran";
export const FIRST_STATE_DELAY_MS = 200;

export function joinErrorText(m: GatewayMessage): string {
  if (m.reason === 'channel_full') return `Canal plein (${String(m.current)}/${String(m.limit)} places)`;
  if (m.reason === 'wrong_password') return 'Mot de passe incorrect';
  return 'Impossible de rejoindre ce canal vocal';
}

const IDLE_SESSION = {
  channelId: null,
  channelName: null,
  serverId: null,
  joined: false,
  listenOnly: false,
  peers: [],
  localStream: null,
  localScreenStream: null,
  muted: false,
  deafened: false,
  videoEnabled: false,
  screenSharing: false,
  error: null,
  activePrioritySpeaker: null,
  activeStreams: {},
  pttMode: false,
  pttActive: false,
} satisfies Omit<VoiceFields, 'roomParticipants'>;

const str = (v: unknown): string | null => (typeof v === 'string' && v ? v : typeof v === 'number' ? String(v) : null);
const send = (msg: GatewayMessage) => useGatewayStore.getState().send(msg);
const storedDevice = (key: string) => localStorage.getItem(key) || '';
const cameraConstraints = (): MediaTrackConstraints => {
  const device = storedDevice('qn_video_input');
  return { width: { ideal: 1280 }, height: { ideal: 720 }, frameRate: { ideal: 30 }, ...(device ? { deviceId: { exact: device } } : {}) };
};

function stopAll(tracks: Iterable<MediaStreamTrack | null | undefined>): void {
  const seen = new Set<MediaStreamTrack>();
  for (const t of tracks) {
    if (!t || seen.has(t)) continue;
    seen.add(t);
    t.stop();
  }
}

export const useVoiceStore = create<VoiceState>()((set, get) => {
  const store = { getState: get, setState: set };

  const sendState = () => {
    const s = get();
    if (!s.joined || !s.channelId) return;
    send({ type: 'VOICE_STATE', channel_id: s.channelId, muted: s.muted, deafened: s.deafened, video: s.videoEnabled, screen: s.screenSharing });
  };

  const setLocalAudioEnabled = (enabled: boolean) => {
    for (const t of get().localStream?.getAudioTracks() ?? []) t.enabled = enabled;
  };

  const publishLocal = (tracks: MediaStreamTrack[]) => set({ localStream: voiceDeps.newStream(tracks) });

  const participants = (channelId: string) => get().roomParticipants[channelId] ?? [];
  const setParticipants = (channelId: string, list: RoomParticipant[]) => set({ roomParticipants: { ...get().roomParticipants, [channelId]: list } });

  const sessionHandlers = (): (() => void)[] => {
    const { on } = useGatewayStore.getState();
    const mine = (m: GatewayMessage) => get().joined && str(m.channel_id) === get().channelId;
    return [
      on('VOICE_EXISTING_PEERS', (m) => {
        if (!mine(m) || !bk.awaitingPeers) return;
        bk.awaitingPeers = false;
        const peers = Array.isArray(m.peers) ? (m.peers as Record<string, unknown>[]) : [];
        const generation = bk.generation;
        void (async () => {
          for (const p of peers) {
            const id = str(p.user_id);
            if (!id || id === myId() || generation !== bk.generation) continue;
            const pc = await ensurePeer(store, id, {
              username: str(p.username),
              avatar: str(p.avatar),
              discriminator: str(p.discriminator),
              muted: p.muted === true,
              videoEnabled: p.video === true,
            });
            if (pc) await sendOffer(id, pc).catch((err) => voiceWarn(`offre vers ${id}`, err));
          }
        })();
      }),
      on('VOICE_USER_JOINED', (m) => {
        const id = str(m.user_id);
        if (!mine(m) || !id || id === myId()) return;
        void ensurePeer(store, id, { username: str(m.username), avatar: str(m.avatar), discriminator: str(m.discriminator) });
      }),
      on('VOICE_USER_LEFT', (m) => {
        const id = str(m.user_id);
        if (mine(m) && id) dropPeer(store, id);
      }),
      on('VOICE_SIGNAL', (m) => {
        const from = str(m.from);
        if (get().joined && from) void onSignal(store, from, m.payload);
      }),
      on('VOICE_JOIN_ERROR', (m) => {
        const channel = str(m.channel_id);
        if (!get().joined || (channel && channel !== get().channelId)) return;
        // Refused by the service: nothing of the session may stay open, the microphone least of all.
        get().leave();
        set({ error: joinErrorText(m) });
      }),
    ];
  };

  const sendJoin = () => {
    const { channelId } = get();
    bk.awaitingPeers = true;
    send({ type: 'VOICE_JOIN', channel_id: channelId, ...(bk.password !== undefined ? { password: bk.password } : {}) });
  };

  return {
    ...IDLE_SESSION,
    roomParticipants: {},

    initGlobalListeners() {
      const { on, onOpen } = useGatewayStore.getState();
      const flagsOf = (p: Record<string, unknown>, id: string): RoomParticipant => ({
        userId: id,
        username: str(p.username) ?? id,
        avatar: str(p.avatar),
        muted: p.muted === true,
        video: p.video === true,
        screen: p.screen === true,
      });
      const offs = [
        on('VOICE_EXISTING_PEERS', (m) => {
          const channel = str(m.channel_id);
          if (!channel) return;
          const list = (Array.isArray(m.peers) ? (m.peers as Record<string, unknown>[]) : []).flatMap((p) => {
            const id = str(p.user_id);
            return id ? [flagsOf(p, id)] : [];
          });
          setParticipants(channel, list);
          // A greeting after a reconnection is also how live screens already running are learnt again.
          const live = list.filter((p) => p.screen);
          if (live.length) {
            const streams = { ...get().activeStreams };
            for (const p of live) streams[p.userId] = { userId: p.userId, username: p.username, channelId: channel };
            set({ activeStreams: streams });
          }
        }),
        on('VOICE_USER_JOINED', (m) => {
          const channel = str(m.channel_id);
          const id = str(m.user_id);
          if (!channel || !id) return;
          // One channel at a time: whoever joins here has left every other list.
          const rooms: Record<string, RoomParticipant[]> = {};
          for (const [c, list] of Object.entries(get().roomParticipants)) rooms[c] = list.filter((p) => p.userId !== id);
          rooms[channel] = [...(rooms[channel] ?? []), flagsOf({ username: m.username, avatar: m.avatar }, id)];
          set({ roomParticipants: rooms });
        }),
        on('VOICE_USER_LEFT', (m) => {
          const channel = str(m.channel_id);
          const id = str(m.user_id);
          if (channel && id) setParticipants(channel, participants(channel).filter((p) => p.userId !== id));
        }),
        on('VOICE_STATE_UPDATE', (m) => {
          const channel = str(m.channel_id);
          const id = str(m.user_id);
          if (!id) return;
          const muted = m.muted === true;
          const video = m.video === true;
          const screen = m.screen === true;
          const priority = m.priority_speaker === true;
          if (channel) setParticipants(channel, participants(channel).map((p) => (p.userId === id ? { ...p, muted, video, screen } : p)));
          updatePeer(store, id, { muted, videoEnabled: video, screenSharing: screen, prioritySpeaker: priority, ...(screen ? {} : { screenStream: null }) });
          const active = get().activePrioritySpeaker;
          if (priority && !muted) set({ activePrioritySpeaker: id });
          else if (active === id) set({ activePrioritySpeaker: null });
        }),
        on('STREAM_START', (m) => {
          const id = str(m.user_id);
          if (id) set({ activeStreams: { ...get().activeStreams, [id]: { userId: id, username: str(m.username) ?? id, channelId: str(m.channel_id) ?? '' } } });
        }),
        on('STREAM_END', (m) => {
          const id = str(m.user_id);
          if (!id || !get().activeStreams[id]) return;
          const rest = { ...get().activeStreams };
          delete rest[id];
          set({ activeStreams: rest });
        }),
        // A new connection is greeted with every occupied room: rooms emptied meanwhile must not linger.
        // While joined, the service sees a new participant: start the mesh over.
        onOpen(() => {
          set({ roomParticipants: {}, activeStreams: {} });
          if (!get().joined) return;
          closeAllPeers(store);
          sendJoin();
          sendState();
        }),
      ];
      return () => offs.forEach((off) => off());
    },

    async join(channelId, serverId, camera = false, password, channelName, listenOnly = false) {
      const current = get();
      if (current.joined && current.channelId === channelId && current.listenOnly === listenOnly) return;
      if (current.joined) get().leave();
      set({ error: null });
      if (!webrtcAvailable()) {
        set({ error: WEBRTC_MISSING });
        return;
      }
      const generation = ++bk.generation;
      let local: MediaStream | null = null;
      let video = false;
      if (!listenOnly) {
        const device = storedDevice('qn_audio_input');
        const audio: MediaTrackConstraints = {
          echoCancellation: true,
          noiseSuppression: true,
          autoGainControl: true,
          ...(device ? { deviceId: { exact: device } } : {}),
        };
        let captured: MediaStream | null = null;
        try {
          captured = await voiceDeps.getUserMedia({ audio, video: camera ? cameraConstraints() : false });
        } catch {
          if (camera) captured = await voiceDeps.getUserMedia({ audio }).catch(() => null);
        }
        if (generation !== bk.generation) {
          stopAll(captured?.getTracks() ?? []);
          return;
        }
        if (!captured) {
          set({ error: MIC_ERROR });
          return;
        }
        bk.rawMic = captured.getAudioTracks()[0] ?? null;
        local = localStorage.getItem('qn_noise_suppression') === 'false' ? captured : await _buildNoiseChain(captured);
        video = captured.getVideoTracks().length > 0;
        if (generation !== bk.generation) {
          stopAll(captured.getTracks());
          return;
        }
      }
      bk.outStream = local;
      bk.password = password;
      set({
        joined: true,
        listenOnly,
        channelId,
        channelName: channelName ?? null,
        serverId,
        localStream: local,
        localScreenStream: null,
        videoEnabled: video,
        muted: listenOnly,
        deafened: false,
        screenSharing: false,
        peers: [],
      });
      if (listenOnly) setLocalAudioEnabled(false);
      bk.sessionOffs = sessionHandlers();
      sendJoin();
      setTimeout(() => {
        if (generation === bk.generation) sendState();
      }, FIRST_STATE_DELAY_MS);
    },

    leave() {
      const s = get();
      if (!s.joined) return;
      send({ type: 'VOICE_LEAVE', channel_id: s.channelId });
      bk.generation += 1;
      closeAllPeers(store);
      bk.queues.clear();
      stopAll([
        ...(s.localStream?.getTracks() ?? []),
        ...(chain.processed?.getTracks() ?? []),
        ...(bk.outStream?.getTracks() ?? []),
        ...(s.localScreenStream?.getTracks() ?? []),
        bk.rawMic,
        bk.screenTrack,
        bk.systemAudio,
        bk.mixed,
      ]);
      teardownNoiseChain();
      closeMixing();
      for (const off of bk.sessionOffs) off();
      Object.assign(bk, {
        sessionOffs: [],
        outStream: null,
        rawMic: null,
        screenTrack: null,
        screenContainer: null,
        systemAudio: null,
        mixed: null,
        savedMic: null,
        password: undefined,
        awaitingPeers: false,
      });
      set({ ...IDLE_SESSION });
    },

    toggleMute() {
      if (!get().joined) return;
      const muted = !get().muted;
      set({ muted });
      setLocalAudioEnabled(!muted || get().pttActive);
      sendState();
    },

    toggleDeafen() {
      if (!get().joined) return;
      const deafened = !get().deafened;
      set({ deafened });
      for (const p of get().peers) for (const t of p.stream?.getAudioTracks() ?? []) t.enabled = !deafened;
      sendState();
    },

    async toggleVideo() {
      const s = get();
      if (!s.joined || !s.localStream || s.listenOnly) return;
      if (s.videoEnabled) {
        for (const t of s.localStream.getVideoTracks()) {
          t.stop();
          bk.outStream?.removeTrack(t);
        }
        for (const [userId, pc] of bk.pcs) {
          cameraSender(pc, userId)
            ?.replaceTrack(null)
            .catch((err) => voiceWarn(`arrêt caméra vers ${userId}`, err));
        }
        set({ videoEnabled: false });
        publishLocal(s.localStream.getAudioTracks());
        sendState();
        return;
      }
      let track: MediaStreamTrack | undefined;
      try {
        track = (await voiceDeps.getUserMedia({ video: cameraConstraints() })).getVideoTracks()[0];
        if (!track) throw new Error('aucune piste vidéo');
      } catch {
        set({ error: CAMERA_ERROR });
        sendState();
        return;
      }
      if (!get().joined) {
        track.stop();
        return;
      }
      bk.outStream?.addTrack(track);
      for (const [userId, pc] of bk.pcs) {
        const sender = cameraSender(pc, userId);
        if (sender) {
          sender.replaceTrack(track).catch((err) => voiceWarn(`renégociation caméra vers ${userId}`, err));
          continue;
        }
        bk.cameraSenders.set(userId, pc.addTrack(track, bk.outStream ?? voiceDeps.newStream([track])));
        sendOffer(userId, pc).catch((err) => voiceWarn(`renégociation caméra vers ${userId}`, err));
      }
      set({ videoEnabled: true });
      publishLocal([...(get().localStream?.getAudioTracks() ?? []), track]);
      sendState();
    },

    async shareScreen() {
      const s = get();
      if (!s.joined || !s.localStream || s.listenOnly || s.screenSharing) return;
      let capture: MediaStream;
      try {
        capture = await voiceDeps.getDisplayMedia({ video: { width: { ideal: 1920 }, height: { ideal: 1080 }, frameRate: { ideal: 30 } }, audio: true });
      } catch (err) {
        if ((err as { name?: string })?.name !== 'NotAllowedError') {
          voiceWarn("partage d'écran", err);
          set({ error: SCREEN_ERROR });
        }
        return;
      }
      const screen = capture.getVideoTracks()[0];
      if (!screen || !get().joined) {
        stopAll(capture.getTracks());
        return;
      }
      bk.screenTrack = screen;
      bk.screenContainer ??= voiceDeps.newStream();
      bk.screenContainer.addTrack(screen);
      const systemAudio = capture.getAudioTracks()[0];
      const mic = get().localStream?.getAudioTracks()[0];
      if (systemAudio && mic) {
        bk.systemAudio = systemAudio;
        replaceOutgoingAudio(mic, mixAudio);
      } else systemAudio?.stop();
      for (const [userId, pc] of bk.pcs) {
        const existing = bk.screenSenders.get(userId);
        if (existing) {
          existing.replaceTrack(screen).catch((err) => voiceWarn(`renégociation partage d'écran vers ${userId}`, err));
          continue;
        }
        bk.screenSenders.set(userId, pc.addTrack(screen, bk.screenContainer));
        sendOffer(userId, pc).catch((err) => voiceWarn(`renégociation partage d'écran vers ${userId}`, err));
      }
      screen.addEventListener('ended', () => {
        if (bk.screenTrack === screen) get().stopScreenShare();
      });
      set({ localScreenStream: voiceDeps.newStream([screen]), screenSharing: true });
      sendState();
    },

    stopScreenShare() {
      if (!get().joined || !bk.screenTrack) return;
      const screen = bk.screenTrack;
      screen.stop();
      bk.screenContainer?.removeTrack(screen);
      bk.screenTrack = null;
      bk.systemAudio?.stop();
      bk.systemAudio = null;
      bk.mixed?.stop();
      bk.mixed = null;
      const saved = bk.savedMic;
      bk.savedMic = null;
      if (saved) {
        for (const [userId, pc] of bk.pcs) {
          audioSender(pc, userId)
            ?.replaceTrack(saved)
            .catch((err) => voiceWarn('restauration micro post-partage', err));
        }
        closeMixing();
      }
      for (const [userId, pc] of bk.pcs) {
        const sender = bk.screenSenders.get(userId);
        if (!sender) continue;
        bk.screenSenders.delete(userId);
        try {
          pc.removeTrack(sender);
        } catch (err) {
          voiceWarn(`arrêt partage d'écran vers ${userId}`, err);
          continue;
        }
        sendOffer(userId, pc).catch((err) => voiceWarn(`arrêt partage d'écran vers ${userId}`, err));
      }
      set({ screenSharing: false, localScreenStream: null });
      sendState();
    },

    async setNoiseSuppressionEnabled(enabled) {
      localStorage.setItem('qn_noise_suppression', enabled ? 'true' : 'false');
      const s = get();
      if (!s.joined || !s.localStream) return;
      const cameras = s.localStream.getVideoTracks();
      if (enabled && !chainActive()) {
        const raw = bk.rawMic ?? s.localStream.getAudioTracks()[0];
        if (!raw) return;
        const processed = await _buildNoiseChain(voiceDeps.newStream([raw, ...cameras]));
        const track = processed.getAudioTracks()[0];
        if (!get().joined) return;
        if (track) replaceOutgoingAudio(track, mixAudio);
        publishLocal(processed.getTracks());
        setLocalAudioEnabled(!get().muted || get().pttActive);
      } else if (!enabled && chainActive()) {
        if (bk.rawMic) replaceOutgoingAudio(bk.rawMic, mixAudio);
        teardownNoiseChain();
        publishLocal([...(bk.rawMic ? [bk.rawMic] : []), ...cameras]);
        setLocalAudioEnabled(!get().muted || get().pttActive);
      }
    },

    setPttMode(on) {
      set({ pttMode: on, ...(on ? {} : { pttActive: false }) });
      if (!on) setLocalAudioEnabled(!get().muted);
    },

    activatePtt() {
      const s = get();
      if (!s.pttMode || !s.joined) return;
      setLocalAudioEnabled(true);
      set({ pttActive: true });
    },

    deactivatePtt() {
      const s = get();
      if (!s.pttMode || !s.joined) return;
      setLocalAudioEnabled(!s.muted);
      set({ pttActive: false });
    },

    clearError() {
      set({ error: null });
    },
  };
});

/** Signing out: the session ends and nothing of this user's rooms stays on screen. */
export function resetVoice(): void {
  useVoiceStore.getState().leave();
  useVoiceStore.setState({ ...IDLE_SESSION, roomParticipants: {} });
}

/** The connection of one peer, for the views' quality indicator. */
export const peerConnections = (): ReadonlyMap<string, RTCPeerConnection> => bk.pcs;
