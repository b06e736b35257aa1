import { useEffect, useReducer, useRef, useState } from 'react';
import { useLocation } from 'react-router';
import toast from 'react-hot-toast';
import { Mic, MicOff, MonitorUp, MonitorX, PhoneOff, Video, VideoOff, Volume2, VolumeX } from 'lucide-react';
import { useAuthStore } from '../core/session/authStore';
import { Avatar } from '../shared/Avatar';
import { usePageTitle } from '../shared/usePageTitle';
import { WEBRTC_MISSING, webrtcAvailable } from './rtc';
import { useSpeaking } from './useSpeaking';
import { useVoiceStore } from './voiceStore';
import './VoiceChannelPage.css';

interface Props {
  serverId: string;
  channelId: string;
  channelName: string;
  channelType: string;
}

export function participantCountText(n: number): string {
  if (n === 0) return 'Aucun participant pour le moment';
  return `${n} participant${n > 1 ? 's' : ''} dans ce canal`;
}

/** Re-renders when tracks come and go in the stream (a camera turned on later lands in the same stream). */
function useTracks(stream: MediaStream | null | undefined) {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!stream) return;
    stream.addEventListener('addtrack', bump);
    stream.addEventListener('removetrack', bump);
    return () => {
      stream.removeEventListener('addtrack', bump);
      stream.removeEventListener('removetrack', bump);
    };
  }, [stream]);
}

interface TileProps {
  userId: string;
  label: string;
  name: string;
  avatar: string | null;
  stream: MediaStream | null;
  video: boolean;
  muted: boolean;
  screen?: boolean;
  self?: boolean;
  kind: 'camera' | 'screen';
}

function Tile(p: TileProps) {
  useTracks(p.stream);
  const speaking = useSpeaking(p.kind === 'camera' ? p.stream : null, !p.muted);
  const ref = useRef<HTMLVideoElement>(null);
  const track = p.stream?.getVideoTracks().find((t) => t.readyState === 'live');
  const showVideo = p.video && !!track;
  useEffect(() => {
    const el = ref.current;
    if (!el || !showVideo || !p.stream) return;
    if (el.srcObject !== p.stream) el.srcObject = p.stream;
    // older engines return nothing from play()
    void el.play()?.catch(() => {});
  }, [showVideo, p.stream, track]);
  return (
    <figure
      className={`qn-voice-tile${speaking ? ' qn-voice-speaking' : ''}`}
      aria-label={p.label}
      data-user-id={p.userId}
      data-kind={p.kind}
      data-speaking={speaking ? 'true' : 'false'}
    >
      {showVideo ? <video ref={ref} muted autoPlay playsInline /> : <Avatar name={p.name} src={p.avatar} size={64} />}
      <figcaption>
        <span>{p.label}</span>
        {p.self && <span className="qn-voice-badge">Vous</span>}
        {p.kind === 'camera' && p.muted && <MicOff size={14} aria-label="Micro coupé" />}
        {p.kind === 'camera' && p.screen && <MonitorUp size={14} aria-label="Partage d'écran" />}
      </figcaption>
    </figure>
  );
}

function Joined({ channelName }: { channelName: string }) {
  const me = useAuthStore((s) => s.user);
  const s = useVoiceStore();
  const myName = me?.username ?? 'Moi';
  return (
    <section className="qn-voice-page" aria-label={channelName}>
      <header className="qn-voice-header">
        <h1>{channelName}</h1>
        <span>{participantCountText(s.peers.length + 1)}</span>
      </header>
      <div className="qn-voice-grid">
        <Tile
          userId={me?.id ?? ''}
          kind="camera"
          label={`${myName} (Vous)`}
          name={myName}
          avatar={(me?.avatar as string | null | undefined) ?? null}
          stream={s.localStream}
          video={s.videoEnabled}
          muted={s.muted}
          screen={s.screenSharing}
          self
        />
        {s.localScreenStream && (
          <Tile userId={me?.id ?? ''} kind="screen" label={`Écran de ${myName}`} name={myName} avatar={null} stream={s.localScreenStream} video muted={false} />
        )}
        {s.peers.map((p) => (
          <Tile
            key={p.userId}
            userId={p.userId}
            kind="camera"
            label={p.username}
            name={p.username}
            avatar={p.avatar}
            stream={p.stream}
            video={p.videoEnabled}
            muted={p.muted}
            screen={p.screenSharing}
          />
        ))}
        {s.peers
          .filter((p) => p.screenStream)
          .map((p) => (
            <Tile
              key={`${p.userId}-screen`}
              userId={p.userId}
              kind="screen"
              label={`Écran de ${p.username}`}
              name={p.username}
              avatar={p.avatar}
              stream={p.screenStream}
              video
              muted={false}
            />
          ))}
      </div>
      <div className="qn-voice-controls" role="toolbar" aria-label="Contrôles vocaux">
        <button type="button" onClick={s.toggleMute} aria-pressed={s.muted}>
          {s.muted ? <MicOff size={18} aria-hidden="true" /> : <Mic size={18} aria-hidden="true" />}
          {s.muted ? 'Activer le micro' : 'Désactiver le micro'}
        </button>
        <button type="button" onClick={s.toggleDeafen} aria-pressed={s.deafened}>
          {s.deafened ? <VolumeX size={18} aria-hidden="true" /> : <Volume2 size={18} aria-hidden="true" />}
          {s.deafened ? 'Activer le son' : 'Couper le son'}
        </button>
        <button type="button" onClick={() => void s.toggleVideo()} disabled={s.listenOnly}>
          {s.videoEnabled ? <VideoOff size={18} aria-hidden="true" /> : <Video size={18} aria-hidden="true" />}
          {s.videoEnabled ? 'Désactiver la caméra' : 'Activer la caméra'}
        </button>
        <button type="button" onClick={() => void (s.screenSharing ? s.stopScreenShare() : s.shareScreen())} disabled={s.listenOnly}>
          {s.screenSharing ? <MonitorX size={18} aria-hidden="true" /> : <MonitorUp size={18} aria-hidden="true" />}
          {s.screenSharing ? "Arrêter le partage" : "Partager l'écran"}
        </button>
        <button type="button" className="qn-voice-leave" aria-label="Quitter l'appel" title="Quitter l'appel" onClick={s.leave}>
          <PhoneOff size={18} aria-hidden="true" />
          Quitter
        </button>
      </div>
    </section>
  );
}

/** A voice or video channel: the screen before joining, then the participants' tiles and the main controls. */
export default function VoiceChannelPage({ serverId, channelId, channelName, channelType }: Props) {
  usePageTitle(channelName);
  const location = useLocation();
  const password = (location.state as { voicePassword?: unknown } | null)?.voicePassword;
  const joinedHere = useVoiceStore((s) => s.joined && s.channelId === channelId);
  const participants = useVoiceStore((s) => s.roomParticipants[channelId]);
  const error = useVoiceStore((s) => s.error);
  const [camera, setCamera] = useState(channelType === 'video');
  const [joining, setJoining] = useState(false);
  const supported = webrtcAvailable();

  useEffect(() => {
    if (error) toast.error(error, { id: error });
  }, [error]);

  if (joinedHere) return <Joined channelName={channelName} />;

  const join = async () => {
    setJoining(true);
    try {
      await useVoiceStore.getState().join(channelId, serverId, camera, typeof password === 'string' ? password : undefined, channelName);
    } finally {
      setJoining(false);
    }
  };

  return (
    <section className="qn-voice-page qn-voice-lobby" aria-label={channelName}>
      <h1>{channelName}</h1>
      <p>{participantCountText(participants?.length ?? 0)}</p>
      {!supported && (
        <p className="qn-voice-unsupported" role="note">
          {WEBRTC_MISSING}
        </p>
      )}
      {supported && error && (
        <p className="qn-voice-error" role="alert">
          {error}
        </p>
      )}
      {channelType === 'video' && (
        <label className="qn-voice-camera">
          <input type="checkbox" checked={camera} onChange={(e) => setCamera(e.target.checked)} />
          Activer la caméra à la connexion
        </label>
      )}
      <button type="button" className="qn-voice-join" disabled={!supported || joining} onClick={() => void join()}>
        {joining ? 'Connexion...' : 'Rejoindre le vocal'}
      </button>
      {supported && <p className="qn-voice-hint">Votre navigateur peut demander l&apos;accès au microphone</p>}
    </section>
  );
}
